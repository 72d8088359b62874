#include "QKDirectShowComponent.h"
#include "QKComPtr.h"
#include "QKDirectShowHelpers.h"

namespace
{
    /** The handle that window classes and windows are registered on: the plug-in module's own,
        or the host program's when none was stored. */
    HINSTANCE getModuleInstance()
    {
       #if JUCE_WINDOWS
        if (auto* handle = juce::Process::getCurrentModuleInstanceHandle())
            return (HINSTANCE) handle;
       #endif
        return GetModuleHandleA (nullptr);
    }

    /** A registered class atom as the class name of the wide calls (MAKEINTATOM gives the narrow
        form unless the whole build is UNICODE). */
    LPCWSTR classNameOf (ATOM atom)
    {
        return (LPCWSTR) MAKEINTATOM (atom);
    }

    juce::ComponentPeer* getTopLevelPeer (juce::Component& c)
    {
        auto* top = c.getTopLevelComponent();
        return top != nullptr ? top->getPeer() : nullptr;
    }
}

//==============================================================================
/** The COM and DirectShow objects of the open movie and the native window: builds and releases
    the graph and drains its events. Made by its component, one per component; it initialises COM
    on the message thread for its lifetime.
*/
class QKDirectShowComponent::DirectShowContext : public juce::AsyncUpdater
{
public:
    class NativeWindowClass;
    class NativeWindow;

    // A thread that is in the multithreaded apartment already refuses the initialisation
    // (RPC_E_CHANGED_MODE) but can still use COM; uninitialising there would take away the
    // initialisation that the host made, so only a successful one is undone.
    explicit DirectShowContext (QKDirectShowComponent& c)
        : owner (c), comInitialised (SUCCEEDED (CoInitialize (nullptr)))
    {
    }

    ~DirectShowContext() override
    {
        release();

        if (comInitialised)
            CoUninitialize();
    }

    bool loadFile (const juce::String& path);
    void release();
    void handleAsyncUpdate() override;
    void graphEventProc();
    bool createNativeWindow();
    void deleteNativeWindow();
    bool isRendererConnected();

    QKDirectShowComponent& owner;
    HWND hwnd = nullptr;
    HDC hdc = nullptr;
    int state = 0;   // 0 none (no graph), 1 running, 2 paused, 3 stopped
    bool hasVideo = false;
    int videoWidth = 0, videoHeight = 0;

    QKComPtr<IGraphBuilder> graphBuilder;
    QKComPtr<IMediaControl> mediaControl;
    QKComPtr<IMediaPosition> mediaPosition;
    QKComPtr<IMediaEventEx> mediaEvent;
    QKComPtr<IBasicAudio> basicAudio;
    QKComPtr<IBaseFilter> rendererFilter;
    std::unique_ptr<QKDirectShowHelpers::VideoRenderer> videoRenderer;

    bool needsViewportUpdate = true;
    bool needsNewNativeWindow = false;
    std::unique_ptr<NativeWindow> nativeWindow;
    const bool comInitialised;   // S_OK or S_FALSE: this context owes the thread one CoUninitialize

    enum { stateNone = 0, stateRunning = 1, statePaused = 2, stateStopped = 3 };

private:
    bool fail()
    {
        release();
        return false;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DirectShowContext)
};

//==============================================================================
/** The process-wide registration of the native windows' class, made on first use and deleted
    with JUCE's other shutdown objects.
*/
class QKDirectShowComponent::DirectShowContext::NativeWindowClass : private juce::DeletedAtShutdown
{
public:
    static NativeWindowClass& getInstance()
    {
        if (instance == nullptr)
            instance = new NativeWindowClass();
        return *instance;
    }

    ~NativeWindowClass() override
    {
        if (atom != 0)
            UnregisterClassW (classNameOf (atom), getModuleInstance());
        instance = nullptr;
    }

    ATOM atom = 0;

private:
    NativeWindowClass()
    {
        const auto name = "JUCE_DIRECTSHOW_" + juce::String (juce::Time::currentTimeMillis() & 0x7fffffff);

        WNDCLASSEXW wc {};
        wc.cbSize = sizeof (wc);
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = getModuleInstance();
        wc.lpszClassName = name.toWideCharPointer();
        atom = RegisterClassExW (&wc);
    }

