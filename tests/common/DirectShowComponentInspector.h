#pragma once

#include "QKDirectShowComponent.h"

/** What the video tests look at inside a QKDirectShowComponent: its native window and whether
    its deferred window update is still to run. */
struct QKDirectShowComponentInspector
{
    static HWND nativeWindow (const QKDirectShowComponent& c)          { return c.getNativeWindowHandle(); }
    static HWND nativeWindow (const juce::Component* c)                { return nativeWindow (*static_cast<const QKDirectShowComponent*> (c)); }
    static bool isUpdatePending (const QKDirectShowComponent& c)       { return c.isNativeWindowUpdatePending(); }
};
