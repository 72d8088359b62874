#pragma once

#include <string>
#include <vector>

#include <aegp/AEGP.h>

namespace glanceway_host
{

/** One hook the module registered with the host, with the refcon the host hands back to it. */
struct HookRegistration
{
    enum class Kind { command, updateMenu, death, idle, createPanel };

    Kind              kind = Kind::idle;
    AEGP_PluginID     pluginId = 0;
    AEGP_HookPriority priority = 0;    // command hooks
    AEGP_Command      command = 0;     // command hooks: 0 means every command
    void*             function = nullptr;
    void*             refcon = nullptr;
    std::string       matchName;       // create-panel hooks
    bool              paintBackground = false;

    /** "command hook (priority 1, every command)", "create-panel hook \"QK ...\"", ... */
    std::string describe() const;
    static const char* kindName (Kind k);
};

/** The hooks registered through "AEGP Register Suite" 6 and the create-panel hooks of the Workspace
    Panel suite, kept in registration order. Owned by the StandInHost, which calls them. */
class HookRegistry
{
public:
    void add (HookRegistration r) { hooks.push_back (std::move (r)); }
    const std::vector<HookRegistration>& all() const { return hooks; }
    std::vector<HookRegistration> ofKind (HookRegistration::Kind k) const;
    std::size_t count (HookRegistration::Kind k) const;

    const HookRegistration* createPanelHook (const std::string& matchName) const;
    bool removeCreatePanelHook (const std::string& matchName);

    /** Drops every hook of a plug-in (a module that failed to start, or one that was unloaded). */
    void removePlugin (AEGP_PluginID id);
    void clear() { hooks.clear(); }

private:
    std::vector<HookRegistration> hooks;
};

} // namespace glanceway_host
