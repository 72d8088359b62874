#pragma once

// In-process fixtures for the panel tests: the product's plug-in object made through its entry
// point against the stand-in host's suites, so that the panel, its content and the library's
// wrappers can be looked at directly while the host plays After Effects around them.

#include "AEPanelInfo.h"
#include "AEPlugin.h"
#include "AudioPlayerComponent.h"
#include "GlancewayJucePanel.h"
#include "GlancewayMainPanel.h"
#include "PreviewBackgroundComponent.h"
#include "PreviewSettings.h"
#include "VideoPlayerComponent.h"

#include <host/PngCodec.h>
#include <host/StandInHost.h>
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern "C" A_Err EntryPointFunc (SPBasicSuite*, A_long, A_long, AEGP_PluginID, AEGP_GlobalRefcon*);

namespace paneltest
{
    using namespace glanceway_host;

    /** A panel of the library's base with a plain component, for what the product's panel never does. */
    struct BarePanel : AEPanel
    {
        BarePanel (AEGP_PanelH h, HWND c, const AEPanelInfo& info, bool detaches)
            : AEPanel (h, c, info), detaches (detaches) {}

        ~BarePanel() override
        {
            if (detaches)
                detachFromHostWindow();
        }

        juce::Component* getComponent() override { return component.get(); }

        /** The container's own procedure, as the panel saved it when it attached. */
        LONG_PTR savedHostProc() const noexcept { return savedWindowProc; }

        std::unique_ptr<juce::Component> component = std::make_unique<juce::Component> ("bare");
        bool detaches;
    };

    inline const char* const panelMatchName = "QK Glanceway Main Panel";

    /** A settings document with the start-up update check off (and the rest at its defaults), so
        that opening a panel never reaches for the network. */
    std::string settingsWithoutStartupCheck();

    /** A basic suite in front of the host's: every suite comes from the host (and is counted there),
        but the tables of the world, render, render options, item and memory suites can be changed by a test, to
        play a host that answers what the stand-in never would. */
    class OverridingBasicSuite
    {
    public:
        explicit OverridingBasicSuite (SPBasicSuite* hostSuite);
        ~OverridingBasicSuite();

        SPBasicSuite* get() { return &suite; }

        AEGP_WorldSuite3 world {};
        AEGP_RenderSuite2 render {};
        AEGP_ItemSuite13 item {};
        AEGP_MemorySuite1 memory {};
        AEGP_RenderOptionsSuite3 renderOptions {};

        static OverridingBasicSuite* current;

    private:
        static SPErr acquire (const char* name, A_long version, const void** out);
        static SPErr release (const char* name, A_long version);

        SPBasicSuite* host;
        SPBasicSuite suite {};
    };

    /** A temporary folder for the files a test makes; removed with it. */
    struct TempFolder
    {
        TempFolder();
        ~TempFolder();
        std::string path (const std::string& name) const;
        juce::File folder;
    };

    /** Writes a PNG of straight ARGB pixels (width * height words 0xAARRGGBB). */
    void writePng (const std::string& path, int width, int height, const std::vector<juce::uint32>& argb);
    /** A PNG of one colour. */
    void writeSolidPng (const std::string& path, int width, int height, juce::uint32 argb);
    /** A short 16-bit stereo WAV of silence. */
    void writeWav (const std::string& path, double seconds);

    /** The plug-in made in this process over a stand-in host, its panel opened on demand. */
    class InProcessPlugin : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        /** Options of the host; windows when there is a display. */
        virtual HostOptions hostOptions();
        /** Makes the plug-in object; false when the entry point failed. */
        bool load (SPBasicSuite* basicSuite = nullptr);
        /** The host opens the panel; the new panel object. */
        GlancewayMainPanel* openPanel();
        GlancewayMainPanel* panel() const;
        juce::GlancewayJucePanel& content() const { return panel()->getContent(); }
        void tick (int n = 1) { host->runIdleTicks (n); }
        /** The death hook: the panel goes, then the plug-in object. */
        A_Err unload();

        ProjectItem& addComp (const std::string& name, int w, int h, AEGP_ColorVal colour);
        ProjectItem& addStill (const std::string& name, const std::string& path, int w, int h, bool alpha = false);
        ProjectItem& addSequence (const std::string& name, const std::vector<std::string>& files, int w, int h);
        ProjectItem& addMovie (const std::string& name, const std::string& path, bool withSound);
        ProjectItem& addSound (const std::string& name, const std::string& path, A_Time duration);
        void select (ProjectItem* item) { host->project().select (item); }

        std::unique_ptr<StandInHost> host;
        /** What the plug-in is given as its basic suite (the host's, with changeable tables). */
        std::unique_ptr<OverridingBasicSuite> basic;
        AEGP_GlobalRefcon refcon = nullptr;
        bool loaded = false;
        TempFolder files;
    };

    /** Runs JUCE's message loop until the condition holds or the time is up; true when it held. */
    bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs);
    /** Delivers every message posted so far. */
    void drainMessages();

    /** A component's pixels as JUCE draws them (no window involved). */
    juce::Image snapshot (juce::Component& c);
    /** Bounds of the pixels that differ from `outside`, or empty. */
    juce::Rectangle<int> boundsOfPixelsNot (const juce::Image& image, juce::Colour outside);
}
