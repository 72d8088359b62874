// The panel in the host's container window on real Win32 (Wine's user32): the container's window
// procedure is the panel's while the panel is attached and the property "QKAEPanelPtr" names the
// panel; when the panel is replaced, and when the module is unloaded, the container gets its own
// procedure back and loses the property. The container is the stand-in host's, a Unicode window as
// the host's are, while the panel subclasses it through the ANSI calls: what it gets back must be
// the Unicode procedure it had, not a thunk of it.
#include "PanelTestSupport.h"

#include "AEPanelInfo.h"

using namespace paneltest;

namespace
{
    const char* const property = "QKAEPanelPtr";

    /** What Win32 says of a container's procedure and property. */
    struct Subclassing
    {
        explicit Subclassing (HWND w)
            : ansiProc (GetWindowLongPtrA (w, GWLP_WNDPROC)),
              wideProc (GetWindowLongPtrW (w, GWLP_WNDPROC)),
              classProc (GetClassLongPtrW (w, GCLP_WNDPROC)),
              unicode (IsWindowUnicode (w) != FALSE),
              propertyA (GetPropA (w, property)),
              propertyW (GetPropW (w, L"QKAEPanelPtr")) {}

        LONG_PTR ansiProc, wideProc, classProc;
        bool unicode;
        HANDLE propertyA, propertyW;
    };

    const auto panelProc = reinterpret_cast<LONG_PTR> (&panelWindowProc);

    /** The container as the host made it: its class's own Unicode procedure, no property. */
    void expectUnsubclassed (HWND container)
    {
        ASSERT_TRUE (IsWindow (container));
        const Subclassing now (container);
        EXPECT_EQ (now.wideProc, now.classProc);
        EXPECT_NE (now.ansiProc, panelProc);
        EXPECT_TRUE (now.unicode);
        EXPECT_EQ (now.propertyA, nullptr);
        EXPECT_EQ (now.propertyW, nullptr);
    }

    void expectSubclassedBy (HWND container, const AEPanel* panel)
    {
        ASSERT_TRUE (IsWindow (container));
        const Subclassing now (container);
        EXPECT_EQ (now.ansiProc, panelProc);
        EXPECT_EQ (now.propertyA, (HANDLE) panel);
        EXPECT_EQ (now.propertyW, (HANDLE) panel);
    }

    struct PanelWindowUnderWine : InProcessPlugin
    {
        HostOptions hostOptions() override
        {
            auto o = InProcessPlugin::hostOptions();
            o.useWindows = true;   // Win32 windows need no X display of ours
            return o;
        }

        void SetUp() override
        {
            InProcessPlugin::SetUp();
            ASSERT_TRUE (load());
            ASSERT_NE (openPanel(), nullptr);
        }

        AEPanelInfo& info() { return AEPlugin::getPanelInfo (0); }
        AEGP_PanelH hostHandle() { return host->panels().find (panelMatchName)->handle; }
    };
}

TEST_F (PanelWindowUnderWine, AnAttachedPanelSubclassesItsContainerAndDetachingGivesTheUnicodeProcedureBack)
{
    for (bool detaches : { true, false })
    {
        SCOPED_TRACE (detaches ? "detached by the derived panel" : "left to the base");
        const HWND container = host->windows().createContainer ("test container", 300, 200);
        ASSERT_NE (container, nullptr);
        expectUnsubclassed (container);
        const Subclassing before (container);

        auto bare = std::make_unique<BarePanel> (hostHandle(), container, info(), detaches);
        bare->initialiseGui();
        expectSubclassedBy (container, bare.get());

        // The component is a native child of the container, and follows its size on WM_SIZING.
        const auto child = (HWND) bare->component->getWindowHandle();
        ASSERT_NE (child, nullptr);
        EXPECT_EQ (GetParent (child), container);
        ASSERT_TRUE (SetWindowPos (container, nullptr, 0, 0, 420, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
        RECT client {};
        ASSERT_TRUE (GetClientRect (container, &client));
        SendMessageW (container, WM_SIZING, WMSZ_BOTTOMRIGHT, 0);
        EXPECT_EQ (bare->component->getWidth(), client.right);
        EXPECT_EQ (bare->component->getHeight(), client.bottom);

        bare.reset();
        expectUnsubclassed (container);
        const Subclassing after (container);
        EXPECT_EQ (after.wideProc, before.wideProc);
        EXPECT_EQ (after.ansiProc, before.ansiProc);

        // Messages go where they went before, not to a freed panel.
        SendMessageW (container, WM_SIZING, WMSZ_BOTTOMRIGHT, 0);
        SendMessageW (container, WM_PAINT, 0, 0);
        host->windows().destroy (container);
    }
}

TEST_F (PanelWindowUnderWine, AReplacedPanelGivesItsContainerBackBeforeTheNewOneIsMade)
{
    std::weak_ptr<AEPanel> old = info().panel;
    const HWND first = info().containerWindow;
    ASSERT_NE (first, nullptr);
    expectSubclassedBy (first, old.lock().get());

    struct AtFactory { bool called = false, oldGone = false; LONG_PTR wideProc = 0, classProc = 0; HANDLE property = nullptr; } seen;
    auto factory = info().factory;
    info().factory = [&, factory] (HWND c, AEGP_PanelH h, const AEPanelInfo& i)
    {
        seen.called = true;
        seen.oldGone = old.expired();
        seen.wideProc = GetWindowLongPtrW (first, GWLP_WNDPROC);
        seen.classProc = GetClassLongPtrW (first, GCLP_WNDPROC);
        seen.property = GetPropA (first, property);
        return factory (c, h, i);
    };

    host->closePanel (panelMatchName);
    ASSERT_NE (openPanel(), nullptr);

    ASSERT_TRUE (seen.called);
    EXPECT_TRUE (seen.oldGone);
    EXPECT_EQ (seen.wideProc, seen.classProc);
    EXPECT_NE (seen.wideProc, 0);
    EXPECT_EQ (seen.property, nullptr);

    const HWND second = info().containerWindow;
    ASSERT_NE (second, first);
    expectSubclassedBy (second, info().panel.get());
    if (IsWindow (first))
        expectUnsubclassed (first);
}

TEST_F (PanelWindowUnderWine, UnloadingGivesTheContainerBack)
{
    const HWND container = info().containerWindow;
    ASSERT_NE (container, nullptr);
    expectSubclassedBy (container, info().panel.get());

    ASSERT_EQ (unload(), A_Err_NONE);
    expectUnsubclassed (container);
}
