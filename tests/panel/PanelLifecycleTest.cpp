// A panel's life in the host's container window: the old panel is gone before the factory makes
// the new one, the container gets its own procedure back and loses "QKAEPanelPtr" on every way
// out, and the component follows the container's size on WM_SIZING and WM_PAINT.
#include "PanelTestSupport.h"

#include "AEPanelInfo.h"
#include "QKException.h"

using namespace paneltest;

namespace
{
    // The window property holds the address of the attached panel, so the tests compare it with a
    // panel pointer; null means that no panel is attached.
    const char* const property = "QKAEPanelPtr";

    // Each test starts with the product's panel already open, so info() and hostHandle() have a
    // registered panel to refer to. Tests that need a panel with other habits attach a BarePanel
    // to a container of their own.
    struct PanelLifecycle : InProcessPlugin
    {
        void SetUp() override
        {
            InProcessPlugin::SetUp();
            // The skip returns from SetUp before anything is loaded, and the test body does not
            // run.
            if (! host->options().useWindows)
                GTEST_SKIP() << "container windows need a display";
            ASSERT_TRUE (load());
            ASSERT_NE (openPanel(), nullptr);
        }

        // A reference, not a copy: the first test swaps the factory in the plug-in's own record
        // and must see the container and panel change there.
        AEPanelInfo& info() { return AEPlugin::getPanelInfo (0); }
        AEGP_PanelH hostHandle() { return host->panels().find (panelMatchName)->handle; }

        // A container apart from the open panel's, so that attaching and detaching a BarePanel
        // leaves the product's panel alone.
        HWND newContainer (int w = 200, int h = 100)
        {
            auto window = host->windows().createContainer ("test container", w, h);
            EXPECT_NE (window, nullptr);
            return window;
        }
    };
}

TEST_F (PanelLifecycle, TheOldPanelIsGoneAndItsContainerRestoredBeforeTheNewOneIsMade)
{
    // Weak on purpose: a shared pointer held here would keep the old panel alive, and it could
    // never be seen to expire.
    std::weak_ptr<AEPanel> old = info().panel;
    const HWND first = info().containerWindow;
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (GetWindowLongPtrA (first, GWLP_WNDPROC), reinterpret_cast<LONG_PTR> (&panelWindowProc));
    EXPECT_EQ (GetPropA (first, property), (HANDLE) old.lock().get());

    // The order can only be observed while the factory runs, so the state is recorded there and
    // checked afterwards. The defaults of called and oldGone fail the checks if the factory is not
    // reached.
    struct AtFactory { bool called = false, oldGone = false; LONG_PTR procOfFirst = 0; HANDLE propertyOfFirst = nullptr; } seen;
    auto factory = info().factory;
    // The original factory is captured by value. Captured by reference through info(), it would be
    // this lambda by then and call itself without end.
    info().factory = [&, factory] (HWND c, AEGP_PanelH h, const AEPanelInfo& i)
    {
        seen.called = true;
        seen.oldGone = old.expired();
        seen.procOfFirst = GetWindowLongPtrA (first, GWLP_WNDPROC);
        seen.propertyOfFirst = GetPropA (first, property);
        return factory (c, h, i);
    };

    // The test does not fix whether closing or reopening destroys the old panel, only that it is
    // gone by the time the factory is called.
    host->closePanel (panelMatchName);
    ASSERT_NE (openPanel(), nullptr);

    ASSERT_TRUE (seen.called);
    EXPECT_TRUE (seen.oldGone);
    EXPECT_NE (seen.procOfFirst, reinterpret_cast<LONG_PTR> (&panelWindowProc));
    // GetWindowLongPtrA gives 0 for a window that does not exist, so a non-zero value shows that
    // the first container was still there. That gives the null property below its meaning, since a
    // destroyed window would have none either.
    EXPECT_NE (seen.procOfFirst, 0);
    EXPECT_EQ (seen.propertyOfFirst, nullptr);

    const HWND second = info().containerWindow;
    EXPECT_NE (second, first);
    EXPECT_EQ (GetPropA (second, property), (HANDLE) info().panel.get());
    EXPECT_TRUE (panel()->getContent().isOnDesktop());
    // The record is the sole owner, so resetting its pointer is enough to destroy the panel.
    EXPECT_EQ (info().panel.use_count(), 1);
}