    static LRESULT CALLBACK windowProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* context = reinterpret_cast<DirectShowContext*> (GetWindowLongPtrW (window, GWLP_USERDATA));
        if (context == nullptr)
            return DefWindowProcW (window, message, wParam, lParam);

        switch (message)
        {
            case WM_ERASEBKGND:
                return 1;

            case WM_DISPLAYCHANGE:
                if (context->hasVideo && context->videoRenderer != nullptr)
                    context->videoRenderer->displayModeChanged();
                break;

            case WM_NCHITTEST:
                return HTTRANSPARENT;   // clicks belong to the JUCE peer beneath

            case graphNotifyMessage:
                context->graphEventProc();
                return 0;

            default:
                break;
        }

        return DefWindowProcW (window, message, wParam, lParam);
    }

    static inline NativeWindowClass* instance = nullptr;

    JUCE_DECLARE_NON_COPYABLE (NativeWindowClass)
};

//==============================================================================
/** One native video window: a hidden, zero-sized child of the peer's window until the component
    places and shows it. Owned by the context.
*/
class QKDirectShowComponent::DirectShowContext::NativeWindow
{
public:
    NativeWindow (HWND parent, DirectShowContext* context)
    {
        auto& windowClass = NativeWindowClass::getInstance();
        if (windowClass.atom == 0)
            return;

        hwnd = CreateWindowExW (0, classNameOf (windowClass.atom), L"", WS_CHILD, 0, 0, 0, 0,
                                parent, nullptr, getModuleInstance(), nullptr);
        if (hwnd != nullptr)
        {
            hdc = GetDC (hwnd);
            SetWindowLongPtrW (hwnd, GWLP_USERDATA, (LONG_PTR) context);
        }
    }

    ~NativeWindow()
    {
        if (hwnd != nullptr)
        {
            SetWindowLongPtrW (hwnd, GWLP_USERDATA, 0);
            DestroyWindow (hwnd);
        }
    }

    HWND hwnd = nullptr;
    HDC hdc = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NativeWindow)
};

//==============================================================================
bool QKDirectShowComponent::DirectShowContext::loadFile (const juce::String& path)
{
    if (! createNativeWindow())
        return false;   // nothing was built

    HRESULT hr = CoCreateInstance (CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graphBuilder.out());
    if (FAILED (hr) || graphBuilder == nullptr)
        return fail();

    if (FAILED (graphBuilder.queryInterface (IID_IMediaControl, mediaControl))
         || FAILED (graphBuilder.queryInterface (IID_IMediaPosition, mediaPosition))
         || FAILED (graphBuilder.queryInterface (IID_IMediaEventEx, mediaEvent))
         || FAILED (graphBuilder.queryInterface (IID_IBasicAudio, basicAudio)))
        return fail();

    videoRenderer = std::make_unique<QKDirectShowHelpers::EVR>();
    if (FAILED (videoRenderer->create (graphBuilder, rendererFilter, hwnd)))
        return fail();

    hr = graphBuilder->RenderFile (path.toWideCharPointer(), nullptr);
    if (FAILED (hr))
    {
        // Lets the graph's threads wind down what the failed build left running.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        return fail();
    }

    if (isRendererConnected())
    {
        hasVideo = true;
        hr = videoRenderer->getVideoSize (videoWidth, videoHeight);
    }
    else
    {
        // A movie without a picture keeps its sound.
        hasVideo = false;
        graphBuilder->RemoveFilter (rendererFilter);
        videoRenderer.reset();
        rendererFilter.release();
    }

    if (FAILED (hr))
        return fail();

    if (FAILED (mediaEvent->SetNotifyWindow ((OAHWND) hwnd, graphNotifyMessage, 0)))
        return fail();

    // A loaded movie starts paused at its beginning, with its first picture shown.
    state = stateStopped;
    mediaControl->Pause();
    state = statePaused;
    return true;
}

