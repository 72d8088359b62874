// The optional private demultiplexer: fixture "mp4demux.dll" modules (good, refusing the class,
// without the export, answering no object, an object that is no filter, a filter that will not
// join, a broken file, a folder of that name, none at all) and what the loader makes of each.
// The loader and the modules it loads are process-wide: every case starts from a loader in its
// first state and no fixture module mapped, and leaves it so.

#include "PrivateDemuxFilterLoader.h"
#include "DirectShowComponentInspector.h"
#include "QKDirectShowComponent.h"
#include "VideoTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace VideoTest;

//==============================================================================
// The test program's own LoadLibraryW, GetProcAddress and GetFileAttributesW stand in front of
// the stand-in's: they count the calls and can fail without leaving an error number, the way a
// misbehaving system call might.
namespace
{
    int loadLibraryCalls = 0;
    int fileAttributeCalls = 0;
    bool failLoadWithoutError = false;
    bool failLookupWithoutError = false;

    template <typename Fn>
    Fn next (const char* name)   { return reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name)); }
}

extern "C" HMODULE LoadLibraryW (LPCWSTR fileName)
{
    ++loadLibraryCalls;
    if (failLoadWithoutError)
    {
        SetLastError (0);
        return nullptr;
    }
    static auto real = next<HMODULE (*) (LPCWSTR)> ("LoadLibraryW");
    return real (fileName);
}

extern "C" FARPROC GetProcAddress (HMODULE module, LPCSTR name)
{
    if (failLookupWithoutError)
    {
        SetLastError (0);
        return nullptr;
    }
    static auto real = next<FARPROC (*) (HMODULE, LPCSTR)> ("GetProcAddress");
    return real (module, name);
}

extern "C" DWORD GetFileAttributesW (LPCWSTR fileName)
{
    ++fileAttributeCalls;
    static auto real = next<DWORD (*) (LPCWSTR)> ("GetFileAttributesW");
    return real (fileName);
}

/** What a fresh process would have: a loader that has made nothing, searching the plug-in
    module's own folder. */
struct PrivateDemuxFilterLoaderTestAccess
{
    static void useModuleFolder (const juce::File& folder)   { PrivateDemuxFilterLoader::moduleFolderOverride() = folder; }
    static bool hasAttempted()                                 { return PrivateDemuxFilterLoader::getInstance().attempted; }
    static HRESULT lastResult()                                { return PrivateDemuxFilterLoader::getInstance().lastResult; }

    static void reset()
    {
        auto& loader = PrivateDemuxFilterLoader::getInstance();
        loader.attempted = false;
        loader.filterObject.release();
        loader.lastResult = S_OK;
        PrivateDemuxFilterLoader::moduleFolderOverride() = juce::File();
    }
};

namespace
{
    const char* const moduleVariants[] = { "good", "refusing", "noexport", "nullobject", "notfilter", "refusejoin" };

    class DemuxLoaderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            loadLibraryCalls = 0;
            fileAttributeCalls = 0;
            failLoadWithoutError = failLookupWithoutError = false;

