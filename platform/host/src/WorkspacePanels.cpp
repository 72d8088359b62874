/*
 * Keeps the panels by match name and finds them by that name or, while open, by handle. newHandle
 * only makes a handle; storing it in a panel is left to the caller.
 */
#include <host/WorkspacePanels.h>

namespace glanceway_host
{

WorkspacePanels::Panel& WorkspacePanels::ensure (const std::string& matchName)
{
    // Indexing adds a default entry for an unknown name, whereas find returns null.
    auto& p = panels[matchName];
    p.matchName = matchName;
    return p;
}

WorkspacePanels::Panel* WorkspacePanels::find (const std::string& matchName)
{
    auto it = panels.find (matchName);
    return it != panels.end() ? &it->second : nullptr;
}

const WorkspacePanels::Panel* WorkspacePanels::find (const std::string& matchName) const
{
    auto it = panels.find (matchName);
    return it != panels.end() ? &it->second : nullptr;
}

WorkspacePanels::Panel* WorkspacePanels::fromHandle (AEGP_PanelH h)
{
    if (h == nullptr)
        return nullptr;
    for (auto& [name, p] : panels)
        if (p.open && p.handle == h)
            return &p;
    return nullptr;
}

AEGP_PanelH WorkspacePanels::newHandle()
{
    // The handle is the address of a separately allocated byte, so it stays unique and unchanged
    // while handleTags grows, as long as its entry is kept.
    handleTags.push_back (std::make_unique<char> (0));
    return reinterpret_cast<AEGP_PanelH> (handleTags.back().get());
}

std::vector<WorkspacePanels::Panel*> WorkspacePanels::all()
{
    std::vector<Panel*> out;
    for (auto& [name, p] : panels)
        out.push_back (&p);
    return out;
}

} // namespace glanceway_host