void QKDirectShowComponent::DirectShowContext::release()
{
    if (mediaControl != nullptr)
        mediaControl->Stop();
    if (mediaEvent != nullptr)
        mediaEvent->SetNotifyWindow (0, 0, 0);
    if (videoRenderer != nullptr)
        videoRenderer->setVideoWindow (nullptr);

    hasVideo = false;
    videoRenderer.reset();

    rendererFilter.release();
    basicAudio.release();
    mediaEvent.release();
    mediaPosition.release();
    mediaControl.release();
    graphBuilder.release();

    state = stateNone;
    videoWidth = videoHeight = 0;

    if (nativeWindow != nullptr || hwnd != nullptr)
        deleteNativeWindow();
}

bool QKDirectShowComponent::DirectShowContext::isRendererConnected()
{
    if (rendererFilter == nullptr)
        return false;

    QKComPtr<IEnumPins> pins;
    if (FAILED (rendererFilter->EnumPins (pins.resetAndGetPointerAddress())) || pins == nullptr)
        return false;
    pins->Reset();

    for (;;)
    {
        QKComPtr<IPin> pin;
        if (pins->Next (1, pin.resetAndGetPointerAddress(), nullptr) != S_OK || pin == nullptr)
            return false;

        QKComPtr<IPin> connected;
        const HRESULT hr = pin->ConnectedTo (connected.resetAndGetPointerAddress());
        if (hr == VFW_E_NOT_CONNECTED)
            continue;
        if (FAILED (hr))
            return false;

        PIN_DIRECTION direction;
        if (FAILED (pin->QueryDirection (&direction)))
            return false;
        if (direction == PINDIR_INPUT)
            return true;
    }
}

void QKDirectShowComponent::DirectShowContext::graphEventProc()
{
    if (mediaEvent == nullptr)
        return;   // a message the graph posted before it was released

    LONG code = 0;
    LONG_PTR param1 = 0, param2 = 0;
    if (FAILED (mediaEvent->GetEvent (&code, &param1, &param2, 0)))
        return;

    // The graph posts a message for every event it queues, so what is left after this many is
    // read at the next message. A graph that raises events as fast as they are read cannot hold
    // the message thread.
    constexpr int maxEventsPerMessage = 16;

    for (int handled = 1;; ++handled)
    {
        bool closing = false;

        switch (code)
        {
            case EC_COMPLETE:
                // A movie that cannot advance (duration 0: a raw stream, a single frame) would
                // end again at once after a rewind, for ever: it stops as if it did not loop.
                if (owner.looping && owner.getMovieDuration() > 0.0)
                {
                    if (owner.movieLoaded)
                        mediaPosition->put_CurrentPosition (0);   // and the graph keeps running
                }
                else if (owner.movieLoaded)
                {
                    owner.stop();
                }
                break;

            case EC_USERABORT:
            case EC_ERRORABORT:
            case EC_DEVICE_LOST:
            case EC_ERRORABORTEX:
                closing = true;
                break;

            case EC_REPAINT:
                owner.repaint();
                break;

            default:
                break;
        }

        mediaEvent->FreeEventParams (code, param1, param2);

        if (closing)
        {
            owner.closeMovie();
            return;
        }

        if (handled >= maxEventsPerMessage || FAILED (mediaEvent->GetEvent (&code, &param1, &param2, 0)))
            return;
    }
}

void QKDirectShowComponent::DirectShowContext::handleAsyncUpdate()
{
    if (hwnd == nullptr)
    {
        // The window is made again only by the next load or, for a loaded movie whose window
        // could not be re-made, by the next peer change. Requesting the update again here would
        // spin on every turn of the message loop while nothing can change.
        if (! (needsNewNativeWindow && owner.movieLoaded))
            return;
    }

    if (needsNewNativeWindow)
    {
        deleteNativeWindow();
        if (mediaEvent != nullptr)
            mediaEvent->SetNotifyWindow (0, 0, 0);
        if (videoRenderer != nullptr)
            videoRenderer->setVideoWindow (nullptr);

        createNativeWindow();

        if (mediaEvent != nullptr && hwnd != nullptr)
            mediaEvent->SetNotifyWindow ((OAHWND) hwnd, graphNotifyMessage, 0);
        if (videoRenderer != nullptr && hwnd != nullptr)
            videoRenderer->setVideoWindow (hwnd);
        needsNewNativeWindow = false;

        if (hwnd == nullptr)
            return;
    }

    if (needsViewportUpdate)
    {
        if (hasVideo && videoRenderer != nullptr)
            videoRenderer->setVideoPosition (hwnd, videoWidth, videoHeight);
        needsViewportUpdate = false;
    }

    if (hasVideo && videoRenderer != nullptr)
        videoRenderer->repaintVideo (hwnd, hdc);
}

