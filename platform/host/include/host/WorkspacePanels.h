#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <aegp/AEGP.h>

namespace glanceway_host
{

/** The state of the host's workspace panels that modules register: whether each is open, shown
    (its tab visible) and frontmost, its title, its container window, the function table and refcon
    its create-panel hook handed back, and pending visibility toggles that the host carries out on
    its next loop turn. The StandInHost opens and closes panels; this class only keeps the state. */
class WorkspacePanels
{
public:
    struct Panel
    {
        std::string matchName;
        std::string title;               // as last set through AEGP_SetTitle
        bool open = false;               // a container exists and the create-panel hook was called
        bool shown = false;
        bool frontmost = false;
        HWND container = nullptr;
        std::vector<HWND> retiredContainers;   // closed ones, destroyed once a replacement exists
        AEGP_PanelH handle = nullptr;    // of the current opening
        AEGP_PanelFunctions1 functions {};
        AEGP_PanelRefcon refcon = nullptr;
        int timesCreated = 0;
        A_long width = 0, height = 0;
    };

    Panel& ensure (const std::string& matchName);
    Panel* find (const std::string& matchName);
    const Panel* find (const std::string& matchName) const;
    /** The panel whose current opening has this handle; null for unknown or stale handles. */
    Panel* fromHandle (AEGP_PanelH h);
    /** A fresh handle, never handed out before. */
    AEGP_PanelH newHandle();

    std::vector<Panel*> all();

    /** ToggleVisibility requests, carried out in order by the host's loop. */
    std::vector<std::string> pendingToggles;

private:
    std::map<std::string, Panel> panels;
    std::vector<std::unique_ptr<char>> handleTags;
};

} // namespace glanceway_host
