/*
 * Answers questions about the list of registered hooks and removes entries from it, either one
 * panel's create hook by match name or everything that belongs to one plugin. The queries scan the
 * list in order, and removal keeps the order of the hooks that remain.
 */
#include <host/HookRegistry.h>

#include <algorithm>

namespace glanceway_host
{

const char* HookRegistration::kindName (Kind k)
{
    switch (k)
    {
        case Kind::command:     return "command hook";
        case Kind::updateMenu:  return "update-menu hook";
        case Kind::death:       return "death hook";
        case Kind::idle:        return "idle hook";
        case Kind::createPanel: return "create-panel hook";
    }
    // Reached only for a value outside the enumeration.
    return "hook";
}

std::string HookRegistration::describe() const
{
    std::string s = kindName (kind);
    if (kind == Kind::command)
        s += " (priority " + std::to_string (priority) + ", "
             + (command == 0 ? std::string ("every command") : "command " + std::to_string (command)) + ")";
    if (kind == Kind::createPanel)
        s += " \"" + matchName + "\"" + (paintBackground ? " (host paints the background)" : "");
    return s;
}

std::vector<HookRegistration> HookRegistry::ofKind (HookRegistration::Kind k) const
{
    // The result holds copies, so it stays usable even if hooks are removed while a caller walks
    // through it.
    std::vector<HookRegistration> out;
    for (const auto& h : hooks)
        if (h.kind == k)
            out.push_back (h);
    return out;
}

std::size_t HookRegistry::count (HookRegistration::Kind k) const
{
    return (std::size_t) std::count_if (hooks.begin(), hooks.end(), [k] (const HookRegistration& h) { return h.kind == k; });
}

// Returns the first match as a pointer into the list, or null. Do not keep it across a removal,
// which shifts or destroys entries.
const HookRegistration* HookRegistry::createPanelHook (const std::string& matchName) const
{
    for (const auto& h : hooks)
        if (h.kind == HookRegistration::Kind::createPanel && h.matchName == matchName)
            return &h;
    return nullptr;
}

bool HookRegistry::removeCreatePanelHook (const std::string& matchName)
{
    // The size is compared afterwards to tell whether anything matched; duplicates of the name all
    // go at once.
    const auto before = hooks.size();
    hooks.erase (std::remove_if (hooks.begin(), hooks.end(), [&] (const HookRegistration& h)
                 { return h.kind == HookRegistration::Kind::createPanel && h.matchName == matchName; }), hooks.end());
    return hooks.size() != before;
}

void HookRegistry::removePlugin (AEGP_PluginID id)
{
    hooks.erase (std::remove_if (hooks.begin(), hooks.end(), [id] (const HookRegistration& h) { return h.pluginId == id; }),
                 hooks.end());
}

} // namespace glanceway_host
