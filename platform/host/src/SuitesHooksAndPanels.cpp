// "AEGP Workspace Panel Suite" 1, "AEGP Register Suite" 6, "AEGP Command Suite" 1 and
// "PF AE Adv Time Suite" 1: what the module registers with the host and what it asks of its panels.
// Each table is filled slot by slot by name; the slots this host does not implement answer an error.
#include "HostSuites.h"
#include "SuiteCall.h"

namespace glanceway_host
{

namespace
{
    // Compares against the plug-in id held by the host, so it reads call.host and may run only
    // after call.start() has returned 0. Before that the host pointer can still be null. Both
    // registration paths keep this order.
    bool checkPlugin (SuiteCall& call, AEGP_PluginID id)
    {
        return id == call.host->loadedPluginId();
    }

    //==============================================================================
    A_Err registerCreatePanelHook (AEGP_PluginID pluginID, const A_u_char* matchName, AEGP_CreatePanelHook hook,
                                   AEGP_CreatePanelRefcon refcon, A_Boolean paintBackground)
    {
        // This object writes its log entry from its destructor, so every return below, refusal or
        // success, ends in the same place without a logging call of its own. A new early return
        // needs nothing extra beyond going through done, refuse or fail to set the result.
        SuiteCall call ("AEGP_RegisterCreatePanelHook");
        // Arguments are collected before start() because start() hands the joined text to the
        // fault injector, which can then match on it. With id 3, name Foo, a null refcon and a
        // true flag the text is: plugin=3, match="Foo", refcon=null, paint_background=1. The fmt
        // helpers accept null pointers, so nothing has to be validated yet.
        call.arg ("plugin=" + fmt::num (pluginID)).arg ("match=" + fmt::text (matchName))
            .arg ("refcon=" + fmt::ptr (refcon)).arg ("paint_background=" + fmt::flag (paintBackground != 0));
        // A nonzero answer means there is no host, the call came from another thread, or a fault
        // was injected. In the first two cases the log entry is dropped as well. Host state must
        // not be touched above this point.
        if (const auto e = call.start())
            return e;
        if (! checkPlugin (call, pluginID))
            return call.refuse ("unknown plug-in id " + std::to_string (pluginID));
        // The pointer is tested before it is dereferenced, so the order of the conditions matters.
        // An empty name is refused along with a null one, since the name is the key for later
        // lookups.
        if (matchName == nullptr || *matchName == 0 || hook == nullptr)
            return call.refuse ("null match name or hook");
        if (! call.host->hooksAllowed())
            return call.refuse ("registration after the module was told to die");
        const std::string match (reinterpret_cast<const char*> (matchName));
        // One create-panel hook per match name: unregistering, toggling and the shown query all
        // identify a panel by name alone, so a second hook under the same name could not be told
        // apart.
        if (call.host->hooks().createPanelHook (match) != nullptr)
            return call.refuse ("a create-panel hook for \"" + match + "\" exists already");

        HookRegistration r;
        r.kind = HookRegistration::Kind::createPanel;
        r.pluginId = pluginID;
        // The typed function pointer is stored as a plain pointer so that hooks of different
        // signatures share one record type. The kind set above is what tells a caller which
        // signature to cast it back to.
        r.function = reinterpret_cast<void*> (hook);
        r.refcon = refcon;
        r.matchName = match;
        r.paintBackground = paintBackground != 0;
        // Host state changes only from here on, after the last check, so a refused registration
        // leaves no hook and no panel entry behind.
        call.host->hooks().add (r);
        call.host->panels().ensure (match);
        return call.done();
    }

