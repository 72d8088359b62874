#pragma once

#include "AEColors.h"
#include "BareXServer.h"
#include "ScopedColourTable.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>

namespace transport_test
{
    /** A message manager for the test and the host colour table restored afterwards, so tests may
        write host colours straight into the table.
    */
    class GuiTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // Before the test's first component: JUCE reads the window-manager atoms when its
            // window system starts.
            prepareBareXServer();
        }

        static void setWord (int index, juce::uint32 argb) { AEColors::table()[index] = argb; }

        juce::ScopedJuceInitialiser_GUI gui;

    private:
        const ScopedColourTable colours;   // the host colour table as the test found it, put back after
    };

    /** A transparent ARGB canvas. */
    inline juce::Image canvas (int w, int h)
    {
        return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    }

    /** Channels within `tolerance` steps, for anti-aliased and premultiplied round trips. */
    inline testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 1)
    {
        // Images hold premultiplied pixels: reading one back divides by its alpha, which scales
        // the rounding error of the colour channels by 255 / alpha.
        const int alpha = juce::jmax (1, (int) actual.getAlpha());
        const int channelTolerance = tolerance + (255 + alpha - 1) / alpha;
        auto closeAlpha = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
        auto closeChannel = [channelTolerance] (int a, int b) { return std::abs (a - b) <= channelTolerance; };

        if (closeAlpha (actual.getAlpha(), expected.getAlpha())
            && (expected.getAlpha() == 0
                || (closeChannel (actual.getRed(), expected.getRed()) && closeChannel (actual.getGreen(), expected.getGreen())
                    && closeChannel (actual.getBlue(), expected.getBlue()))))
            return testing::AssertionSuccess();

        return testing::AssertionFailure() << "pixel " << actual.toDisplayString (true)
                                           << " expected " << expected.toDisplayString (true);
    }

    /** Puts a component on the desktop and moves the mouse over it (or away), through its peer,
        so isMouseOver and isMouseOverOrDragging report what a user's pointer would.
    */
    class MouseOver
    {
    public:
        explicit MouseOver (juce::Component& c) : component (c)
        {
            if (! prepareBareXServer())
                ADD_FAILURE() << "these tests need an X display (DISPLAY)";

            component.setVisible (true);
            component.addToDesktop (0);
        }

        ~MouseOver()
        {
            moveTo ({ -1000.0f, -1000.0f });
            component.removeFromDesktop();
        }

        void moveTo (juce::Point<float> localPosition)
        {
            if (auto* peer = component.getPeer())
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, localPosition,
                                        juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
        }

        void wheel (juce::Point<float> localPosition, float deltaY)
        {
            juce::MouseWheelDetails details {};
            details.deltaY = deltaY;
            if (auto* peer = component.getPeer())
                peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, localPosition,
                                        juce::Time::currentTimeMillis(), details);
        }

        void hover() { moveTo (component.getLocalBounds().getCentre().toFloat()); }

    private:
        juce::Component& component;
    };
}
