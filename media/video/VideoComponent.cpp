/*
 * Keeps one replaceable back-end and passes playback requests to it through requireImpl, which
 * throws when none is installed; setDelegate, setImpl and resized also work without one. The
 * delegate is remembered here as well, so a back-end installed later reports to the same receiver.
 * Play, pause and the seeks ask for notification, while loadVideo does not and leaves its caller
 * to act on the result.
 */
#include "VideoComponent.h"
#include "DirectShowVideoCompImpl.h"
#include "PreviewSettings.h"
#include "QKException.h"

VideoComponent::VideoComponent()
{
    setSize (300, 200);   // before any back-end, so this first resize finds none
    setImpl (new DirectShowVideoCompImpl());
}

VideoComponent::~VideoComponent()
{
    // Done here, while this component is still whole, because the back-end's child has to be
    // removed from it.
    setImpl (nullptr);
}

void VideoComponent::setImpl (VideoCompImpl* newImpl)
{
    // Ownership is taken first, so the new back-end is freed even if pausing the old one throws.
    std::unique_ptr<VideoCompImpl> incoming (newImpl);

    if (impl != nullptr)
    {
        impl->rawPause();
        // The child can only be asked for while the old back-end lives, so it is detached before
        // the reset.
        if (auto* c = impl->getComponent())
            removeChildComponent (c);
        impl.reset();
    }

    if (incoming == nullptr)
        return;

    impl = std::move (incoming);
    if (auto* c = impl->getComponent())
        addAndMakeVisible (c);
    impl->setDelegate (delegate);
}

void VideoComponent::setDelegate (VideoPlayerDelegate* newDelegate)
{
    delegate = newDelegate;
    if (impl != nullptr)
        impl->setDelegate (newDelegate);
}

VideoCompImpl& VideoComponent::requireImpl()
{
    if (impl == nullptr)
        throw QKException (5, "VideoCompImpl not set");
    return *impl;
}

void VideoComponent::applyLoopSetting()       { requireImpl().setLooping (PreviewSettings::loopPlayback); }
void VideoComponent::setVolume (float gain)   { requireImpl().setVolume (gain); }
bool VideoComponent::isPlaying()              { return requireImpl().isPlaying(); }

void VideoComponent::setVideoBounds (juce::Rectangle<int> area, juce::RectanglePlacement placement)
{
    requireImpl().setVideoBounds (area, placement);
}

void VideoComponent::play()                   { requireImpl().play (true); }
void VideoComponent::pause()                  { requireImpl().pause (true); }
double VideoComponent::getCurrentTime()       { return requireImpl().getCurrentTime(); }

void VideoComponent::previousFrame()
{
    auto& i = requireImpl();
    const auto n = i.getCurrentFrame();
    // At frame 0 nothing is sought and no position is reported.
    if (n > 0)
        i.setFrame (n - 1, true);
}

void VideoComponent::nextFrame()
{
    auto& i = requireImpl();
    i.setFrame (i.getCurrentFrame() + 1, true);   // no upper bound: the graph decides past the end
}

void VideoComponent::goToFirstFrame()         { requireImpl().setFrame (0, true); }
void VideoComponent::setPosition (double s)   { requireImpl().setPosition (s, true); }
// Goes straight to the raw call, so the position is not moved onto a frame as pause would do.
void VideoComponent::stopPlayback()           { requireImpl().rawPause(); }

bool VideoComponent::loadVideo (const juce::File& file, double framesPerSecond)
{
    return requireImpl().load (file, framesPerSecond, false);
}

void VideoComponent::resized()
{
    if (impl != nullptr)
        if (auto* c = impl->getComponent())
            c->setBounds (0, 0, getWidth(), getHeight());
}

void VideoComponent::paint (juce::Graphics&) {}