bool QKDirectShowComponent::DirectShowContext::createNativeWindow()
{
    auto* peer = getTopLevelPeer (owner);
    if (peer == nullptr)
        return false;

    nativeWindow.reset();
    nativeWindow = std::make_unique<NativeWindow> ((HWND) peer->getNativeHandle(), this);

    if (nativeWindow->hwnd != nullptr)
    {
        hwnd = nativeWindow->hwnd;
        hdc = GetDC (hwnd);
        owner.updateContextPosition();
        ShowWindow (hwnd, owner.isShowing() ? SW_SHOWNA : SW_HIDE);
        return true;
    }

    hwnd = nullptr;
    nativeWindow.reset();
    return false;
}

void QKDirectShowComponent::DirectShowContext::deleteNativeWindow()
{
    if (hwnd != nullptr)
        ReleaseDC (hwnd, hdc);
    hwnd = nullptr;
    hdc = nullptr;

    if (auto old = std::move (nativeWindow))
        old.reset();   // clears its user data and destroys it
}

//==============================================================================
/** Follows moves, size changes, peer changes and visibility changes of the component and its
    parents, and moves, re-creates, shows or hides the native window. Owned by the component.
*/
class QKDirectShowComponent::DirectShowComponentWatcher : public juce::ComponentMovementWatcher
{
public:
    explicit DirectShowComponentWatcher (QKDirectShowComponent* c)
        : juce::ComponentMovementWatcher (c), owner (c) {}

    void componentMovedOrResized (bool, bool) override
    {
        if (owner->movieLoaded)
            owner->updateContextPosition();
    }

    void componentPeerChanged() override
    {
        if (owner->movieLoaded)
            owner->recreateNativeWindowAsync();
    }

    void componentVisibilityChanged() override
    {
        if (owner->movieLoaded && owner->context->hwnd != nullptr)
            ShowWindow (owner->context->hwnd, owner->isShowing() ? SW_SHOWNA : SW_HIDE);
    }

    using juce::ComponentMovementWatcher::componentVisibilityChanged;

private:
    QKDirectShowComponent* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DirectShowComponentWatcher)
};

//==============================================================================
QKDirectShowComponent::QKDirectShowComponent()
{
    setOpaque (true);
    context = std::make_unique<DirectShowContext> (*this);
    watcher = std::make_unique<DirectShowComponentWatcher> (this);
    repaint();
}

QKDirectShowComponent::~QKDirectShowComponent()
{
    watcher.reset();
    context.reset();
}

bool QKDirectShowComponent::loadMovie (const juce::File& file)
{
    closeMovie();

    const auto path = file.getFullPathName();
    movieLoaded = context->loadFile (path);

    if (movieLoaded)
    {
        moviePath = path;
        if (context->hasVideo && context->videoRenderer != nullptr)
            context->videoRenderer->setVideoPosition (context->hwnd, context->videoWidth, context->videoHeight);
    }

    return movieLoaded;
}

void QKDirectShowComponent::closeMovie()
{
    if (movieLoaded)
        context->release();
    movieLoaded = false;
    moviePath.clear();
}

juce::File QKDirectShowComponent::getCurrentMoviePath() const
{
    return moviePath.isEmpty() ? juce::File() : juce::File (moviePath);
}

void QKDirectShowComponent::play()
{
    if (! movieLoaded)
        return;
    context->mediaControl->Run();
    context->state = DirectShowContext::stateRunning;
}