            host = std::make_unique<PanelHost>();
            movie = std::make_unique<QKDirectShowComponent>();
            host->root.addAndMakeVisible (*movie);
            movie->setBounds (0, 0, 320, 240);
        }

        void TearDown() override
        {
            movie.reset();
            host.reset();
            failLoadWithoutError = failLookupWithoutError = false;

            // The loader keeps its filter object and never frees a module: release the object,
            // then unmap every fixture module, so that the next case loads it afresh.
            PrivateDemuxFilterLoaderTestAccess::reset();
            for (auto* variant : moduleVariants)
            {
                EXPECT_LE (fixtureCount (variant, 2), 0) << variant << ": a filter outlived its graph";
                const auto path = modulePath (variant);
                while (HMODULE module = GetModuleHandleW (path.toWideCharPointer()))
                    FreeLibrary (module);
            }
        }

        static juce::String modulePath (const std::string& variant)
        {
            return juce::File (demuxFolder (variant)).getChildFile ("mp4demux.dll").getFullPathName();
        }

        void useModuleFrom (const std::string& variant)
        {
            PrivateDemuxFilterLoaderTestAccess::useModuleFolder (juce::File (demuxFolder (variant)));
        }

        bool loadMovie (const char* name)
        {
            const bool ok = movie->loadMovie (juce::File (fixture (name)));
            filtersSeen = DirectShowStandIn::filtersAtLastRenderFile (DirectShowStandIn::currentGraph());
            return ok;
        }

        /** One of the fixture module's counters: 0 class-object requests, 1 filters made, 2 filters alive,
            3 joins; -1 when the module is not loaded. */
        static int fixtureCount (const std::string& variant, int which)
        {
            auto* module = dlopen (modulePath (variant).toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
            if (module == nullptr)
                return -1;
            auto count = reinterpret_cast<int (*) (int)> (dlsym (module, "FixtureCount"));
            const int value = count != nullptr ? count (which) : -1;
            dlclose (module);
            return value;
        }

        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        std::unique_ptr<PanelHost> host;
        std::unique_ptr<QKDirectShowComponent> movie;
        std::vector<std::string> filtersSeen;
        const std::vector<std::string> rendererOnly { "EVR" };
        const std::vector<std::string> rendererAndDemux { "EVR", "Private x264 filter" };
    };
}

//==============================================================================
TEST_F (DemuxLoaderTest, WithoutTheModuleEveryGraphLooksAgain)
{
    useModuleFrom ("none");
    ASSERT_TRUE (loadMovie ("pattern320.mp4"));
    EXPECT_EQ (filtersSeen, rendererOnly);
    EXPECT_EQ (fileAttributeCalls, 1);
    ASSERT_TRUE (loadMovie ("frames.mp4"));
    EXPECT_EQ (fileAttributeCalls, 2);

    EXPECT_FALSE (PrivateDemuxFilterLoaderTestAccess::hasAttempted());
    EXPECT_EQ (PrivateDemuxFilterLoaderTestAccess::lastResult(), S_OK);
    EXPECT_EQ (loadLibraryCalls, 0);
}

TEST_F (DemuxLoaderTest, AFolderOfThatNameCountsAsMissing)
{
    useModuleFrom ("folder");
    ASSERT_TRUE (loadMovie ("pattern320.mp4"));
    EXPECT_EQ (filtersSeen, rendererOnly);
    EXPECT_EQ (loadLibraryCalls, 0);
}

TEST_F (DemuxLoaderTest, AGoodModuleIsLoadedOnceAndItsFilterJoinsEveryGraph)
{
    useModuleFrom ("good");
    ASSERT_TRUE (loadMovie ("pattern320.mp4"));
    EXPECT_EQ (filtersSeen, rendererAndDemux);
    EXPECT_EQ (PrivateDemuxFilterLoaderTestAccess::lastResult(), S_OK);
    EXPECT_TRUE (PrivateDemuxFilterLoaderTestAccess::hasAttempted());

    ASSERT_TRUE (loadMovie ("frames.mp4"));
    EXPECT_EQ (filtersSeen, rendererAndDemux);
    ASSERT_TRUE (loadMovie ("pattern640.mp4"));
    EXPECT_EQ (filtersSeen, rendererAndDemux);

    EXPECT_EQ (loadLibraryCalls, 1);
    EXPECT_EQ (fileAttributeCalls, 1);
    EXPECT_EQ (fixtureCount ("good", 0), 1);   // one class object
    EXPECT_EQ (fixtureCount ("good", 1), 1);   // one filter, for the life of the process
    EXPECT_EQ (fixtureCount ("good", 3), 3);   // which joined three graphs

    // The movie itself plays as ever.
    movie->play();
    EXPECT_TRUE (movie->isPlaying());
    ASSERT_TRUE (runLoopUntil ([this] { return DirectShowStandIn::presentation (QKDirectShowComponentInspector::nativeWindow (*movie)).drawn; }));
}

//==============================================================================
struct BadModule
{
    const char* variant;
    HRESULT lastResult;
};

void PrintTo (const BadModule& c, std::ostream* os)   { *os << c.variant; }

class BadModuleTest : public DemuxLoaderTest,
                      public ::testing::WithParamInterface<BadModule> {};