    // Takes no plug-in id, so the name alone decides which hook goes. A null name and a name
    // without a hook get the same refusal. The panels() entry is not touched here: afterwards
    // toggleVisibility refuses the name, while isShown still answers from whatever panels() holds.
    A_Err unregisterCreatePanelHook (const A_u_char* matchName)
    {
        SuiteCall call ("AEGP_UnRegisterCreatePanelHook");
        call.arg ("match=" + fmt::text (matchName));
        if (const auto e = call.start())
            return e;
        if (matchName == nullptr || ! call.host->hooks().removeCreatePanelHook (reinterpret_cast<const char*> (matchName)))
            return call.refuse ("no such create-panel hook");
        return call.done();
    }

    A_Err setPanelTitle (AEGP_PanelH panelH, const A_u_char* title)
    {
        SuiteCall call ("AEGP_SetTitle");
        call.arg ("panel=" + fmt::ptr (panelH)).arg ("title=" + fmt::text (title));
        if (const auto e = call.start())
            return e;
        // The handle comes from the module and is looked up instead of being dereferenced, which
        // lets an outdated one end in a refusal.
        auto* panel = call.host->panels().fromHandle (panelH);
        if (panel == nullptr)
            return call.refuse ("unknown or stale panel handle");
        // An empty title passes this test and is set like any other; only null is refused.
        if (title == nullptr)
            return call.refuse ("null title");
        // The panel's own title is set first because the window call below reads it from there,
        // which keeps the two in step.
        panel->title = reinterpret_cast<const char*> (title);
        call.host->windows().setTitle (panel->container, panel->title);
        return call.done();
    }

    A_Err toggleVisibility (const A_u_char* matchName)
    {
        SuiteCall call ("AEGP_ToggleVisibility");
        call.arg ("match=" + fmt::text (matchName));
        if (const auto e = call.start())
            return e;
        if (matchName == nullptr)
            return call.refuse ("null match name");
        const std::string match (reinterpret_cast<const char*> (matchName));
        // The test asks for a registered hook, not for a panel that is open, since a toggle may
        // also be what opens it. A name whose hook was removed is refused even if a panel entry
        // remains.
        if (call.host->hooks().createPanelHook (match) == nullptr)
            return call.refuse ("no panel registered as \"" + match + "\"");
        // The host opens or closes the panel on its next loop turn, not inside the module's call.
        call.host->panels().pendingToggles.push_back (match);
        // Marks in the log that success means accepted, not done: isShown called straight
        // afterwards still reports the state from before the toggle. Two calls in a row add two
        // entries to the queue.
        call.out ("queued");
        return call.done();
    }

    A_Err isShown (const A_u_char* matchName, A_Boolean* shownP, A_Boolean* frontmostP)
    {
        SuiteCall call ("AEGP_IsShown");
        call.arg ("match=" + fmt::text (matchName));
        if (const auto e = call.start())
            return e;
        // Both out-parameters are required. On refusal, or when start() fails, neither is written,
        // so the module must look at the error before reading them.
        if (matchName == nullptr || shownP == nullptr || frontmostP == nullptr)
            return call.refuse ("null match name or out-parameter");
        // A name without a panel is no error here: find gives null, both flags become 0 and the
        // call succeeds.
        const auto* panel = call.host->panels().find (reinterpret_cast<const char*> (matchName));
        const bool shown = panel != nullptr && panel->open && panel->shown;
        // Frontmost depends on shown, so the pair 0 and 1 cannot be returned. For example, an open
        // panel with shown false and frontmost true answers shown=0 frontmost=0.
        const bool front = shown && panel->frontmost;
        *shownP = shown ? 1 : 0;
        *frontmostP = front ? 1 : 0;
        call.out ("shown=" + fmt::flag (shown) + " frontmost=" + fmt::flag (front));
        return call.done();
    }

