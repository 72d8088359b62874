#include "PanelTestSupport.h"
#include "AppWebserviceInspector.h"
#include "MessageLoopSupport.h"
#include "SettingsDocuments.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <cstring>

namespace paneltest
{

std::string settingsWithoutStartupCheck()
{
    return testdocuments::settingsWithoutStartupCheck;
}

//==============================================================================
OverridingBasicSuite* OverridingBasicSuite::current = nullptr;

// Keeps the host's suite as a plain pointer, so the host must outlive this object. A table whose
// suite the host refuses stays zeroed.
OverridingBasicSuite::OverridingBasicSuite (SPBasicSuite* hostSuite) : host (hostSuite)
{
    const void* s = nullptr;

    // Copies of the host's own tables; a test replaces single functions in them.
    if (host->AcquireSuite (kAEGPWorldSuite, 3, &s) == 0)        { world = *static_cast<const AEGP_WorldSuite3*> (s);   host->ReleaseSuite (kAEGPWorldSuite, 3); }
    // The table is copied by value and the suite released at once, which keeps the host's acquire
    // and release counts level before the plug-in runs.
    if (host->AcquireSuite (kAEGPRenderSuite, 2, &s) == 0)       { render = *static_cast<const AEGP_RenderSuite2*> (s); host->ReleaseSuite (kAEGPRenderSuite, 2); }
    if (host->AcquireSuite (kAEGPItemSuite, 13, &s) == 0)        { item = *static_cast<const AEGP_ItemSuite13*> (s);    host->ReleaseSuite (kAEGPItemSuite, 13); }
    if (host->AcquireSuite (kAEGPMemorySuite, 1, &s) == 0)       { memory = *static_cast<const AEGP_MemorySuite1*> (s); host->ReleaseSuite (kAEGPMemorySuite, 1); }
    if (host->AcquireSuite (kAEGPRenderOptionsSuite, 3, &s) == 0) { renderOptions = *static_cast<const AEGP_RenderOptionsSuite3*> (s); host->ReleaseSuite (kAEGPRenderOptionsSuite, 3); }

    // The host's basic suite, with acquisition and release passed through this one.
    suite = *host;
    suite.AcquireSuite = &acquire;
    suite.ReleaseSuite = &release;
    // The suite's callbacks carry no context argument, so this pointer is how they reach the
    // object. It has room for one wrapper at a time.
    current = this;
}

OverridingBasicSuite::~OverridingBasicSuite()
{
    current = nullptr;
}

// Asks the host first even for a replaced suite, so its count and its refusals stay real, and then
// swaps just the table pointer. That pointer leads into this object, so a test can change a
// function after the plug-in has acquired the suite.
SPErr OverridingBasicSuite::acquire (const char* name, A_long version, const void** out)
{
    auto* self = current;
    const SPErr e = self->host->AcquireSuite (name, version, out);

    if (e != 0 || out == nullptr)
        return e;

    const std::string n (name);

    // The version has to match as well as the name, because another version of a suite has a
    // different table layout. Such a request keeps the host's own table.
    if (n == kAEGPWorldSuite && version == 3)        *out = &self->world;
    else if (n == kAEGPRenderSuite && version == 2)  *out = &self->render;
    else if (n == kAEGPItemSuite && version == 13)   *out = &self->item;
    else if (n == kAEGPMemorySuite && version == 1)  *out = &self->memory;
    else if (n == kAEGPRenderOptionsSuite && version == 3) *out = &self->renderOptions;

    return e;
}

SPErr OverridingBasicSuite::release (const char* name, A_long version)
{
    return current->host->ReleaseSuite (name, version);
}

//==============================================================================
TempFolder::TempFolder()
{
    // JUCE only picks an unused name here and creates nothing, so the directory has to be made
    // separately.
    folder = juce::File::createTempFile ("glanceway-panel");
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    folder.deleteRecursively();
}

std::string TempFolder::path (const std::string& name) const
{
    return folder.getChildFile (juce::String::fromUTF8 (name.c_str())).getFullPathName().toStdString();
}

void writePng (const std::string& path, int width, int height, const std::vector<juce::uint32>& argb)
{
    std::vector<std::uint8_t> bytes ((size_t) width * (size_t) height * 4);

    // Stops at the shorter of the two buffers: pixels missing from argb stay zero, which is
    // transparent, and surplus ones are dropped.
    for (size_t i = 0; i < argb.size() && i * 4 < bytes.size(); ++i)
    {
        // Shifting puts alpha first whatever the machine's byte order: 0x80FF0040 becomes the
        // bytes 80 FF 00 40.
        bytes[i * 4 + 0] = (std::uint8_t) (argb[i] >> 24);
        bytes[i * 4 + 1] = (std::uint8_t) (argb[i] >> 16);
        bytes[i * 4 + 2] = (std::uint8_t) (argb[i] >> 8);
        bytes[i * 4 + 3] = (std::uint8_t) argb[i];
    }

    std::string error;
    // A fatal assertion leaves only this helper; the calling test is marked failed but runs on.
    ASSERT_TRUE (PngCodec::write (path, (std::uint32_t) width, (std::uint32_t) height, bytes.data(), (size_t) width * 4, error)) << error;
}

void writeSolidPng (const std::string& path, int width, int height, juce::uint32 argb)
{
    writePng (path, width, height, std::vector<juce::uint32> ((size_t) width * (size_t) height, argb));
}

void writeWav (const std::string& path, double seconds)
{
    const juce::File file (juce::String::fromUTF8 (path.c_str()));
    // A JUCE file stream appends to an existing file, so an old one has to go first.
    file.deleteFile();

    juce::WavAudioFormat wav;
    // The writer takes over the stream, and its destruction at the end of the function completes
    // the file.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 16, {}, 0));
    ASSERT_NE (writer, nullptr);

    juce::AudioBuffer<float> buffer (2, (int) (44100.0 * seconds));
    buffer.clear();
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

//==============================================================================
HostOptions InProcessPlugin::hostOptions()
{
    HostOptions o;
    o.useWindows = std::getenv ("DISPLAY") != nullptr;
    o.panelWidth = 600;
    o.panelHeight = 400;
    return o;
}

void InProcessPlugin::SetUp()
{
    // The plug-in object is made in this process again for every test: it must find the web
    // service as a freshly loaded module would.
    QKAppWebserviceInspector::rearmStartupCheck();
    QKAppWebserviceInspector::setServiceAddress ({});

    host = std::make_unique<StandInHost> (hostOptions());
    host->persistentData().set ("BrindlecoveGlanceway", "settings", settingsWithoutStartupCheck());
    basic = std::make_unique<OverridingBasicSuite> (host->basicSuite());
}

// The death hooks still call into the suites, so they run before the wrapper and the host are
// freed. A failed unload is recorded without stopping that clean-up.
void InProcessPlugin::TearDown()
{
    if (loaded)
        EXPECT_EQ (unload(), A_Err_NONE);

    basic.reset();
    host.reset();
}

// A null argument selects the wrapper. Success without a refcon counts as failure too, and then
// TearDown runs no death hooks.
bool InProcessPlugin::load (SPBasicSuite* basicSuite)
{
    const A_Err e = EntryPointFunc (basicSuite != nullptr ? basicSuite : basic->get(),
                                    host->options().majorVersion, host->options().minorVersion,
                                    host->options().pluginId, &refcon);
    loaded = (e == A_Err_NONE && refcon != nullptr);
    return loaded;
}

GlancewayMainPanel* InProcessPlugin::openPanel()
{
    EXPECT_EQ (host->openPanel (panelMatchName), A_Err_NONE);
    return panel();
}

GlancewayMainPanel* InProcessPlugin::panel() const
{
    // Null when the first panel slot is empty or holds another type. content() dereferences this
    // result, so it needs an open panel.
    return dynamic_cast<GlancewayMainPanel*> (AEPlugin::getPanelInfo (0).panel.get());
}

// Clears loaded first so that TearDown does not unload again. Each death hook runs even after one
// fails, and the first error is returned: results 0, 5, 7 give 5.
A_Err InProcessPlugin::unload()
{
    loaded = false;

    A_Err first = A_Err_NONE;
    for (const auto& h : host->hooks().ofKind (HookRegistration::Kind::death))
    {
        const A_Err e = reinterpret_cast<AEGP_DeathHook> (h.function) (nullptr, (AEGP_DeathRefcon) h.refcon);
        if (first == A_Err_NONE)
            first = e;
    }

    // Dropped so that the host keeps no pointers into a plug-in that is gone.
    host->hooks().clear();
    return first;
}

ProjectItem& InProcessPlugin::addComp (const std::string& name, int w, int h, AEGP_ColorVal colour)
{
    return host->project().addComposition (name, w, h, colour);
}

ProjectItem& InProcessPlugin::addStill (const std::string& name, const std::string& path, int w, int h, bool alpha)
{
    FootageSpec spec;
    spec.name = name;
    spec.kind = FootageKind::still;
    spec.files = { path };
    spec.width = w;
    spec.height = h;
    spec.hasAlpha = alpha;
    return host->project().addFootage (spec);
}

ProjectItem& InProcessPlugin::addSequence (const std::string& name, const std::vector<std::string>& paths, int w, int h)
{
    FootageSpec spec;
    spec.name = name;
    spec.kind = FootageKind::sequence;
    spec.files = paths;
    spec.width = w;
    spec.height = h;
    spec.fps = 25;
    return host->project().addFootage (spec);
}

ProjectItem& InProcessPlugin::addMovie (const std::string& name, const std::string& path, bool withSound)
{
    FootageSpec spec;
    spec.name = name;
    spec.kind = FootageKind::movie;
    spec.files = { path };
    spec.width = 160;
    spec.height = 120;
    spec.fps = 25;
    // 100 units at 100 per second make one second, which is 25 frames at this rate.
    spec.duration = A_Time { 100, 100 };
    spec.hasAudio = withSound;
    return host->project().addFootage (spec);
}

ProjectItem& InProcessPlugin::addSound (const std::string& name, const std::string& path, A_Time duration)
{
    FootageSpec spec;
    spec.name = name;
    spec.kind = FootageKind::sound;
    spec.files = { path };
    spec.duration = duration;
    return host->project().addFootage (spec);
}

//==============================================================================
bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return testloop::dispatchUntil (condition, timeoutMs);
}

void drainMessages()
{
    testloop::drainMessages();
}

//==============================================================================
juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// Grows a box from an inside-out start, so the first differing pixel sets all four edges.
// Differences at (3, 2) and (5, 2) give x 3, y 2, width 3, height 1.
juce::Rectangle<int> boundsOfPixelsNot (const juce::Image& image, juce::Colour outside)
{
    int x0 = image.getWidth(), y0 = image.getHeight(), x1 = -1, y1 = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getARGB() != outside.getARGB())
            {
                x0 = juce::jmin (x0, x); y0 = juce::jmin (y0, y);
                x1 = juce::jmax (x1, x); y1 = juce::jmax (y1, y);
            }

    // Still -1 when no pixel differed, which also covers an image of no size.
    if (x1 < 0)
        return {};

    return { x0, y0, x1 - x0 + 1, y1 - y0 + 1 };
}

}
