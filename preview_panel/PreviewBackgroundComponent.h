#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

/** What the content component draws behind a rendered image: the transparency grid, a custom
    colour or the composition's colour, over exactly the area the image covers. It only paints;
    the content component (its owner) sets the two fields, its bounds, and repaints it.
*/
class PreviewBackgroundComponent : public Component
{
public:
    PreviewBackgroundComponent();
    ~PreviewBackgroundComponent() override;

    void paint (Graphics& g) override;

    /** Packed ARGB fill for the colour types. */
    uint32 colour = 0;
    /** 1 transparency grid, 2 custom colour, 3 composition colour; anything else draws nothing. */
    int32 type = 0;

    static constexpr int gridCellSize = 8;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewBackgroundComponent)
};

} // namespace juce
