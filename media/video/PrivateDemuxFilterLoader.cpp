#include "PrivateDemuxFilterLoader.h"

namespace
{
    // The class the private module serves: {025BE2E4-1787-4DA4-A585-C5B2B9EEB57C}.
    constexpr CLSID CLSID_PrivateDemuxFilter = { 0x025BE2E4, 0x1787, 0x4DA4, { 0xA5, 0x85, 0xC5, 0xB2, 0xB9, 0xEE, 0xB5, 0x7C } };

    /** The last Win32 error as an HRESULT. A failed call that left no error number (0), or one
        that maps to no failure, must not read as success: it becomes E_FAIL. */
    HRESULT lastErrorAsFailure()
    {
        const HRESULT hr = HRESULT_FROM_WIN32 (GetLastError());
        return FAILED (hr) ? hr : E_FAIL;
    }
}

PrivateDemuxFilterLoader& PrivateDemuxFilterLoader::getInstance()
{
    // Lives until the process exits; releasing the filter object then is all that is left to do.
    static PrivateDemuxFilterLoader instance;
    return instance;
}

juce::File& PrivateDemuxFilterLoader::moduleFolderOverride()
{
    static juce::File folder;
    return folder;
}

juce::File PrivateDemuxFilterLoader::getModuleFolder()
{
    if (moduleFolderOverride() != juce::File())
        return moduleFolderOverride();

    // JUCE's current executable is the plug-in module itself, since JUCE lives inside it.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}

HRESULT PrivateDemuxFilterLoader::addToGraph (IGraphBuilder* graph, HRESULT callerResult)
{
    if (! attempted || FAILED (lastResult))
    {
        const auto folder = getModuleFolder();
        const juce::String path = folder == juce::File() ? juce::String()
                                                         : folder.getChildFile (moduleFileName).getFullPathName();

        // A missing file answers INVALID_FILE_ATTRIBUTES, whose directory bit is set too.
        if (path.isEmpty() || (GetFileAttributesW (path.toWideCharPointer()) & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return S_FALSE;

        if (SUCCEEDED (callerResult))
        {
            filterObject.release();
            lastResult = createComObjectFromDll (path, filterObject);
        }
    }

    if (SUCCEEDED (callerResult) && SUCCEEDED (lastResult))
    {
        QKComPtr<IBaseFilter> filter;
        filterObject.queryInterface (IID_IBaseFilter, filter);   // none: the graph is handed null

        lastResult = graph != nullptr ? graph->AddFilter (filter, L"Private x264 filter") : E_POINTER;
        attempted = true;
    }

    return lastResult;
}

HRESULT PrivateDemuxFilterLoader::createComObjectFromDll (const juce::String& modulePath, QKComPtr<IUnknown>& object)
{
    object.release();

    // Through UTF-8 to the platform's wide text, as the module path is handed to LoadLibraryW.
    const juce::String widePath (juce::CharPointer_UTF8 (modulePath.toRawUTF8()));
    HMODULE module = LoadLibraryW (widePath.toWideCharPointer());
    if (module == nullptr)
        return lastErrorAsFailure();

    auto* exported = reinterpret_cast<void*> (GetProcAddress (module, "DllGetClassObject"));
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT> (exported);
    if (getClassObject == nullptr)
        return lastErrorAsFailure();

    QKComPtr<IUnknown> classObject;
    HRESULT hr = getClassObject (CLSID_PrivateDemuxFilter, IID_IUnknown, classObject.out());
    if (FAILED (hr))
        return hr;
    if (classObject == nullptr)
        return E_POINTER;

    QKComPtr<IClassFactory> factory;
    if (FAILED (classObject.queryInterface (IID_IClassFactory, factory)))
        return E_NOINTERFACE;

    hr = factory->CreateInstance (nullptr, IID_IUnknown, object.out());
    if (SUCCEEDED (hr) && object == nullptr)
        hr = E_POINTER;

    // The factory and the class object are released here; the module stays loaded for good.
    return hr;
}
