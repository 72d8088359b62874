/*
    The Enhanced Video Renderer in its DirectShow form, driven through Media Foundation's service
    and video display control interfaces. Implemented on Linux by glanceway_directshow: the
    renderer draws the decoded frame at the graph's position into its X11 window.
*/
#pragma once

#include "strmif.h"

GLANCEWAY_GUID (CLSID_EnhancedVideoRenderer,   0xFA10746C, 0x9B63, 0x4B6C, 0xBC, 0x49, 0xFC, 0x30, 0x0E, 0xA5, 0xF2, 0x56);
GLANCEWAY_GUID (IID_IMFGetService,             0xFA993888, 0x4383, 0x415A, 0xA9, 0x30, 0xDD, 0x47, 0x2A, 0x8C, 0xF6, 0xF7);
GLANCEWAY_GUID (MR_VIDEO_RENDER_SERVICE,       0x1092A86C, 0xAB1A, 0x459A, 0xA3, 0x36, 0x83, 0x1F, 0xBC, 0x4D, 0x11, 0xFF);
GLANCEWAY_GUID (IID_IMFVideoDisplayControl,    0xA490B1E4, 0xAB84, 0x4D31, 0xA1, 0xB2, 0x18, 0x1E, 0x03, 0xB1, 0x07, 0x7A);

#define MF_E_UNSUPPORTED_SERVICE ((HRESULT) 0xC00D36BAL)
#define MF_E_NOT_INITIALIZED     ((HRESULT) 0xC00D36B6L)

typedef struct tagSIZE { LONG cx, cy; } SIZE, *PSIZE, *LPSIZE;

typedef struct MFVideoNormalizedRect { float left, top, right, bottom; } MFVideoNormalizedRect;

typedef enum MFVideoAspectRatioMode
{
    MFVideoARMode_None             = 0x0,
    MFVideoARMode_PreservePicture  = 0x1,
    MFVideoARMode_PreservePixel    = 0x2,
    MFVideoARMode_NonLinearStretch = 0x4,
    MFVideoARMode_Mask             = 0x7
} MFVideoAspectRatioMode;

class IMFGetService : public IUnknown
{
public:
    virtual HRESULT STDMETHODCALLTYPE GetService (REFGUID guidService, REFIID riid, LPVOID* ppvObject) = 0;

protected:
    ~IMFGetService() = default;
};

class IMFVideoDisplayControl : public IUnknown
{
public:
    /** The picture's size in pixels; either pointer may be null. */
    virtual HRESULT STDMETHODCALLTYPE GetNativeVideoSize (SIZE* pszVideo, SIZE* pszARVideo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIdealVideoSize (SIZE* pszMin, SIZE* pszMax) = 0;
    /** Source rectangle in normalised coordinates, destination in the window's client area;
        a null argument keeps that rectangle. */
    virtual HRESULT STDMETHODCALLTYPE SetVideoPosition (const MFVideoNormalizedRect* pnrcSource, const LPRECT prcDest) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVideoPosition (MFVideoNormalizedRect* pnrcSource, LPRECT prcDest) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAspectRatioMode (DWORD dwAspectRatioMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAspectRatioMode (DWORD* pdwAspectRatioMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetVideoWindow (HWND hwndVideo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVideoWindow (HWND* phwndVideo) = 0;
    virtual HRESULT STDMETHODCALLTYPE RepaintVideo() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBorderColor (DWORD Clr) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBorderColor (DWORD* pClr) = 0;

protected:
    ~IMFVideoDisplayControl() = default;
};
