// What the panel shows on screen in the host's container window, read back from the X server.
// The screen is shared, so these run one at a time (RUN_SERIAL): another test's window in front
// would be read instead.
#include "ModulePanelSupport.h"

using namespace modulepaneltest;

namespace
{
    struct OnScreen : ModulePanel
    {
        ProjectItem& transparentStill (int w, int h)
        {
            const std::string path = ::testing::TempDir() + "glanceway-clear-" + std::to_string (getpid()) + ".png";
            std::vector<std::uint8_t> clear ((size_t) w * (size_t) h * 4, 0);
            std::string error;
            EXPECT_TRUE (PngCodec::write (path, (std::uint32_t) w, (std::uint32_t) h, clear.data(), (size_t) w * 4, error)) << error;
            files.push_back (path);

            FootageSpec spec;
            spec.name = "Clear";
            spec.kind = FootageKind::still;
            spec.files = { path };
            spec.width = w;
            spec.height = h;
            spec.hasAlpha = true;
            return host->project().addFootage (spec);
        }

        PngCodec::Image showAndRead (ProjectItem& item)
        {
            host->project().select (&item);
            host->runIdleTicks (2);
            pump (100);
            return snapshot();
        }

        void TearDown() override
        {
            ModulePanel::TearDown();
            for (const auto& f : files)
                std::remove (f.c_str());
        }

        std::vector<std::string> files;
    };
}

TEST_F (OnScreen, ACompositionIsDrawnOpaqueAtItsOwnSizeInTheMiddle)
{
    auto& comp = host->project().addComposition ("Comp", 120, 80, { 1.0, 0.2, 0.4, 0.6 });
    ASSERT_EQ (host->openPanel (match), A_Err_NONE);

    const auto image = showAndRead (comp);
    ASSERT_EQ (image.width, 480u);
    ASSERT_EQ (image.height, 360u);
    EXPECT_EQ (argbAt (image, 240, 180), 0xFF336699u);
    EXPECT_EQ (argbAt (image, 181, 141), 0xFF336699u);
    EXPECT_EQ (argbAt (image, 298, 218), 0xFF336699u);
    EXPECT_NE (argbAt (image, 178, 138), 0xFF336699u);   // outside the composition's 120x80
    EXPECT_NE (argbAt (image, 301, 221), 0xFF336699u);

    // Fit: enlarged to the panel's width.
    ASSERT_EQ (host->panelFlyoutCommand (match, 34), A_Err_NONE);
    pump (100);
    const auto fitted = snapshot();
    EXPECT_EQ (argbAt (fitted, 3, 24), 0xFF336699u);
    EXPECT_EQ (argbAt (fitted, 476, 336), 0xFF336699u);
    EXPECT_NE (argbAt (fitted, 240, 10), 0xFF336699u);
}

TEST_F (OnScreen, TheBackgroundShowsThroughATransparentImageOnly)
{
    auto& clear = transparentStill (64, 32);
    ASSERT_EQ (host->openPanel (match), A_Err_NONE);

    // The grid, starting at the image's corner: (208, 164) in a 480x360 panel.
    auto image = showAndRead (clear);
    EXPECT_EQ (argbAt (image, 208, 164), 0xFFCCCCCCu);
    EXPECT_EQ (argbAt (image, 216, 164), 0xFFFFFFFFu);
    EXPECT_EQ (argbAt (image, 216, 172), 0xFFCCCCCCu);
    const auto outside = argbAt (image, 206, 162);
    EXPECT_NE (outside, 0xFFCCCCCCu);
    EXPECT_NE (outside, 0xFFFFFFFFu);

    // A custom colour picked in the host's picker.
    host->colors().scriptPickerColor ({ 1.0f, 1.0f, 0.0f, 1.0f });
    ASSERT_EQ (host->panelFlyoutCommand (match, 31), A_Err_NONE);
    pump (100);
    image = snapshot();
    EXPECT_EQ (argbAt (image, 240, 180), 0xFFFF00FFu);
    EXPECT_EQ (argbAt (image, 206, 162), outside);

    // Composition background: a footage item brings opaque black.
    ASSERT_EQ (host->panelFlyoutCommand (match, 32), A_Err_NONE);
    pump (100);
    EXPECT_EQ (argbAt (snapshot(), 240, 180), 0xFF000000u);
}