void QKDirectShowComponent::stop()
{
    if (! movieLoaded)
        return;
    context->mediaControl->Pause();
    context->state = DirectShowContext::statePaused;
}

bool QKDirectShowComponent::isPlaying() const noexcept
{
    return context->state == DirectShowContext::stateRunning;
}

void QKDirectShowComponent::goToStart()
{
    if (movieLoaded)
        context->mediaPosition->put_CurrentPosition (0);
}

void QKDirectShowComponent::setPosition (double seconds)
{
    if (movieLoaded)
        context->mediaPosition->put_CurrentPosition (seconds);
}

double QKDirectShowComponent::getPosition() const
{
    REFTIME position = 0;
    if (! movieLoaded || FAILED (context->mediaPosition->get_CurrentPosition (&position)))
        return 0.0;
    return position;
}

double QKDirectShowComponent::getMovieDuration() const
{
    REFTIME duration = 0;
    if (! movieLoaded || FAILED (context->mediaPosition->get_Duration (&duration)))
        return 0.0;
    return duration;
}

void QKDirectShowComponent::setSpeed (float rate)
{
    if (movieLoaded)
        context->mediaPosition->put_Rate ((double) rate);
}

void QKDirectShowComponent::setMovieVolume (float gain)
{
    if (! movieLoaded)
        return;

    // Linear in decibels: 1/100 dB from -10000 (silence) to 0 (full volume).
    const LONG volume = gain >= 1.0f ? 0
                      : gain <= 0.0f ? -10000
                      : (LONG) juce::roundToInt (gain * 10000.0f - 10000.0f);
    context->basicAudio->put_Volume (volume);
}

float QKDirectShowComponent::getMovieVolume() const
{
    LONG volume = 0;
    if (! movieLoaded || FAILED (context->basicAudio->get_Volume (&volume)))
        return 0.0f;
    return (float) (volume + 10000) / 10000.0f;
}

void QKDirectShowComponent::getMovieNormalSize (int& width, int& height) const
{
    width = context->videoWidth;
    height = context->videoHeight;
}

void QKDirectShowComponent::setBoundsWithCorrectAspectRatio (juce::Rectangle<int> area, juce::RectanglePlacement placement)
{
    const int w = context->videoWidth, h = context->videoHeight;

    if (area.getWidth() <= 0 || area.getHeight() <= 0 || w <= 0 || h <= 0)
        setBounds (area);
    else
        setBounds (placement.appliedTo (juce::Rectangle<int> (0, 0, w, h), area));
}

void QKDirectShowComponent::paint (juce::Graphics& g)
{
    if (movieLoaded)
    {
        // The picture is placed and repainted in step with JUCE's painting.
        context->handleUpdateNowIfNeeded();
        return;
    }

    g.fillAll (juce::Colour (0xff808080));
}

void QKDirectShowComponent::updateContextPosition()
{
    context->needsViewportUpdate = true;
    context->triggerAsyncUpdate();

    if (getWidth() < 1 || getHeight() < 1)
        return;

    auto* peer = getTopLevelPeer (*this);
    if (peer == nullptr || context->hwnd == nullptr)
        return;

    // The peer's area is in its window's units: the component's, times the desktop scale factor.
    // Where the peer itself scales (a DPI-aware JUCE program), its window's pixels are that area
    // times the peer's own factor; inside a host's process that factor is 1.
    const auto area = (peer->getAreaCoveredBy (*this).toDouble() * peer->getPlatformScaleFactor()).toNearestInt();
    SetWindowPos (context->hwnd, nullptr, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                  SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void QKDirectShowComponent::recreateNativeWindowAsync()
{
    context->needsNewNativeWindow = true;
    context->triggerAsyncUpdate();
    repaint();
}

void QKDirectShowComponent::showContext (bool visible)
{
    if (context->hwnd != nullptr)
        ShowWindow (context->hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

HWND QKDirectShowComponent::getNativeWindowHandle() const noexcept
{
    return context->hwnd;
}

bool QKDirectShowComponent::isNativeWindowUpdatePending() const noexcept
{
    return context->isUpdatePending();
}
