#pragma once

/** The product's name as the user reads it: the caption of the module's native message boxes.
    It lies below every product folder, so the plug-in library's dialogs can show it without
    knowing the product built on them. */
inline constexpr const char* productName = "Glanceway";
