#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "AEWindows.h"

#include <memory>

/** Plays one movie file through a DirectShow filter graph and shows its picture in a native
    child window that it keeps lying exactly over itself inside the top-level window of the panel.

    It is the JUCE component of the DirectShow video back-end (DirectShowVideoCompImpl derives
    from it). Its DirectShowContext holds the graph and the native window; its watcher follows
    moves, peer changes and visibility changes. Everything runs on the message thread; the
    graph's own threads reach it only through a window message to the native window.
*/
class QKDirectShowComponent : public juce::Component
{
public:
    QKDirectShowComponent();
    ~QKDirectShowComponent() override;

    /** Closes any movie, then builds a graph for the file; a loaded movie waits paused at its
        first picture. */
    bool loadMovie (const juce::File& file);
    void closeMovie();
    bool isMovieOpen() const noexcept                  { return movieLoaded; }
    juce::File getCurrentMoviePath() const;

    /** At the end of the movie, go back to the start and keep running instead of pausing. */
    void setLooping (bool shouldLoop) noexcept         { looping = shouldLoop; }
    bool isLooping() const noexcept                    { return looping; }

    void play();
    /** Pauses the graph (the movie stays at its frame). */
    void stop();
    bool isPlaying() const noexcept;
    void goToStart();
    void setPosition (double seconds);
    double getPosition() const;
    double getMovieDuration() const;
    void setSpeed (float rate);
    /** Linear gain 0..1 onto the graph's volume in 1/100 dB (0 full, -10000 silent). */
    void setMovieVolume (float gain);
    float getMovieVolume() const;
    void getMovieNormalSize (int& width, int& height) const;
    void setBoundsWithCorrectAspectRatio (juce::Rectangle<int> area, juce::RectanglePlacement placement);

    void paint (juce::Graphics&) override;

    /** Places the native window over this component in its top-level window. */
    void updateContextPosition();
    void recreateNativeWindowAsync();
    void showContext (bool visible);

    /** The window message with which the graph announces its events. */
    static constexpr UINT graphNotifyMessage = 0xC3F0;

    class DirectShowContext;
    class DirectShowComponentWatcher;

private:
    // Tests look at the native window and the deferred update through an inspector of their own.
    friend struct QKDirectShowComponentInspector;

    /** The native video window; null when there is none. */
    HWND getNativeWindowHandle() const noexcept;
    /** Whether the deferred window and picture update is still to run. */
    bool isNativeWindowUpdatePending() const noexcept;

    juce::String moviePath;
    bool movieLoaded = false;
    bool looping = false;
    std::unique_ptr<DirectShowContext> context;
    std::unique_ptr<DirectShowComponentWatcher> watcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QKDirectShowComponent)
};
