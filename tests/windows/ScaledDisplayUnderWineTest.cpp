// The panel and its video window at the display's scale, under Wine: the library's panel in a
// Win32 container window of a DPI-aware host, its content sized in the scale's units so that its
// window covers the container's client area, and the native video window placed over the video
// component in physical pixels (the component's bounds times the scale).
//
// The scale is the container's DPI over 96. The test program runs in the video tests' prefix at
// 96 DPI, where the scale is 1 and nothing may change, and once more in a prefix of its own at
// 144 DPI (150%); GLANCEWAY_EXPECTED_DPI names the DPI the run must find, so that a prefix that
// lost its setting fails instead of passing at 100%.
#include "WindowsTestSupport.h"
#include "DirectShowComponentInspector.h"
#include "TopDownMovieSource.h"
#include "WineVideoLimits.h"

#include "AEHostContext.h"
#include "AEPanel.h"
#include "AEPanelInfo.h"
#include "QKDirectShowComponent.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace WindowsTest;

namespace
{
    UINT dpiOf (HWND window)
    {
        using GetDpiForWindowFunction = UINT (WINAPI*) (HWND);
        const auto get = reinterpret_cast<GetDpiForWindowFunction> (
            reinterpret_cast<void*> (GetProcAddress (GetModuleHandleW (L"user32.dll"), "GetDpiForWindow")));
        return get != nullptr ? get (window) : 96u;
    }

    juce::Rectangle<int> clientRectOf (HWND window)
    {
        RECT r {};
        GetClientRect (window, &r);
        return { (int) r.left, (int) r.top, (int) (r.right - r.left), (int) (r.bottom - r.top) };
    }

    /** The host's Workspace Panel suite as far as a panel's construction uses it (the title). */
    struct PanelSuiteForTests
    {
        PanelSuiteForTests()
        {
            suite.AEGP_SetTitle = [] (AEGP_PanelH, const A_u_char*) -> A_Err { return A_Err_NONE; };
            previous = hostPanelSuite;
            hostPanelSuite = &suite;
        }

        ~PanelSuiteForTests()   { hostPanelSuite = previous; }

        AEGP_WorkspacePanelSuite1 suite {};
        AEGP_WorkspacePanelSuite1* previous = nullptr;
    };

    /** A top-level window of a class of its own with the given client size, as the host makes
        its panel containers. */
    class Container
    {
    public:
        Container (int clientWidth, int clientHeight)
        {
            WNDCLASSEXW wc {};
            wc.cbSize = sizeof (wc);
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW (nullptr);
            wc.lpszClassName = L"GlancewayScaledDisplayTestContainer";
            RegisterClassExW (&wc);   // a second fixture finds it registered

            RECT r { 0, 0, clientWidth, clientHeight };
            AdjustWindowRectEx (&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
            window = CreateWindowExW (0, wc.lpszClassName, L"container", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                                      40, 40, r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
        }

        ~Container()
        {
            if (window != nullptr)
                DestroyWindow (window);
        }

        /** Gives the container a new client size and tells it, as the host's frame does while
            the user drags its lower right corner. */
        void resize (int clientWidth, int clientHeight)
        {
            RECT r { 0, 0, clientWidth, clientHeight };
            AdjustWindowRectEx (&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
            SetWindowPos (window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            GetWindowRect (window, &r);
            SendMessageW (window, WM_SIZING, WMSZ_BOTTOMRIGHT, (LPARAM) &r);
        }

        HWND window = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Container)
    };

    /** A panel of the library's base whose content holds a movie component inside a child
        that lies at an offset, as the player lies in the panel's content. */
    struct MoviePanel : AEPanel
    {
        MoviePanel (HWND container, const AEPanelInfo& info) : AEPanel (nullptr, container, info)
        {
            content.addAndMakeVisible (holder);
            holder.setBounds (10, 20, 500, 400);
            holder.addAndMakeVisible (movie);
            movie.setBounds (20, 10, 320, 240);
        }

        ~MoviePanel() override   { detachFromHostWindow(); }

        juce::Component* getComponent() override   { return &content; }

        HWND peerWindow()   { return (HWND) content.getPeer()->getNativeHandle(); }

        juce::Component content, holder;
        QKDirectShowComponent movie;
    };

    class ScaledDisplay : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (container.window, nullptr);
            dpi = dpiOf (container.window);
            if (const char* expected = std::getenv ("GLANCEWAY_EXPECTED_DPI"))
                ASSERT_EQ (dpi, (UINT) std::atoi (expected)) << "the prefix's display is not at the DPI this run is for";
            scale = dpi / 96.0;

            info.matchName = "scaled test panel";
            info.title = "Scaled";
            panel = std::make_unique<MoviePanel> (container.window, info);
            panel->initialiseGui();
            container.resize (600, 450);
            runLoopFor (20);
        }

        void TearDown() override
        {
            panel.reset();
            // The module's scale is process-wide; the other tests of this program start at 1.
            juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        }

        /** A rectangle in the component's units, in physical pixels: its edges times the scale. */
        juce::Rectangle<int> physical (juce::Rectangle<int> r) const
        {
            return (r.toDouble() * scale).toNearestInt();
        }

        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        PanelSuiteForTests panelSuite;
        Container container { 300, 200 };
        AEPanelInfo info;
        std::unique_ptr<MoviePanel> panel;
        UINT dpi = 96;
        double scale = 1.0;
    };

