#pragma once

#include "AEGPInterface.h"
#include <juce_core/juce_core.h>

/** Owns one host render-options handle for the length of one render and disposes it on every way
    out. Disposal failures are swallowed: by then the render has either succeeded or is already
    reporting a failure of its own. Message thread only.
*/
class ScopedRenderOptions
{
public:
    ScopedRenderOptions() noexcept = default;
    explicit ScopedRenderOptions (AEGP_RenderOptionsH options) noexcept : options (options) {}
    ~ScopedRenderOptions() noexcept { reset(); }

    /** Disposes the held handle (if any) and takes the new one. */
    void reset (AEGP_RenderOptionsH newOptions = nullptr) noexcept;

    AEGP_RenderOptionsH get() const noexcept { return options; }

private:
    AEGP_RenderOptionsH options = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopedRenderOptions)
};
