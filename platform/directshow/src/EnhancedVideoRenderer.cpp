/*
 * Draws the decoded frames of a connected movie into an X11 window and exposes this as the
 * DirectShow video renderer. The graph hands a media source and a clock to the renderer, which
 * passes them to a Presenter; the application reaches the same Presenter through the display
 * control that GetService returns. Setters change state under the Presenter's lock and wake its
 * thread through an eventfd. That thread copies the state, follows the clock, decodes, scales and
 * paints over its own X connection, then records the result in a process-wide map. The Presenter
 * is shared, so it lasts as long as either COM object.
 */
#include "EnhancedVideoRenderer.h"
#include "StandInFilter.h"

extern "C"
{
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace dsi
{
    namespace
    {
        //==============================================================================
        // What each window was last shown, for the tests.
        std::mutex presentationsLock;
        // Callers must hold presentationsLock for as long as they use the returned reference.
        std::map<HWND, DirectShowStandIn::Presentation>& presentations()
        {
            // Allocated once and not deleted, so a drawing thread still running while the process
            // exits does not meet a destroyed map.
            static auto* p = new std::map<HWND, DirectShowStandIn::Presentation>();
            return *p;
        }

        // Shared by all renderers and raised once for each return from waitForWork, so a count
        // that stands still shows that their threads are asleep.
        std::atomic<int> wakeCount { 0 };

        //==============================================================================
        // X errors on the renderers' own connections (a window destroyed while its picture is
        // drawn) are expected and ignored; errors of other connections go to the handler that
        // was installed before.
        std::mutex ownDisplaysLock;
        std::set<Display*> ownDisplays;
        XErrorHandler previousHandler = nullptr;
        // Xlib calls the error handler on the thread that reads the error, which for these
        // connections is the drawing thread. One flag per thread thus keeps renderers from seeing
        // each other's errors.
        thread_local bool xErrorSeen = false;

        int onXError (Display* display, XErrorEvent* event)
        {
            bool ours;
            {
                // The lock covers just the lookup and is released before previousHandler runs, so
                // foreign code is not called while it is held.
                std::lock_guard<std::mutex> g (ownDisplaysLock);
                ours = ownDisplays.count (display) != 0;
            }
            if (ours)
            {
                xErrorSeen = true;
                return 0;
            }
            return previousHandler != nullptr ? previousHandler (display, event) : 0;
        }

        Display* openOwnDisplay()
        {
            Display* d = XOpenDisplay (nullptr);
            if (d == nullptr)
                return nullptr;

            std::lock_guard<std::mutex> g (ownDisplaysLock);
            static bool installed = false;
            if (! installed)
            {
                // Installed once per process. A second XSetErrorHandler would return onXError
                // itself as the previous handler, and an error on a foreign connection would then
                // recurse without end.
                previousHandler = XSetErrorHandler (onXError);
                installed = true;
            }
            ownDisplays.insert (d);
            return d;
        }

        void closeOwnDisplay (Display* d)
        {
            if (d == nullptr)
                return;
            // Closed before the erase because XCloseDisplay still collects outstanding errors,
            // which onXError must recognise as ours. The lock is taken afterwards, since the
            // handler needs the same non-recursive mutex.
            XCloseDisplay (d);
            std::lock_guard<std::mutex> g (ownDisplaysLock);
            ownDisplays.erase (d);
        }

        bool sameRect (const RECT& a, const RECT& b)
        {
            return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
        }

        //==============================================================================
        /** The renderer's drawing side: window, rectangles and the connected stream, drawn on a
            thread of its own. The thread sleeps until there is work: a change made through the
            renderer, a change of the graph's clock, the next frame of a running movie, or an X
            event of the window (an exposure brings a lost picture back). */
        class Presenter
        {
        public:
            // The eventfd is non-blocking so that neither the writer nor the reader can hang on
            // it. If it cannot be created, wakeFd is -1 and waitForWork falls back to short
            // timeouts.
            Presenter() : wakeFd (eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK)), thread ([this] { run(); }) {}

            ~Presenter()
            {
                // The listener goes first, because it captures this object and the clock may
                // outlive it. After that quit is set, the thread is woken to see it and joined,
                // and the descriptor it polls is closed last.
                disconnect();
                {
                    std::lock_guard<std::mutex> g (lock);
                    quit = true;
                }
                signal();
                thread.join();
                if (wakeFd >= 0)
                    close (wakeFd);
            }

            void setWindow (HWND w)                { update ([&] { window = w; }); }
            HWND getWindow()                       { std::lock_guard<std::mutex> g (lock); return window; }
            void setSource (const MFVideoNormalizedRect& r) { update ([&] { sourceRect = r; }); }
            void setDestination (const RECT& r)    { update ([&] { destination = r; }); }
            void setAspectMode (DWORD m)           { update ([&] { aspectMode = m; }); }
            void setBorder (DWORD c)               { update ([&] { border = c; }); }
            // The empty change still marks the state dirty, which is enough to force a redraw of
            // the current frame.
            void repaint()                         { update ([] {}); }

            void connect (std::shared_ptr<MediaSource> s, std::shared_ptr<GraphClock> c)
            {
                disconnect();
                // Registered before the clock is stored; a call that arrives in between does no
                // harm, as signal merely writes to the eventfd and the thread finds the old state.
                const int listener = c != nullptr ? c->addListener ([this] { signal(); }) : 0;
                update ([&] { source = std::move (s); clock = std::move (c); clockListener = listener; });
            }

            void disconnect()
            {
                std::shared_ptr<MediaSource> s;
                std::shared_ptr<GraphClock> c;
                int listener = 0;
                // The members are swapped out under the lock, while removing the listener and
                // dropping the references happen after it is released. Clock code and the
                // destructors of source and clock therefore do not run under this lock. Calling
                // this with nothing connected just causes one extra wake.
                update ([&] { std::swap (s, source); std::swap (c, clock); std::swap (listener, clockListener); });
                if (c != nullptr)
                    c->removeListener (listener);
            }

            MFVideoNormalizedRect getSource()   { std::lock_guard<std::mutex> g (lock); return sourceRect; }
            RECT getDestination()               { std::lock_guard<std::mutex> g (lock); return destination; }
            DWORD getAspectMode()               { std::lock_guard<std::mutex> g (lock); return aspectMode; }
            DWORD getBorder()                   { std::lock_guard<std::mutex> g (lock); return border; }

            bool nativeSize (SIZE& size, SIZE& aspect)
            {
                std::lock_guard<std::mutex> g (lock);
                if (source == nullptr || ! source->hasVideo)
                    return false;
                size = { source->width, source->height };
                // The aspect size keeps the height and stretches the width by the pixel shape: 720
                // x 576 with a pixel aspect of 16/15 gives 768 x 576.
                const auto w = (LONG) std::lround (source->width * source->pixelAspect);
                aspect = { w, source->height };
                return true;
            }

        private:
            template <typename Change>
            void update (Change&& change)
            {
                {
                    std::lock_guard<std::mutex> g (lock);
                    change();
                    dirty = true;
                }
                // Sent after the lock is released, so the woken thread does not run straight into
                // a held mutex.
                signal();
            }

            /** Wakes the drawing thread; takes no lock, so the clock may call it under its own. */
            void signal()
            {
                // An eventfd adds up what is written, so several signals before the thread wakes
                // become a single pass. A write can fail when the counter is full, but the
                // descriptor is readable then and the wake is not lost.
                const std::uint64_t one = 1;
                [[maybe_unused]] auto written = write (wakeFd, &one, sizeof (one));
            }

            void waitForWork (Display*, int timeoutMs);
            void run();
            bool draw (Display*, HWND, const RECT& dest, DWORD mode, DWORD borderColour, MediaSource&, AVFrame*);

            // Guards the fields from quit down to clockListener. The scaler and the pixel buffer
            // below them are used by the drawing thread alone and need no lock.
            std::mutex lock;
            bool quit = false, dirty = false;
            HWND window = nullptr;
            MFVideoNormalizedRect sourceRect { 0.0f, 0.0f, 1.0f, 1.0f };
            // Empty until SetVideoPosition supplies a rectangle; draw refuses an empty
            // destination, so nothing appears before that.
            RECT destination {};
            DWORD aspectMode = MFVideoARMode_PreservePicture;
            DWORD border = 0;
            std::shared_ptr<MediaSource> source;
            std::shared_ptr<GraphClock> clock;
            int clockListener = 0;

            SwsContext* scaler = nullptr;
            std::vector<uint8_t> pixels;
            const int wakeFd;
            // Must stay the last member: members are initialised in order of declaration, and run
            // uses the others as soon as the thread starts.
            std::thread thread;
        };

        /** Milliseconds until the frame after the current one falls due; -1 when none will (paused,
            stopped, or no later frame within the movie). */
        int untilNextFrame (const GraphClock::Snapshot& snap, double duration, double nextFrameTime)
        {
            // Written as a negated comparison so that a rate that is not a number is turned away
            // along with zero and negative ones, before the division below.
            if (snap.state != GraphClock::State::running || nextFrameTime < 0.0 || snap.position >= duration
                 || ! (snap.rate > 0.0))
                return -1;
            // Rounded up so that the thread does not wake just before the frame is due and find
            // nothing to show. At position 2.0 with the next frame at 2.5 and rate 2.0 the wait is
            // 250 ms.
            const double ms = std::ceil ((nextFrameTime - snap.position) / snap.rate * 1000.0);
            // An overdue frame gives 1 ms and not a negative number, which poll would take as an
            // endless wait. The upper bound of a minute keeps the conversion to int in range; an
            // early wake simply computes the wait again.
            return (int) std::clamp (ms, 1.0, 60000.0);
        }

        void Presenter::waitForWork (Display* display, int timeoutMs)
        {
            // Events that Xlib has already read (while drawing) no longer show on the socket.
            if (display != nullptr && XEventsQueued (display, QueuedAfterFlush) > 0)
                timeoutMs = 0;
            if (wakeFd < 0)   // nothing to be woken by: look now and then
                timeoutMs = timeoutMs < 0 ? 10 : std::min (timeoutMs, 10);

            // poll ignores entries with a negative descriptor, so a missing eventfd or display
            // needs no separate case.
            pollfd fds[2] = { { wakeFd, POLLIN, 0 }, { display != nullptr ? ConnectionNumber (display) : -1, POLLIN, 0 } };
            while (poll (fds, 2, timeoutMs) < 0 && errno == EINTR) {}

            // Reading resets the counter to zero; left unread, it would make the next poll return
            // at once and the loop spin. After a timeout there is nothing to read and the
            // non-blocking call just fails.
            std::uint64_t signals = 0;
            [[maybe_unused]] auto taken = read (wakeFd, &signals, sizeof (signals));
            ++wakeCount;
        }

        void Presenter::run()
        {
            Display* display = nullptr;
            HWND watched = nullptr;
            RECT drawnDestination {};
            std::uint64_t lastSeek = ~(std::uint64_t) 0;
            std::shared_ptr<MediaSource> lastSource;
            double lastFrame = -1.0;
            int timeoutMs = -1;

            for (;;)
            {
                waitForWork (display, timeoutMs);
                // Back to an endless wait, so that the early continues below sleep until the next
                // signal or X event and do not reuse the deadline of an earlier frame.
                timeoutMs = -1;

                // State is copied under the lock and used after the unlock, so a setter does not
                // have to wait for decoding or drawing. The shared pointers keep source and clock
                // alive for this pass even if disconnect runs meanwhile.
                std::unique_lock<std::mutex> l (lock);
                if (quit)
                    break;

                bool force = dirty;
                dirty = false;
                const HWND w = window;
                const RECT dest = destination;
                const DWORD mode = aspectMode;
                const DWORD borderColour = border;
                auto s = source;
                auto c = clock;
                l.unlock();

                // Opened on the first window and kept across window changes. If opening fails,
                // display stays null and the next wake tries again.
                if (w != nullptr && display == nullptr)
                    display = openOwnDisplay();

                if (display != nullptr && w != watched)
                {
                    if (w != nullptr)
                    {
                        // Our connection hears the window's exposures, so a picture lost by
                        // unmapping or covering comes back without the owner asking.
                        xErrorSeen = false;
                        // X keeps event masks per client, so this selection leaves the one made by
                        // the window's owner as it is.
                        XSelectInput (display, (Window) (uintptr_t) w, ExposureMask | StructureNotifyMask);
                        XSync (display, False);
                    }
                    watched = w;
                    force = true;
                }

                if (display != nullptr)
                {
                    // Drains the queue completely, so a burst of exposures leads to one redraw,
                    // and events left in it do not cut the next wait to zero.
                    while (XPending (display) > 0)
                    {
                        XEvent e;
                        XNextEvent (display, &e);
                        if (e.type == Expose || e.type == MapNotify || e.type == ConfigureNotify)
                            force = true;
                    }
                }

                if (s == nullptr || c == nullptr || ! s->hasVideo)
                {
                    // Lets go of the old source, and makes a later connection of the same one
                    // count as new, so that it is positioned again.
                    lastSource.reset();
                    continue;
                }

                const auto snap = c->snapshot();
                // Held to the end of the pass, drawing included, because the frame pointer fetched
                // below belongs to the source and another decoder call could replace its contents.
                std::lock_guard<std::mutex> decoding (s->decoderLock);

                // The seek count is compared and not the position, so two seeks to the same point
                // are still noticed. A new source is positioned even if the clock has not been
                // moved.
                if (s != lastSource || snap.seekCount != lastSeek)
                {
                    s->seek (snap.seekPoint);
                    lastSeek = snap.seekCount;
                    lastSource = s;
                    force = true;
                }
                if (s->advance (snap.position))
                    force = true;

                // Computed before the checks for frame and window, so a running movie without a
                // window keeps advancing and shows the right picture once a window is set.
                timeoutMs = untilNextFrame (snap, c->getDuration(), s->nextFrameTime());

                AVFrame* frame = s->currentFrame();
                const double frameTime = s->currentFrameTime();
                if (frame == nullptr || w == nullptr || display == nullptr)
                    continue;

                // Without a forced redraw, a wake that finds the same frame and the same rectangle
                // costs no drawing. Frame time and rectangle are remembered after a successful
                // draw alone, so a new frame that could not be drawn still counts as new at the
                // next wake.
                if (force || frameTime != lastFrame || ! sameRect (dest, drawnDestination))
                {
                    if (draw (display, w, dest, mode, borderColour, *s, frame))
                    {
                        lastFrame = frameTime;
                        drawnDestination = dest;
                    }
                }
            }

            // Freed here by the thread that used them; both calls accept null, for a renderer that
            // did not get as far as drawing.
            sws_freeContext (scaler);
            closeOwnDisplay (display);
        }

        bool Presenter::draw (Display* display, HWND w, const RECT& dest, DWORD mode, DWORD borderColour,
                              MediaSource& s, AVFrame* frame)
        {
            const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
            if (dw <= 0 || dh <= 0)
                return false;

            const auto xw = (Window) (uintptr_t) w;
            xErrorSeen = false;
            XWindowAttributes attributes {};
            // The window belongs to the application and may vanish at any moment. This call waits
            // for the server's reply, so a window already gone is detected before any scaling work
            // is spent on it.
            if (XGetWindowAttributes (display, xw, &attributes) == 0 || xErrorSeen)
                return false;
            // The scaler below produces four bytes per pixel in B, G, R order, which is put into
            // the window unconverted; visuals of other depths or with palettes could not take it.
            if ((attributes.depth != 24 && attributes.depth != 32) || attributes.visual == nullptr
                 || attributes.visual->c_class != TrueColor)
                return false;

            // The picture keeps its shape inside the destination (letterbox or pillarbox).
            int px = dest.left, py = dest.top, pw = dw, ph = dh;
            // Without this bit the starting values stand and the picture is stretched over the
            // whole destination.
            if ((mode & MFVideoARMode_PreservePicture) != 0)
            {
                const double pictureAspect = (s.width * s.pixelAspect) / s.height;
                if ((double) dw / dh > pictureAspect)
                {
                    // A destination wider than the picture gets bars left and right. For a 16:9
                    // picture in 1000 x 450, pw becomes 800 and px moves 100 to the right. The
                    // minimum of 1 keeps the scaler from being asked for an empty image.
                    pw = std::max (1, (int) std::lround (dh * pictureAspect));
                    px = dest.left + (dw - pw) / 2;
                }
                else
                {
                    // A narrower destination gets bars above and below: the same picture in 800 x
                    // 600 becomes 800 x 450, 75 pixels down.
                    ph = std::max (1, (int) std::lround (dw / pictureAspect));
                    py = dest.top + (dh - ph) / 2;
                }
            }

            // Reuses the context while sizes and format stay the same; otherwise it frees the old
            // one and builds another. The result must be stored even when it is null, as the old
            // pointer may be gone.
            scaler = sws_getCachedContext (scaler, frame->width, frame->height, (AVPixelFormat) frame->format,
                                           pw, ph, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (scaler == nullptr)
                return false;

            // The vector keeps its allocation from frame to frame. The factors are widened first
            // so that the product is not computed in int.
            pixels.resize ((size_t) pw * (size_t) ph * 4);
            uint8_t* planes[4] = { pixels.data(), nullptr, nullptr, nullptr };
            int strides[4] = { pw * 4, 0, 0, 0 };
            sws_scale (scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);

            GC gc = XCreateGC (display, xw, 0, nullptr);
            // Wraps the pixel buffer without copying it, so the row length must be the pw * 4 that
            // the scaler wrote.
            XImage* image = XCreateImage (display, attributes.visual, (unsigned) attributes.depth, ZPixmap, 0,
                                          reinterpret_cast<char*> (pixels.data()), (unsigned) pw, (unsigned) ph, 32, pw * 4);
            if (image != nullptr)
            {
                XPutImage (display, xw, gc, image, 0, 0, px, py, (unsigned) pw, (unsigned) ph);
                // XDestroyImage also frees the data it points to, which would release memory owned
                // by the vector.
                image->data = nullptr;   // the pixels are ours
                XDestroyImage (image);
            }

            // Border colour is COLORREF (0x00BBGGRR); the X visual wants 0xRRGGBB.
            const unsigned long xBorder = ((borderColour & 0xFF) << 16) | (borderColour & 0xFF00) | ((borderColour >> 16) & 0xFF);
            // A COLORREF of 0x000000FF, pure red, has become 0xFF0000 by now.
            XSetForeground (display, gc, xBorder);
            // Just the strips outside the picture are filled, so the picture is not painted over
            // and does not flicker. In 800 x 600 with a picture height of 450 they are rows 0 to
            // 75 and 525 to 600; without bars none of the four conditions holds.
            if (py > dest.top)         XFillRectangle (display, xw, gc, dest.left, dest.top, (unsigned) dw, (unsigned) (py - dest.top));
            if (py + ph < dest.bottom) XFillRectangle (display, xw, gc, dest.left, py + ph, (unsigned) dw, (unsigned) (dest.bottom - py - ph));
            if (px > dest.left)        XFillRectangle (display, xw, gc, dest.left, py, (unsigned) (px - dest.left), (unsigned) ph);
            if (px + pw < dest.right)  XFillRectangle (display, xw, gc, px + pw, py, (unsigned) (dest.right - px - pw), (unsigned) ph);
            XFreeGC (display, gc);
            // Waits until the server has handled every request, so errors from the drawing above
            // have set xErrorSeen before it is tested.
            XSync (display, False);

            if (image == nullptr || xErrorSeen)
                return false;

            std::lock_guard<std::mutex> g (presentationsLock);
            auto& p = presentations()[w];
            p.drawn = true;
            p.frameTime = s.currentFrameTime();
            ++p.drawCount;
            p.pictureRect = { px, py, px + pw, py + ph };
            // Row ph / 2, column pw / 2, four bytes each: for 800 x 450 that is (225 * 800 + 400)
            // * 4 = 721600. The scaled buffer is read, not the window, so anything covering the
            // window has no influence.
            const uint8_t* centre = pixels.data() + ((size_t) (ph / 2) * (size_t) pw + (size_t) (pw / 2)) * 4;
            p.centrePixel = ((uint32_t) centre[2] << 16) | ((uint32_t) centre[1] << 8) | centre[0];
            return true;
        }

        //==============================================================================
        class EnhancedVideoRenderer;

        /** IMFVideoDisplayControl, handed out by the renderer's GetService; keeps the renderer alive. */
        class VideoDisplayControl final : public IMFVideoDisplayControl
        {
        public:
            VideoDisplayControl (IBaseFilter& filter, std::shared_ptr<Presenter> p)
                : filter (filter), presenter (std::move (p))
            {
                // Balanced by the Release in the destructor. The application may drop its renderer
                // pointer and go on using the control.
                filter.AddRef();
            }
            ~VideoDisplayControl()   { filter.Release(); }

            HRESULT STDMETHODCALLTYPE QueryInterface (REFIID riid, void** ppv) override
            {
                // The output is nulled before anything can fail, so a caller that ignores the
                // result finds null and not a stale pointer.
                if (ppv == nullptr)
                    return E_POINTER;
                *ppv = nullptr;
                if (auto hr = enterQueryInterface (riid); FAILED (hr))
                    return hr;
                // The control has an identity of its own: asking it for the renderer's interfaces
                // fails, so there is no way back to the filter from here.
                if (riid == IID_IUnknown || riid == IID_IMFVideoDisplayControl)
                    return answer<IMFVideoDisplayControl> (this, ppv);
                return E_NOINTERFACE;
            }
            DSI_IMPLEMENT_REFCOUNT

            HRESULT STDMETHODCALLTYPE GetNativeVideoSize (SIZE* video, SIZE* aspect) override
            {
                if (video == nullptr && aspect == nullptr)
                    return E_POINTER;
                if (auto hr = enterCall ("IMFVideoDisplayControl::GetNativeVideoSize"); FAILED (hr))
                    return hr;
                SIZE v {}, a {};
                presenter->nativeSize (v, a);   // nothing connected yet: 0 x 0
                if (video != nullptr)  *video = v;
                if (aspect != nullptr) *aspect = a;
                return S_OK;
            }

            HRESULT STDMETHODCALLTYPE GetIdealVideoSize (SIZE* minimum, SIZE* maximum) override
            {
                if (auto hr = enterCall ("IMFVideoDisplayControl::GetIdealVideoSize"); FAILED (hr))
                    return hr;
                SIZE v {}, a {};
                presenter->nativeSize (v, a);
                // The smallest size is a fixed 1 x 1 and the largest is the picture's own size, or
                // 0 x 0 with nothing connected. Here both pointers may be null.
                if (minimum != nullptr) *minimum = { 1, 1 };
                if (maximum != nullptr) *maximum = v;
                return S_OK;
            }

            HRESULT STDMETHODCALLTYPE SetVideoPosition (const MFVideoNormalizedRect* source, const LPRECT dest) override
            {
                if (auto hr = enterCall ("IMFVideoDisplayControl::SetVideoPosition"); FAILED (hr))
                    return hr;
                if (source == nullptr && dest == nullptr)
                    return E_POINTER;
                if (source != nullptr)
                {
                    // The source must be a non-empty part of the unit square, so 0, 0, 1, 1
                    // selects the full picture.
                    if (source->left < 0.0f || source->top < 0.0f || source->right > 1.0f || source->bottom > 1.0f
                         || source->left >= source->right || source->top >= source->bottom)
                        return E_INVALIDARG;
                    presenter->setSource (*source);
                }
                if (dest != nullptr)
                {
                    // Reversed edges are refused, but an empty rectangle is accepted; it makes
                    // draw return without painting.
                    if (dest->right < dest->left || dest->bottom < dest->top)
                        return E_INVALIDARG;
                    presenter->setDestination (*dest);
                }
                return S_OK;
            }

            HRESULT STDMETHODCALLTYPE GetVideoPosition (MFVideoNormalizedRect* source, LPRECT dest) override
            {
                // Both pointers are required here, whereas SetVideoPosition accepts one of them as
                // null.
                if (source == nullptr || dest == nullptr)
                    return E_POINTER;
                *source = presenter->getSource();
                *dest = presenter->getDestination();
                return S_OK;
            }

            HRESULT STDMETHODCALLTYPE SetAspectRatioMode (DWORD mode) override
            {
                if (auto hr = enterCall ("IMFVideoDisplayControl::SetAspectRatioMode"); FAILED (hr))
                    return hr;
                // Rejects bits outside the known modes, such as 0x8; combinations of the known
                // ones pass.
                if ((mode & ~(DWORD) MFVideoARMode_Mask) != 0)
                    return E_INVALIDARG;
                presenter->setAspectMode (mode);
                return S_OK;
            }

            HRESULT STDMETHODCALLTYPE GetAspectRatioMode (DWORD* mode) override
            {
                if (mode == nullptr)
                    return E_POINTER;
                *mode = presenter->getAspectMode();
                return S_OK;
            }

            HRESULT STDMETHODCALLTYPE SetVideoWindow (HWND w) override
            {
                if (auto hr = enterCall ("IMFVideoDisplayControl::SetVideoWindow"); FAILED (hr))
                    return hr;
                // Null is valid and detaches the renderer from its window; anything else must be
                // an existing window at the time of the call.
                if (w != nullptr && ! IsWindow (w))
                    return E_INVALIDARG;
                presenter->setWindow (w);
                return S_OK;
            }

            HRESULT STDMETHODCALLTYPE GetVideoWindow (HWND* w) override
            {
                if (w == nullptr)
                    return E_POINTER;
                *w = presenter->getWindow();
                return S_OK;
            }

            HRESULT STDMETHODCALLTYPE RepaintVideo() override
            {
                if (auto hr = enterCall ("IMFVideoDisplayControl::RepaintVideo"); FAILED (hr))
                    return hr;
                presenter->repaint();
                return S_OK;
            }

            HRESULT STDMETHODCALLTYPE SetBorderColor (DWORD colour) override
            {
                // The unused top byte is dropped, so 0xFF112233 is stored, and later returned by
                // GetBorderColor, as 0x00112233.
                presenter->setBorder (colour & 0x00FFFFFF);
                return S_OK;
            }

            HRESULT STDMETHODCALLTYPE GetBorderColor (DWORD* colour) override
            {
                if (colour == nullptr)
                    return E_POINTER;
                *colour = presenter->getBorder();
                return S_OK;
            }

        private:
            IBaseFilter& filter;
            // Shared and not borrowed from the filter, because the Release in the destructor body
            // may destroy the filter while this member still exists.
            std::shared_ptr<Presenter> presenter;
            RefCount refs;
            LiveObject live;
        };

        //==============================================================================
        class EnhancedVideoRenderer final : public StandInFilter,
                                            public IMFGetService,
                                            public IStandInVideoSink
        {
        public:
            EnhancedVideoRenderer() : StandInFilter (CLSID_EnhancedVideoRenderer), pin (*this, PINDIR_INPUT, L"EVR Input0"), presenter (std::make_shared<Presenter>()) {}

            ~EnhancedVideoRenderer()
            {
                pin.breakConnection();
                // Done explicitly because a display control that is just being destroyed may still
                // share the presenter, whose own destructor would then disconnect later than this.
                presenter->disconnect();
            }

            HRESULT STDMETHODCALLTYPE QueryInterface (REFIID riid, void** ppv) override
            {
                if (ppv == nullptr)
                    return E_POINTER;
                *ppv = nullptr;
                if (riid == IID_IStandInVideoSink)   // the graph's own question: not a call of the product
                    return answer<IStandInVideoSink> (this, ppv);
                if (auto hr = enterQueryInterface (riid); FAILED (hr))
                    return hr;
                // The interface named in answer matters: each base class has its own method table
                // within the object, and a pointer to the wrong one would call the wrong methods.
                if (isFilterInterface (riid))
                    return answer<IBaseFilter> (this, ppv);
                if (riid == IID_IMFGetService)
                    return answer<IMFGetService> (this, ppv);
                return E_NOINTERFACE;
            }
            DSI_IMPLEMENT_REFCOUNT

            // IBaseFilter
            HRESULT STDMETHODCALLTYPE EnumPins (IEnumPins** out) override
            {
                if (out == nullptr)
                    return E_POINTER;
                *out = nullptr;
                if (auto hr = enterCall ("IBaseFilter::EnumPins"); FAILED (hr))
                    return hr;
                *out = new PinEnumerator ({ &pin });
                return S_OK;
            }

            HRESULT STDMETHODCALLTYPE FindPin (LPCWSTR id, IPin** out) override
            {
                if (id == nullptr || out == nullptr)
                    return E_POINTER;
                *out = nullptr;
                // The pin's name serves as its id, and the match is exact.
                if (pin.getName() != id)
                    return VFW_E_NOT_FOUND;
                pin.AddRef();
                *out = &pin;
                return S_OK;
            }

            // IMFGetService
            HRESULT STDMETHODCALLTYPE GetService (REFGUID service, REFIID riid, LPVOID* ppv) override
            {
                if (ppv == nullptr)
                    return E_POINTER;
                *ppv = nullptr;
                if (auto hr = enterCall ("IMFGetService::GetService"); FAILED (hr))
                    return hr;
                if (service != MR_VIDEO_RENDER_SERVICE)
                    return MF_E_UNSUPPORTED_SERVICE;
                // Each successful call creates a new control over the same presenter, so a window
                // or rectangle set through one is seen by all others of this renderer.
                if (riid != IID_IMFVideoDisplayControl && riid != IID_IUnknown)
                    return E_NOINTERFACE;
                *ppv = static_cast<IMFVideoDisplayControl*> (new VideoDisplayControl (*this, presenter));
                return S_OK;
            }

            // IStandInVideoSink
            StandInPin& inputPin() override   { return pin; }

            void connectStream (std::shared_ptr<MediaSource> source, std::shared_ptr<GraphClock> clock) override
            {
                // Replaces whatever was connected before, since Presenter::connect disconnects
                // first.
                presenter->connect (std::move (source), std::move (clock));
            }

            void disconnectStream() override
            {
                presenter->disconnect();
            }

        private:
            StandInPin pin;
            std::shared_ptr<Presenter> presenter;
            RefCount refs;
            LiveObject live;
        };
    }

    HRESULT createEnhancedVideoRenderer (REFIID riid, void** ppv)
    {
        // The creating reference is held across the query and then released. On success the
        // caller's reference keeps the renderer alive; on failure the Release destroys it, so
        // nothing leaks.
        auto* r = new EnhancedVideoRenderer();
        const HRESULT hr = r->QueryInterface (riid, ppv);
        r->Release();
        return hr;
    }

    int rendererWakeCount()   { return wakeCount.load(); }

    DirectShowStandIn::Presentation presentationOf (HWND window)
    {
        std::lock_guard<std::mutex> g (presentationsLock);
        // Looked up with find, since the index operator would add an entry for a window that was
        // not drawn to. The result is a copy, so it can be used after the lock is released.
        auto i = presentations().find (window);
        return i == presentations().end() ? DirectShowStandIn::Presentation() : i->second;
    }
}