    AEGP_WorkspacePanelSuite1 makeWorkspacePanelSuite()
    {
        // Empty braces set every slot to null first. A slot added to the table type but not
        // assigned below would stay null and crash the module that calls it, so each one needs a
        // function or the unexpected-call macro.
        AEGP_WorkspacePanelSuite1 s {};
        s.AEGP_RegisterCreatePanelHook = registerCreatePanelHook;
        s.AEGP_UnRegisterCreatePanelHook = unregisterCreatePanelHook;
        s.AEGP_SetTitle = setPanelTitle;
        s.AEGP_ToggleVisibility = toggleVisibility;
        s.AEGP_IsShown = isShown;
        return s;
    }

    //==============================================================================
    // The module holds this suite and calls nothing in it.
    PF_AdvTimeSuite1 makeAdvTimeSuite()
    {
        PF_AdvTimeSuite1 s {};
        // The macro assigns a lambda without captures that takes any parameters, so it converts to
        // the slot's own pointer type whatever the signature. The slot's name and index are fixed
        // at compile time, and a call reports them with the suite's name and version.
        GLANCEWAY_HOST_UNEXPECTED (s, PF_FormatTimeActiveItem);
        GLANCEWAY_HOST_UNEXPECTED (s, PF_FormatTime);
        GLANCEWAY_HOST_UNEXPECTED (s, PF_FormatTimePlus);
        GLANCEWAY_HOST_UNEXPECTED (s, PF_GetTimeDisplayPref);
        return s;
    }

    //==============================================================================
    A_Err addHook (SuiteCall& call, HookRegistration r)
    {
        // Shared second half of the four hook registrations below. The caller has built the call
        // and collected its arguments but must not have run start() itself on the path leading
        // here, or the fault injector would be asked twice for one call. The log line is written
        // when the caller's object goes out of scope.
        if (const auto e = call.start())
            return e;
        if (! checkPlugin (call, r.pluginId))
            return call.refuse ("unknown plug-in id " + std::to_string (r.pluginId));
        if (r.function == nullptr)
            return call.refuse ("null hook function");
        if (! call.host->hooksAllowed())
            return call.refuse ("registration after the module was told to die");
        // Unlike create-panel hooks there is no search for an existing entry, so registering the
        // same function twice calls add twice.
        call.host->hooks().add (r);
        return call.done();
    }

    A_Err registerCommandHook (AEGP_PluginID pluginID, AEGP_HookPriority priority, AEGP_Command command,
                               AEGP_CommandHook fn, AEGP_CommandRefcon refcon)
    {
        SuiteCall call ("AEGP_RegisterCommandHook");
        call.arg ("plugin=" + fmt::num (pluginID)).arg ("priority=" + fmt::num (priority))
            .arg ("command=" + fmt::num (command)).arg ("refcon=" + fmt::ptr (refcon));
        if (priority != AEGP_HP_BeforeAE && priority != AEGP_HP_AfterAE)
        {
            // start() has to run even though the call is already known to be bad, because refuse()
            // goes through the host pointer that start() checks. It also means a wrong thread or
            // an injected fault takes precedence over the priority complaint. This branch returns,
            // so addHook does not start the call again.
            if (const auto e = call.start())
                return e;
            return call.refuse ("hook priority " + std::to_string (priority) + " is neither before nor after the host");
        }
        HookRegistration r;
        r.kind = HookRegistration::Kind::command;
        r.pluginId = pluginID;
        r.priority = priority;
        // Stored as given, without asking menus() whether the number is known, so a hook can be
        // registered for a command the menu model has not issued.
        r.command = command;
        r.function = reinterpret_cast<void*> (fn);
        r.refcon = refcon;
        return addHook (call, r);
    }

    A_Err registerUpdateMenuHook (AEGP_PluginID pluginID, AEGP_UpdateMenuHook fn, AEGP_UpdateMenuRefcon refcon)
    {
        SuiteCall call ("AEGP_RegisterUpdateMenuHook");
        call.arg ("plugin=" + fmt::num (pluginID)).arg ("refcon=" + fmt::ptr (refcon));
        // Priority and command are left at the record's defaults, as this kind of hook has
        // neither. The same holds for the death and idle hooks below.
        HookRegistration r;
        r.kind = HookRegistration::Kind::updateMenu;
        r.pluginId = pluginID;
        r.function = reinterpret_cast<void*> (fn);
        r.refcon = refcon;
        return addHook (call, r);
    }