    #define SKIP_WITH_REASON(check) \
        if (const auto reason = (check); ! reason.empty()) GTEST_SKIP() << reason

    /** The tests' source filter registered in the test's own COM apartment. */
    struct TopDownMovies
    {
        TopDownMovies()    { CoInitialize (nullptr); registration = std::make_unique<TopDownMovieSource::Registration>(); }
        ~TopDownMovies()   { registration.reset(); CoUninitialize(); }

        std::unique_ptr<TopDownMovieSource::Registration> registration;
    };
}

TEST_F (ScaledDisplay, ThePanelsWindowCoversItsContainersClientAreaAndNoMore)
{
    std::cout << "container DPI " << dpi << ", scale " << scale << std::endl;

    for (const auto& size : { juce::Point<int> (600, 450), juce::Point<int> (601, 451), juce::Point<int> (333, 250) })
    {
        container.resize (size.x, size.y);
        const auto client = clientRectOf (container.window);
        ASSERT_EQ (client, juce::Rectangle<int> (0, 0, size.x, size.y));

        const HWND peer = panel->peerWindow();
        EXPECT_EQ (GetParent (peer), container.window);
        const auto covered = rectangleIn (peer, container.window);
        // From the container's corner to (at most a pixel past) its far edges.
        EXPECT_EQ (covered.getPosition(), juce::Point<int> (0, 0)) << size.toString();
        EXPECT_GE (covered.getWidth(), size.x) << size.toString();
        EXPECT_GE (covered.getHeight(), size.y) << size.toString();
        EXPECT_LE (covered.getWidth(), size.x + 1) << size.toString();
        EXPECT_LE (covered.getHeight(), size.y + 1) << size.toString();

        // The content's size is the container's in the scale's units.
        EXPECT_NEAR (panel->content.getWidth() * scale, size.x, scale) << size.toString();
        EXPECT_NEAR (panel->content.getHeight() * scale, size.y, scale) << size.toString();
    }
}

TEST_F (ScaledDisplay, At150PercentTheContentIsTwoThirdsOfTheContainersPixels)
{
    if (dpi != 144)
        GTEST_SKIP() << "the display is at " << dpi << " DPI; this case is for the 144 DPI prefix";

    EXPECT_EQ (panel->content.getBounds(), juce::Rectangle<int> (0, 0, 400, 300));
    EXPECT_FLOAT_EQ (panel->content.getDesktopScaleFactor(), 1.5f);
    container.resize (601, 451);
    EXPECT_EQ (panel->content.getBounds(), juce::Rectangle<int> (0, 0, 401, 301));
}

TEST_F (ScaledDisplay, TheVideoWindowCoversTheVideoComponentInPhysicalPixels)
{
    SKIP_WITH_REASON (rendererHasNoDisplayControl());
    TopDownMovies movies;
    ASSERT_TRUE (movies.registration->isValid());
    ASSERT_TRUE (panel->movie.loadMovie (fixture ("frames.tdv")));

    const HWND window = QKDirectShowComponentInspector::nativeWindow (panel->movie);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (GetParent (window), panel->peerWindow());

    // The movie lies at (30, 30, 320, 240) in the panel's content: its holder's offset plus its own.
    const auto inContent = panel->content.getLocalArea (&panel->movie, panel->movie.getLocalBounds());
    ASSERT_EQ (inContent, juce::Rectangle<int> (30, 30, 320, 240));
    const auto expected = physical (inContent);
    if (dpi == 144)
        ASSERT_EQ (expected, juce::Rectangle<int> (45, 45, 480, 360));
    std::cout << "video component " << inContent.toString() << " -> native window " << rectangleIn (window, panel->peerWindow()).toString()
              << std::endl;
    EXPECT_EQ (rectangleIn (window, panel->peerWindow()), expected);

    // Moved and resized, by itself and with its parent.
    panel->movie.setBounds (40, 30, 300, 200);
    EXPECT_EQ (rectangleIn (window, panel->peerWindow()), physical ({ 50, 50, 300, 200 }));
    panel->holder.setTopLeftPosition (60, 40);
    EXPECT_EQ (rectangleIn (window, panel->peerWindow()), physical ({ 100, 70, 300, 200 }));
    std::cout << "moved: native window " << rectangleIn (window, panel->peerWindow()).toString() << std::endl;

    panel->movie.closeMovie();
}