TEST_F (PanelLifecycle, TheBaseGivesTheContainerBackWhenADerivedPanelForgotTo)
{
    // With true, ~BarePanel detaches while its component still exists. With false, the work falls
    // to ~AEPanel, when the derived members are already destroyed and getComponent() no longer
    // reaches BarePanel's override.
    for (bool detaches : { true, false })
    {
        SCOPED_TRACE (detaches ? "detached by the derived panel" : "left to the base");
        const HWND container = newContainer();
        // Read before the panel attaches, so this is the container's own procedure and the value
        // that must come back.
        const auto hostProc = GetWindowLongPtrA (container, GWLP_WNDPROC);

        auto bare = std::make_unique<BarePanel> (hostHandle(), container, info(), detaches);
        bare->initialiseGui();
        EXPECT_EQ (GetWindowLongPtrA (container, GWLP_WNDPROC), reinterpret_cast<LONG_PTR> (&panelWindowProc));
        EXPECT_EQ (GetPropA (container, property), (HANDLE) bare.get());
        EXPECT_TRUE (bare->component->isOpaque());
        EXPECT_TRUE (bare->component->isVisible());
        EXPECT_TRUE (bare->component->getWantsKeyboardFocus());

        bare.reset();
        EXPECT_EQ (GetWindowLongPtrA (container, GWLP_WNDPROC), hostProc);
        EXPECT_EQ (GetPropA (container, property), nullptr);

        // Messages to it go where they went before, not to a freed panel.
        SendMessageA (container, WM_SIZING, 0, 0);
        SendMessageA (container, WM_PAINT, 0, 0);
        host->windows().destroy (container);
    }
}

TEST_F (PanelLifecycle, DetachingWithoutAComponentStillRestoresTheContainer)
{
    const HWND container = newContainer();
    const auto hostProc = GetWindowLongPtrA (container, GWLP_WNDPROC);

    auto bare = std::make_unique<BarePanel> (hostHandle(), container, info(), true);
    bare->initialiseGui();
    // From here getComponent() returns null, so detaching has to restore the window without
    // relying on a component.
    bare->component.reset();   // the component is gone before the panel detaches

    EXPECT_NO_THROW (bare->detachFromHostWindow());
    EXPECT_EQ (GetWindowLongPtrA (container, GWLP_WNDPROC), hostProc);
    EXPECT_EQ (GetPropA (container, property), nullptr);

    // A second detach (the destructor's) changes nothing.
    bare.reset();
    EXPECT_EQ (GetWindowLongPtrA (container, GWLP_WNDPROC), hostProc);
    host->windows().destroy (container);
}

TEST_F (PanelLifecycle, TheGuiIsAttachedOnceOnly)
{
    const HWND container = newContainer();

    BarePanel bare (hostHandle(), container, info(), true);
    bare.initialiseGui();

    try { bare.initialiseGui(); FAIL() << "no exception"; }
    catch (const QKException& e) { EXPECT_EQ (e.code, 5); EXPECT_EQ (e.message, "gui already initialized"); }

    EXPECT_EQ (GetPropA (container, property), (HANDLE) &bare);
    EXPECT_EQ (GetWindowLongPtrA (container, GWLP_WNDPROC), reinterpret_cast<LONG_PTR> (&panelWindowProc));

    // A second attach must not save our own procedure as the host's: detaching once still gives
    // the container back what it had, and a message to it no longer reaches the panel.
    const auto hostProcBefore = bare.savedHostProc();
    // Called directly, this bypasses the check in initialiseGui() that raised the exception above.
    bare.attachToHostWindow();
    EXPECT_EQ (bare.savedHostProc(), hostProcBefore);
    bare.detachFromHostWindow();
    EXPECT_EQ (GetWindowLongPtrA (container, GWLP_WNDPROC), hostProcBefore);
    // The same message is sent through the window and straight to the saved procedure; equal
    // results are expected once the panel is out of the path.
    EXPECT_EQ (SendMessageA (container, WM_USER + 7, 0, 0), CallWindowProcA ((WNDPROC) hostProcBefore, container, WM_USER + 7, 0, 0));

    // Without a component nothing is attached, and the failed attempt still counts.
    BarePanel empty (hostHandle(), container, info(), true);
    empty.component.reset();
    // bare has detached by now, so this is again the container's own procedure.
    const auto hostProc = GetWindowLongPtrA (container, GWLP_WNDPROC);

    try { empty.initialiseGui(); FAIL() << "no exception"; }
    catch (const QKException& e) { EXPECT_EQ (e.code, 5); EXPECT_EQ (e.message, "Gui component cannot be NULL"); }

    try { empty.initialiseGui(); FAIL() << "no exception"; }
    catch (const QKException& e) { EXPECT_EQ (e.message, "gui already initialized"); }

    EXPECT_EQ (GetWindowLongPtrA (container, GWLP_WNDPROC), hostProc);
    EXPECT_EQ (GetPropA (container, property), nullptr);
}

