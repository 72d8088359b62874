/*
    COM as the video back-end uses it, implemented on Linux by glanceway_directshow: GUIDs,
    HRESULTs, IUnknown and IClassFactory, per-thread initialisation and CoCreateInstance over a
    process-wide class registry.

    Interfaces are C++ abstract classes with the Windows names and method order; there is no
    IDispatch, no marshalling and no apartment model beyond the per-thread initialisation count.
*/
#pragma once

#include <win32/windows.h>
#include <stdint.h>
#include <string.h>

#if defined(__GNUC__)
 #define GLANCEWAY_DSHOW_API __attribute__((visibility("default")))
#else
 #define GLANCEWAY_DSHOW_API
#endif

#define STDMETHODCALLTYPE
#define STDAPI extern "C" GLANCEWAY_DSHOW_API HRESULT

typedef uint32_t ULONG;
typedef int64_t  LONGLONG;
typedef uint8_t  BYTE;
typedef double   REFTIME;
typedef LONGLONG REFERENCE_TIME;
typedef LONG_PTR OAHWND;
typedef LONG     OAFilterState;

//==============================================================================
typedef struct _GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t  Data4[8];
} GUID;

typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool IsEqualGUID (REFGUID a, REFGUID b) noexcept   { return memcmp (&a, &b, sizeof (GUID)) == 0; }
inline bool operator== (REFGUID a, REFGUID b) noexcept     { return IsEqualGUID (a, b); }
inline bool operator!= (REFGUID a, REFGUID b) noexcept     { return ! IsEqualGUID (a, b); }
#define IsEqualIID(a, b)   IsEqualGUID (a, b)
#define IsEqualCLSID(a, b) IsEqualGUID (a, b)

#define GLANCEWAY_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    inline constexpr GUID name = { l, w1, w2, { b1, b2, b3, b4, b5, b6, b7, b8 } }

//==============================================================================
// HRESULTs
#define SUCCEEDED(hr) (((HRESULT) (hr)) >= 0)
#define FAILED(hr)    (((HRESULT) (hr)) < 0)

#define S_OK                        ((HRESULT) 0x00000000L)
#define S_FALSE                     ((HRESULT) 0x00000001L)
#define E_NOTIMPL                   ((HRESULT) 0x80004001L)
#define E_NOINTERFACE               ((HRESULT) 0x80004002L)
#define E_POINTER                   ((HRESULT) 0x80004003L)
#define E_ABORT                     ((HRESULT) 0x80004004L)
#define E_FAIL                      ((HRESULT) 0x80004005L)
#define E_UNEXPECTED                ((HRESULT) 0x8000FFFFL)
#define E_ACCESSDENIED              ((HRESULT) 0x80070005L)
#define E_HANDLE                    ((HRESULT) 0x80070006L)
#define E_OUTOFMEMORY               ((HRESULT) 0x8007000EL)
#define E_INVALIDARG                ((HRESULT) 0x80070057L)
#define CLASS_E_NOAGGREGATION       ((HRESULT) 0x80040110L)
#define CLASS_E_CLASSNOTAVAILABLE   ((HRESULT) 0x80040111L)
#define REGDB_E_CLASSNOTREG         ((HRESULT) 0x80040154L)
#define CO_E_NOTINITIALIZED         ((HRESULT) 0x800401F0L)

#define FACILITY_WIN32 7
/** Win32 error numbers above 0 become 0x8007xxxx; 0 and negative values (already HRESULTs) pass. */
inline HRESULT HRESULT_FROM_WIN32 (DWORD error) noexcept
{
    return (HRESULT) error <= 0 ? (HRESULT) error
                                : (HRESULT) ((error & 0x0000FFFFu) | (FACILITY_WIN32 << 16) | 0x80000000u);
}

//==============================================================================
// Class contexts
#define CLSCTX_INPROC_SERVER  0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER   0x4
#define CLSCTX_ALL            (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER)

//==============================================================================
GLANCEWAY_GUID (IID_IUnknown,      0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
GLANCEWAY_GUID (IID_IClassFactory, 0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
GLANCEWAY_GUID (GUID_NULL,         0x00000000, 0x0000, 0x0000, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00);

class IUnknown
{
public:
    virtual HRESULT STDMETHODCALLTYPE QueryInterface (REFIID riid, void** ppvObject) = 0;
    virtual ULONG   STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG   STDMETHODCALLTYPE Release() = 0;

protected:
    ~IUnknown() = default;   // objects die through Release
};

class IClassFactory : public IUnknown
{
public:
    virtual HRESULT STDMETHODCALLTYPE CreateInstance (IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockServer (BOOL fLock) = 0;

protected:
    ~IClassFactory() = default;
};

/** The export a COM server module offers (DllGetClassObject). */
typedef HRESULT (STDMETHODCALLTYPE* LPFNGETCLASSOBJECT) (REFCLSID, REFIID, LPVOID*);

//==============================================================================
// Per-thread initialisation: the first CoInitialize of a thread answers S_OK, later ones S_FALSE;
// each must be matched by a CoUninitialize. Creating objects needs an initialised thread.
STDAPI CoInitialize (LPVOID pvReserved);
extern "C" GLANCEWAY_DSHOW_API void CoUninitialize (void);

STDAPI CoCreateInstance (REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