TEST_P (BadModuleTest, NeverStopsTheMovieAndIsTriedAgainNextTime)
{
    const auto& c = GetParam();
    useModuleFrom (c.variant);

    ASSERT_TRUE (loadMovie ("pattern320.mp4"));
    EXPECT_EQ (filtersSeen, rendererOnly);
    EXPECT_EQ (PrivateDemuxFilterLoaderTestAccess::lastResult(), c.lastResult) << c.variant;
    EXPECT_EQ (DirectShowStandIn::liveObjectCount() > 0, true);

    const int loadsBefore = loadLibraryCalls;
    ASSERT_TRUE (loadMovie ("frames.mp4"));
    EXPECT_EQ (loadLibraryCalls, loadsBefore + 1);
    EXPECT_EQ (PrivateDemuxFilterLoaderTestAccess::lastResult(), c.lastResult);
    EXPECT_TRUE (movie->isMovieOpen());

    movie->closeMovie();
    EXPECT_EQ (DirectShowStandIn::liveObjectCount(), 0);
}

INSTANTIATE_TEST_SUITE_P (Variants, BadModuleTest, ::testing::Values (
    BadModule { "refusing",   CLASS_E_CLASSNOTAVAILABLE },
    BadModule { "noexport",   HRESULT_FROM_WIN32 (ERROR_PROC_NOT_FOUND) },
    BadModule { "broken",     HRESULT_FROM_WIN32 (ERROR_BAD_FORMAT) },
    BadModule { "nullobject", E_POINTER },
    BadModule { "notfilter",  E_POINTER },
    BadModule { "refusejoin", E_UNEXPECTED }),
    [] (const auto& info) { return std::string (info.param.variant); });

TEST_F (DemuxLoaderTest, ARefusingModuleThatIsReplacedIsPickedUpByTheNextGraph)
{
    useModuleFrom ("refusing");
    ASSERT_TRUE (loadMovie ("pattern320.mp4"));
    EXPECT_EQ (PrivateDemuxFilterLoaderTestAccess::lastResult(), CLASS_E_CLASSNOTAVAILABLE);

    useModuleFrom ("good");
    ASSERT_TRUE (loadMovie ("pattern320.mp4"));
    EXPECT_EQ (filtersSeen, rendererAndDemux);
    EXPECT_EQ (PrivateDemuxFilterLoaderTestAccess::lastResult(), S_OK);
}

//==============================================================================
TEST_F (DemuxLoaderTest, AFailureWithoutAnErrorNumberIsNoSuccess)
{
    const auto path = modulePath ("good");
    QKComPtr<IUnknown> object;

    failLoadWithoutError = true;
    EXPECT_EQ (PrivateDemuxFilterLoader::createComObjectFromDll (path, object), E_FAIL);
    EXPECT_EQ (object.get(), nullptr);
    failLoadWithoutError = false;

    failLookupWithoutError = true;
    EXPECT_EQ (PrivateDemuxFilterLoader::createComObjectFromDll (path, object), E_FAIL);
    EXPECT_EQ (object.get(), nullptr);
    failLookupWithoutError = false;

    // Through a graph: no private filter, the movie loads, and the next graph tries again.
    useModuleFrom ("good");
    failLoadWithoutError = true;
    ASSERT_TRUE (loadMovie ("pattern320.mp4"));
    EXPECT_EQ (filtersSeen, rendererOnly);
    EXPECT_EQ (PrivateDemuxFilterLoaderTestAccess::lastResult(), E_FAIL);
    failLoadWithoutError = false;
    ASSERT_TRUE (loadMovie ("pattern320.mp4"));
    EXPECT_EQ (filtersSeen, rendererAndDemux);
}

TEST_F (DemuxLoaderTest, AMissingModuleFileGivesTheWin32ErrorAsResult)
{
    QKComPtr<IUnknown> object;
    EXPECT_EQ (PrivateDemuxFilterLoader::createComObjectFromDll (juce::File (demuxFolder ("none")).getChildFile ("mp4demux.dll").getFullPathName(), object),
               HRESULT_FROM_WIN32 (ERROR_MOD_NOT_FOUND));
}
