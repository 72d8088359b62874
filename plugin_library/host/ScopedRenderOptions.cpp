/*
 * Swaps the owned render-options handle, storing the new one before disposing of the old and
 * skipping disposal when both are the same.
 */
#include "ScopedRenderOptions.h"
#include "AEHostQueries.h"

void ScopedRenderOptions::reset (AEGP_RenderOptionsH newOptions) noexcept
{
    auto old = options;
    options = newOptions;

    if (old != nullptr && old != newOptions)
    {
        try { disposeRenderOptions (old); }
        catch (...) {}   // includes the suite handler's missing-suite error
    }
}