TEST_F (PanelLifecycle, TheComponentTakesTheContainersSizeOnSizingAndPaintOnly)
{
    const HWND container = info().containerWindow;
    auto& component = panel()->getContent();
    EXPECT_EQ (component.getWidth(), 600);
    EXPECT_EQ (component.getHeight(), 400);

    ASSERT_TRUE (host->resizePanel (panelMatchName, 320, 240));
    EXPECT_EQ (component.getWidth(), 320);
    EXPECT_EQ (component.getHeight(), 240);

    ASSERT_TRUE (SetWindowPos (container, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    // WM_SIZE packs the width in the low word and the height in the high word: 500 and 300 here.
    // The component's width stays 320, so this message does not resize it.
    SendMessageA (container, WM_SIZE, SIZE_RESTORED, (LPARAM) ((300 << 16) | 500));
    EXPECT_EQ (component.getWidth(), 320);

    // WM_PAINT carries no size, so the new 500 by 300 must come from the container itself.
    SendMessageA (container, WM_PAINT, 0, 0);
    EXPECT_EQ (component.getWidth(), 500);
    EXPECT_EQ (component.getHeight(), 300);
}

TEST_F (PanelLifecycle, TheHostGetsTheTwoDefaultSnapSizes)
{
    std::vector<A_LPoint> sizes;
    ASSERT_EQ (host->panelSnapSizes (panelMatchName, sizes, 8), A_Err_NONE);
    ASSERT_EQ (sizes.size(), 2u);
    EXPECT_EQ (sizes[0].x, 100);
    EXPECT_EQ (sizes[0].y, 100);
    EXPECT_EQ (sizes[1].x, 200);
    EXPECT_EQ (sizes[1].y, 400);
}

TEST_F (PanelLifecycle, TheTwoSnapSizesAndTheirNumberAreWrittenWhateverTheCountHeldOnEntry)
{
    auto& panel = *host->panels().find (panelMatchName);

    // The count is out only: a host that leaves it unset, or sets it to anything, gets both sizes.
    for (A_long onEntry : { A_long { 0 }, A_long { 1 }, A_long { 2 }, A_long { 8 }, A_long { -3 }, A_long { 0x7fffffff } })
    {
        SCOPED_TRACE (onEntry);
        // Six places filled with -7, a value neither snap size uses. Places 2 to 5 must keep it,
        // which would expose a write past the two sizes even when the count on entry is 8 or
        // 0x7fffffff.
        std::vector<A_LPoint> sizes (6, A_LPoint { -7, -7 });
        A_long count = onEntry;

        // Called through the registered function table with the panel's own refcon, so the test
        // controls the count on entry.
        ASSERT_EQ (panel.functions.GetSnapSizes (panel.refcon, sizes.data(), &count), A_Err_NONE);
        EXPECT_EQ (count, 2);
        EXPECT_EQ (sizes[0].x, 100);
        EXPECT_EQ (sizes[0].y, 100);
        EXPECT_EQ (sizes[1].x, 200);
        EXPECT_EQ (sizes[1].y, 400);

        for (size_t i = 2; i < sizes.size(); ++i)
        {
            EXPECT_EQ (sizes[i].x, -7) << "place " << i;
            EXPECT_EQ (sizes[i].y, -7) << "place " << i;
        }
    }

    // No array or no count is refused, and the other one is left as it was.
    A_long count = 5;
    EXPECT_EQ (panel.functions.GetSnapSizes (panel.refcon, nullptr, &count), A_Err_GENERIC);
    EXPECT_EQ (count, 5);
    A_LPoint one { -7, -7 };
    EXPECT_EQ (panel.functions.GetSnapSizes (panel.refcon, &one, nullptr), A_Err_GENERIC);
    EXPECT_EQ (one.x, -7);
}
