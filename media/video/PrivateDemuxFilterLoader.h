#pragma once

#include "QKComPtr.h"

#include <juce_core/juce_core.h>

/** Adds the optional private MP4 demultiplexer ("mp4demux.dll" beside the plug-in module) to
    each new filter graph under the name "Private x264 filter". One process-wide object, made on
    first use; the filter object it makes is kept and added again to every later graph, and the
    module, once loaded, is never freed. Nothing it meets ever makes a graph fail.
*/
class PrivateDemuxFilterLoader
{
public:
    static PrivateDemuxFilterLoader& getInstance();

    /** Adds the private filter to the graph when the caller's result so far is a success.
        Answers S_FALSE when the module is not there, else the result of the last creation or
        AddFilter. */
    HRESULT addToGraph (IGraphBuilder* graph, HRESULT callerResult);

    /** Makes an object of the module's demultiplexer class: LoadLibraryW, DllGetClassObject,
        IClassFactory::CreateInstance. */
    static HRESULT createComObjectFromDll (const juce::String& modulePath, QKComPtr<IUnknown>& object);

    /** The folder searched for the module: the plug-in module's own. */
    static juce::File getModuleFolder();

    static constexpr const char* moduleFileName = "mp4demux.dll";

private:
    // Tests point the folder elsewhere, bring the loader back to its first state and read what it
    // has done.
    friend struct PrivateDemuxFilterLoaderTestAccess;

    PrivateDemuxFilterLoader() = default;
    static juce::File& moduleFolderOverride();

    bool attempted = false;
    QKComPtr<IUnknown> filterObject;
    HRESULT lastResult = S_OK;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrivateDemuxFilterLoader)
};
