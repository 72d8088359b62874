// The idle tick with the panel shown: one idle hook call with the panel shown and nothing
// changed, next to the host calls that tick makes (IsShown, GetActiveItem, and every tenth tick the
// background colour), in the same run. Run under a display (Xvfb is fine): the idle tick needs the
// panel's window.
#include "AEHostContext.h"
#include "AEPlugin.h"
#include "AESuiteHandler.h"
#include "PreviewSettings.h"

#include <host/StandInHost.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

extern "C" A_Err EntryPointFunc (SPBasicSuite*, A_long, A_long, AEGP_PluginID, AEGP_GlobalRefcon*);

namespace
{
    using namespace glanceway_host;

    const char* const match = "QK Glanceway Main Panel";

    /** The host with the plug-in loaded, the panel open and a composition shown in it. */
    struct Session
    {
        Session()
        {
            HostOptions o;
            o.useWindows = std::getenv ("DISPLAY") != nullptr;
            host = std::make_unique<StandInHost> (o);
            host->persistentData().set ("BrindlecoveGlanceway", "settings",
                "<Glanceway><Settings startupUpdateCheck=\"0\"/></Glanceway>");

            if (EntryPointFunc (host->basicSuite(), 112, 0, o.pluginId, &refcon) != A_Err_NONE)
                return;

            auto& comp = host->project().addComposition ("Comp", 640, 360, { 1, 0.2, 0.3, 0.4 });
            host->project().select (&comp);
            host->openPanel (match);
            host->runIdleTicks (20);                 // shown, colours read, composition rendered
            host->callLog().setEnabled (false);     // the host's own bookkeeping is not the module's cost
            ok = AEPlugin::getPanelInfo (0).panel != nullptr;
        }

        ~Session()
        {
            if (refcon != nullptr)
                deathHook (nullptr, (AEGP_DeathRefcon) refcon);
            host->hooks().clear();
        }

        std::unique_ptr<StandInHost> host;
        AEGP_GlobalRefcon refcon = nullptr;
        bool ok = false;
    };

    Session& session()
    {
        static Session s;
        return s;
    }

    void IdleTick_Module (benchmark::State& state)
    {
        auto& s = session();
        if (! s.ok)
        {
            state.SkipWithError ("the panel could not be opened (no display?)");
            return;
        }

        A_long sleep = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize (idleHook (nullptr, (AEGP_IdleRefcon) s.refcon, &sleep));
    }

    void IdleTick_HostCallsAlone (benchmark::State& state)
    {
        auto& s = session();
        if (! s.ok)
        {
            state.SkipWithError ("the panel could not be opened (no display?)");
            return;
        }

        auto* items = AESuiteHandler::getItemSuite();
        auto* app = AESuiteHandler::getAppSuite();
        int tick = 0;

        for (auto _ : state)
        {
            A_Boolean shown = 0, front = 0;
            hostPanelSuite->AEGP_IsShown ((const A_u_char*) match, &shown, &front);
            AEGP_ItemH item = nullptr;
            items->AEGP_GetActiveItem (&item);
            if (++tick == 10)
            {
                tick = 0;
                PF_App_Color colour {};
                app->PF_AppGetBgColor (&colour);
            }
            benchmark::DoNotOptimize (item);
            benchmark::DoNotOptimize (shown);
        }
    }
}

BENCHMARK (IdleTick_Module);
BENCHMARK (IdleTick_HostCallsAlone);