    // Must be registered while hooksAllowed() still holds: once the module has been told to die,
    // addHook refuses this kind like the others.
    A_Err registerDeathHook (AEGP_PluginID pluginID, AEGP_DeathHook fn, AEGP_DeathRefcon refcon)
    {
        SuiteCall call ("AEGP_RegisterDeathHook");
        call.arg ("plugin=" + fmt::num (pluginID)).arg ("refcon=" + fmt::ptr (refcon));
        HookRegistration r;
        r.kind = HookRegistration::Kind::death;
        r.pluginId = pluginID;
        r.function = reinterpret_cast<void*> (fn);
        r.refcon = refcon;
        return addHook (call, r);
    }

    // Records the hook and returns; the idle function is not called from within the registration.
    A_Err registerIdleHook (AEGP_PluginID pluginID, AEGP_IdleHook fn, AEGP_IdleRefcon refcon)
    {
        SuiteCall call ("AEGP_RegisterIdleHook");
        call.arg ("plugin=" + fmt::num (pluginID)).arg ("refcon=" + fmt::ptr (refcon));
        HookRegistration r;
        r.kind = HookRegistration::Kind::idle;
        r.pluginId = pluginID;
        r.function = reinterpret_cast<void*> (fn);
        r.refcon = refcon;
        return addHook (call, r);
    }

