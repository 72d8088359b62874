#include "AEColors.h"
#include "AEHostContext.h"
#include "AEModalDialog.h"
#include "AEPlugin.h"
#include "Glanceway.h"
#include "PreviewSettings.h"
#include "QKEvent.h"

#include <host/StandInHost.h>
#include <gtest/gtest.h>

using namespace glanceway_host;

// Declared by hand, so it must be kept in step with the definition: with C linkage the linker does
// not notice differing parameter types.
extern "C" A_Err EntryPointFunc (SPBasicSuite*, A_long, A_long, AEGP_PluginID, AEGP_GlobalRefcon*);

namespace
{
    // Counts the events that arrive while the object lives; the base class does the registering,
    // as nothing here asks for it.
    struct ColourEvents : QKStaticEventListener<AEColorsChangedEvent>
    {
        void onEvent (const AEColorsChangedEvent&) override { ++count; }
        int count = 0;
    };

    HostOptions headless()
    {
        HostOptions o;
        o.useWindows = false;
        return o;
    }

    struct PluginTest : ::testing::Test
    {
        // Google Test builds a new fixture for each test, so each one starts with its own host
        // object and a null refcon.
        StandInHost host { headless() };
        AEGP_GlobalRefcon refcon = nullptr;

        // The refcon the entry point writes is the object itself, hence the cast. A function that
        // returns a value cannot use ASSERT_EQ, so after a failed start this still returns, and a
        // caller that needs the pointer has to check it.
        AEPlugin* load()
        {
            EXPECT_EQ (EntryPointFunc (host.basicSuite(), 112, 0, 42, &refcon), A_Err_NONE);
            return reinterpret_cast<AEPlugin*> (refcon);
        }

        // The refcon keeps its value after the death hook, so calling these again hands the hooks
        // the address of a deleted object.
        A_Err callDeathHook()  { return deathHook (nullptr, (AEGP_DeathRefcon) refcon); }
        A_Err callIdleHook()   { A_long sleep = 0; return idleHook (nullptr, (AEGP_IdleRefcon) refcon, &sleep); }
    };
}

TEST_F (PluginTest, OneColourEventOnTheTenthTickThenOnlyOnChanges)
{
    auto* plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (AEPlugin::getInstance(), plugin);

    {
        ColourEvents events;
        for (int tick = 1; tick <= 9; ++tick)
            ASSERT_EQ (callIdleHook(), A_Err_NONE);
        EXPECT_EQ (events.count, 0);

        ASSERT_EQ (callIdleHook(), A_Err_NONE);
        EXPECT_EQ (events.count, 1);

        // Ticks 11 to 40 contain three more tenth ticks; with the colours unchanged none of them
        // may send an event.
        for (int tick = 0; tick < 30; ++tick)
            ASSERT_EQ (callIdleHook(), A_Err_NONE);
        EXPECT_EQ (events.count, 1);

        // The count stands at 40 ticks here, so the change is picked up on tick 50.
        host.setColorScheme ("light");
        for (int tick = 0; tick < 10; ++tick)
            ASSERT_EQ (callIdleHook(), A_Err_NONE);
        EXPECT_EQ (events.count, 2);
        EXPECT_FALSE (AEColors::isDarkScheme());

        // The new look and feel is JUCE's default and carries the light colours.
        EXPECT_EQ (juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::Label::textColourId).getARGB(),
                   AEColors::textColor());
    }

    EXPECT_EQ (callDeathHook(), A_Err_NONE);
}