    AEGP_RegisterSuite6 makeRegisterSuite()
    {
        AEGP_RegisterSuite6 s {};
        s.AEGP_RegisterCommandHook = registerCommandHook;
        s.AEGP_RegisterUpdateMenuHook = registerUpdateMenuHook;
        s.AEGP_RegisterDeathHook = registerDeathHook;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_RegisterVersionHook);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_RegisterAboutStringHook);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_RegisterAboutHook);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_RegisterArtisan);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_RegisterIO);
        s.AEGP_RegisterIdleHook = registerIdleHook;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_RegisterTracker);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_RegisterInteractiveArtisan);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_RegisterPresetLocalizationString);
        return s;
    }

    //==============================================================================
    A_Err getUniqueCommand (AEGP_Command* commandP)
    {
        SuiteCall call ("AEGP_GetUniqueCommand");
        if (const auto e = call.start())
            return e;
        // Tested before a number is drawn, so a refused call uses none up.
        if (commandP == nullptr)
            return call.refuse ("null out-parameter");
        *commandP = call.host->menus().newUniqueCommand();
        call.out ("command=" + fmt::num (*commandP));
        return call.done();
    }

    A_Err insertMenuCommand (AEGP_Command command, const A_char* name, AEGP_MenuID menu, A_long afterItem)
    {
        SuiteCall call ("AEGP_InsertMenuCommand");
        call.arg ("command=" + fmt::num (command)).arg ("name=" + fmt::text (name))
            .arg ("menu=" + fmt::num (menu)).arg ("after=" + fmt::num (afterItem));
        if (const auto e = call.start())
            return e;
        if (name == nullptr)
            return call.refuse ("null name");
        // The menu model makes the decision and changes itself; this switch turns each outcome
        // into a log result. Every outcome but inserted counts as misuse by the module, with the
        // offending number in the message: an insert into menu 99 that does not exist is reported
        // as "no menu 99".
        switch (call.host->menus().insert (command, name, menu, afterItem))
        {
            case MenuModel::InsertResult::inserted:       return call.done();
            case MenuModel::InsertResult::unknownMenu:    return call.refuse ("no menu " + std::to_string (menu));
            case MenuModel::InsertResult::unknownCommand: return call.refuse ("command " + std::to_string (command) + " was not made by GetUniqueCommand");
            case MenuModel::InsertResult::alreadyInMenu:  return call.refuse ("command " + std::to_string (command) + " is in that menu already");
            case MenuModel::InsertResult::badPosition:    return call.refuse ("no position " + std::to_string (afterItem) + " in that menu");
        }
        // Reached only if insert returns a value outside the cases above. It ends the call with an
        // error but notes no misuse, since the module is not to blame.
        return call.done (A_Err_GENERIC);
    }

    A_Err removeMenuCommand (AEGP_Command command)
    {
        SuiteCall call ("AEGP_RemoveMenuCommand");
        call.arg ("command=" + fmt::num (command));
        if (const auto e = call.start())
            return e;
        // Lookup and removal are one step, and a false answer is taken to mean the command is in
        // no menu. Removing the same command a second time without inserting it again is therefore
        // expected to be refused.
        if (! call.host->menus().remove (command))
            return call.refuse ("command " + std::to_string (command) + " is in no menu");
        return call.done();
    }

    // One body for two slots. The function name is passed in so that the log, the fault injector
    // and any misuse report name the slot the module really called.
    A_Err setCommandEnabled (const char* function, AEGP_Command command, bool enabled)
    {
        SuiteCall call (function);
        call.arg ("command=" + fmt::num (command));
        if (const auto e = call.start())
            return e;
        // Asks whether the command is known, not whether it sits in a menu, so the state can be
        // set without the menu membership that removeMenuCommand insists on.
        if (! call.host->menus().isKnownCommand (command))
            return call.refuse ("unknown command " + std::to_string (command));
        call.host->menus().setEnabled (command, enabled);
        return call.done();
    }

    A_Err enableCommand (AEGP_Command command)  { return setCommandEnabled ("AEGP_EnableCommand", command, true); }
    A_Err disableCommand (AEGP_Command command) { return setCommandEnabled ("AEGP_DisableCommand", command, false); }

    A_Err checkMarkMenuCommand (AEGP_Command command, A_Boolean check)
    {
        SuiteCall call ("AEGP_CheckMarkMenuCommand");
        call.arg ("command=" + fmt::num (command)).arg ("check=" + fmt::flag (check != 0));
        if (const auto e = call.start())
            return e;
        if (! call.host->menus().isKnownCommand (command))
            return call.refuse ("unknown command " + std::to_string (command));
        // Any nonzero value counts as checked: a check of 2 is logged as check=1 and stored as
        // true.
        call.host->menus().setChecked (command, check != 0);
        return call.done();
    }

    AEGP_CommandSuite1 makeCommandSuite()
    {
        AEGP_CommandSuite1 s {};
        s.AEGP_GetUniqueCommand = getUniqueCommand;
        s.AEGP_InsertMenuCommand = insertMenuCommand;
        s.AEGP_RemoveMenuCommand = removeMenuCommand;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetMenuCommandName);
        s.AEGP_EnableCommand = enableCommand;
        s.AEGP_DisableCommand = disableCommand;
        s.AEGP_CheckMarkMenuCommand = checkMarkMenuCommand;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_DoCommand);
        return s;
    }
}

// The table is built on the first call and lives until the program ends, so the returned address
// stays the same and a module may keep it. Initialisation of a local static is thread-safe, and
// the const pointer keeps callers from replacing slots. The three functions below work the same
// way.
const AEGP_WorkspacePanelSuite1* HostSuites::workspacePanel() { static const auto s = makeWorkspacePanelSuite(); return &s; }
const PF_AdvTimeSuite1* HostSuites::advTime()                 { static const auto s = makeAdvTimeSuite(); return &s; }
const AEGP_RegisterSuite6* HostSuites::registerSuite()        { static const auto s = makeRegisterSuite(); return &s; }
const AEGP_CommandSuite1* HostSuites::command()               { static const auto s = makeCommandSuite(); return &s; }

} // namespace glanceway_host