TEST_F (PluginTest, TheDeathHookDeletesTheObjectAndClearsTheHostContext)
{
    load();
    ASSERT_NE (hostSuiteHandler, nullptr);
    EXPECT_EQ (hostVersionClass, 3);

    EXPECT_EQ (callDeathHook(), A_Err_NONE);
    EXPECT_EQ (AEPlugin::getInstance(), nullptr);
    EXPECT_EQ (hostSuiteHandler, nullptr);
    EXPECT_EQ (hostPanelSuite, nullptr);
    EXPECT_TRUE (panelRegistry().empty());
    EXPECT_EQ (juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_TRUE (host.balance().suitesStillHeld().empty()) << host.balance().text();

    // Hooks the host still holds must not reach the deleted object.
    A_Boolean handled = true;
    // The old address is not null, so each hook has to refuse it without dereferencing it. The
    // flag starts as true to show that the command hook really writes false.
    EXPECT_EQ (callIdleHook(), A_Err_GENERIC);
    EXPECT_EQ (commandHook (nullptr, (AEGP_CommandRefcon) refcon, 1, 1, false, &handled), A_Err_GENERIC);
    EXPECT_FALSE (handled);
    EXPECT_EQ (updateMenuHook (nullptr, (AEGP_UpdateMenuRefcon) refcon, 0), A_Err_GENERIC);
    EXPECT_EQ (callDeathHook(), A_Err_GENERIC);
}

// The host's 7 comes out as the generic error, and a failed start must undo everything except the
// hooks the host has already recorded.
TEST_F (PluginTest, AFailedStartLeavesNoHostContextPointingAtTheDestroyedHandler)
{
    host.faults().failFunction ("AEGP_RegisterIdleHook", 7);
    EXPECT_EQ (EntryPointFunc (host.basicSuite(), 112, 0, 42, &refcon), A_Err_GENERIC);
    EXPECT_EQ (refcon, nullptr);
    EXPECT_EQ (hostSuiteHandler, nullptr);
    EXPECT_EQ (AEPlugin::getInstance(), nullptr);

    // The command hook it registered before the failure answers with an error.
    const auto commandHooks = host.hooks().ofKind (HookRegistration::Kind::command);
    // The entry point gave back no refcon, so the hook and the refcon it was registered with are
    // taken from the host's own record.
    ASSERT_EQ (commandHooks.size(), 1u);
    A_Boolean handled = true;
    auto hook = (AEGP_CommandHook) commandHooks[0].function;
    EXPECT_EQ (hook (nullptr, (AEGP_CommandRefcon) commandHooks[0].refcon, 1, 1, false, &handled), A_Err_GENERIC);
    EXPECT_FALSE (handled);
    EXPECT_TRUE (host.balance().suitesStillHeld().empty()) << host.balance().text();
}

TEST_F (PluginTest, AnAllocationFailureWhilePanelsAreReleasedIs4AndTheObjectStillGoes)
{
    load();
    PreviewSettings::showInfo = false;   // a change the death hook must still store

    // A modal window whose dismissal fails for want of memory: it is dismissed while the panels go.
    struct FailingCallback : juce::ModalComponentManager::Callback
    {
        void modalStateFinished (int) override { throw std::bad_alloc(); }
    };
    // Neither object is deleted here: the modal manager owns the callback, and the last argument
    // has the window deleted once it is dismissed.
    auto* modal = new juce::TopLevelWindow ("modal", false);
    modal->enterModalState (false, new FailingCallback(), true);

    EXPECT_EQ (callDeathHook(), A_Err_ALLOC);
    EXPECT_EQ (AEPlugin::getInstance(), nullptr);
    // The settings must be stored although the panels' release threw. A missing entry becomes an
    // empty text, which fails the search.
    EXPECT_NE (host.persistentData().get ("BrindlecoveGlanceway", "settings").value_or ("").find ("showInfo=\"0\""),
               std::string::npos);
    EXPECT_TRUE (host.balance().suitesStillHeld().empty()) << host.balance().text();
}

TEST_F (PluginTest, AFailedSettingsWriteAtUnloadIsReportedAfterTheWholeTeardown)
{
    // The host's error number goes no further than the hook: any host failure is 1 there.
    for (const char* failing : { "AEGP_SetString", "AEGP_GetApplicationBlob" })
    {
        SCOPED_TRACE (failing);
        load();
        // Set only after loading, so that the start succeeds and the failure hits the unload.
        host.faults().failFunction (failing, 7);

        EXPECT_EQ (callDeathHook(), A_Err_GENERIC);
        EXPECT_EQ (AEPlugin::getInstance(), nullptr);
        EXPECT_EQ (hostSuiteHandler, nullptr);
        EXPECT_TRUE (panelRegistry().empty());
        EXPECT_EQ (juce::MessageManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_TRUE (host.balance().suitesStillHeld().empty()) << host.balance().text();

        // The next round loads the plugin again in the same process: the old fault must not hit
        // it, and the recorded hooks still carry the deleted object's refcon.
        host.faults().clear();
        host.hooks().clear();
    }

    // The next unload that stores its settings reports success again.
    load();
    EXPECT_EQ (callDeathHook(), A_Err_NONE);
}

TEST_F (PluginTest, AFailedColourRefreshIsTriedAgainOnTheNextTenthTick)
{
    load();
    ColourEvents events;

    for (int tick = 0; tick < 10; ++tick)
        ASSERT_EQ (callIdleHook(), A_Err_NONE);
    ASSERT_EQ (events.count, 1);
    ASSERT_TRUE (AEColors::isDarkScheme());

    // The host turns light, and one colour read of the refresh fails.
    host.setColorScheme ("light");
    host.faults().failFunctionOnCall ("PF_AppGetColor", 5, 1);
    for (int tick = 1; tick < 10; ++tick)
        ASSERT_EQ (callIdleHook(), A_Err_NONE);
    // A failed refresh must change nothing that can be seen: the scheme stays dark and no event
    // goes out. The ten-tick rhythm goes on, so the retry comes on tick 30.
    EXPECT_EQ (callIdleHook(), A_Err_GENERIC);
    EXPECT_TRUE (AEColors::isDarkScheme());
    EXPECT_EQ (events.count, 1);

    for (int tick = 0; tick < 10; ++tick)
        ASSERT_EQ (callIdleHook(), A_Err_NONE);
    EXPECT_FALSE (AEColors::isDarkScheme());
    EXPECT_EQ (events.count, 2);
    EXPECT_EQ (juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::Label::textColourId).getARGB(),
               AEColors::textColor());

    EXPECT_EQ (callDeathHook(), A_Err_NONE);
}
