/*
 * Takes the interface colours from AEColors once, in the constructor, and turns them into JUCE
 * colour ids. Five are kept as Colour members for the drawing code; four of those, with further
 * AEColors values and fixed words, fill colourTable. The table is then applied to this look and
 * feel, where components find the colours through findColour.
 */
#include "AELookAndFeel.h"
#include "AEColors.h"

namespace juce
{

AELookAndFeel::AELookAndFeel()
    : panelBackgroundColor (AEColors::panelBackground()),
      textColor (AEColors::textColor()),
      color11 (AEColors::color11()),
      color7 (AEColors::color7()),
      color16 (AEColors::color16())
{
    // The table holds plain ARGB words, so the Colour members are converted here; color16 has no
    // entry and is kept only as a member.
    const uint32 word0  = panelBackgroundColor.getARGB();
    const uint32 word3  = textColor.getARGB();
    const uint32 word7  = color7.getARGB();
    const uint32 word11 = color11.getARGB();
    const uint32 word55 = AEColors::color55();

    // The top byte of each word is alpha: 0x80ff0000 is red at alpha 128, and 0x00000000 paints
    // nothing. A fixed word stays the same whatever the host's colours are, while a named one
    // follows them.
    colourTable =
    {
        { TextButton::buttonColourId,                    word0 },
        { TextButton::buttonOnColourId,                  word7 },
        { TextButton::textColourOnId,                    word3 },
        { TextButton::textColourOffId,                   word3 },
        { ToggleButton::textColourId,                    word3 },
        { TextEditor::backgroundColourId,                AEColors::contrastGrey() },
        { TextEditor::focusedOutlineColourId,            word55 },
        { TextEditor::outlineColourId,                   0xff000000 },
        { TextEditor::highlightColourId,                 word3 },
        { TextEditor::highlightedTextColourId,           word11 },
        { TextEditor::textColourId,                      0xff000000 },
        { TabbedButtonBar::tabOutlineColourId,           word11 },
        { TabbedComponent::outlineColourId,              word11 },
        { TabbedButtonBar::frontTextColourId,            0xff000000 },
        { TabbedButtonBar::tabTextColourId,              0xff000000 },
        { Slider::trackColourId,                         0xbbffffff },
        { Slider::textBoxTextColourId,                   word55 },
        { BubbleComponent::backgroundColourId,           0xeeeeeedd },
        { PopupMenu::backgroundColourId,                 0xffffffff },
        { PopupMenu::textColourId,                       0xff000000 },
        { PopupMenu::headerTextColourId,                 word3 },
        { PopupMenu::highlightedTextColourId,            0xffffffff },
        { PopupMenu::highlightedBackgroundColourId,      word11 },
        { ComboBox::buttonColourId,                      word0 },
        { ComboBox::outlineColourId,                     word11 },
        { ComboBox::textColourId,                        word3 },
        { ComboBox::backgroundColourId,                  word0 },
        { ComboBox::arrowColourId,                       word3 },
        { TreeView::linesColourId,                       word7 },
        { TreeView::backgroundColourId,                  word0 },
        { TreeView::dragAndDropIndicatorColourId,        0x80ff0000 },
        { TreeView::selectedItemBackgroundColourId,      0x00000000 },
        { Label::backgroundColourId,                     0x00000000 },
        { Label::textColourId,                           word3 },
        { Label::outlineColourId,                        0x00000000 },
        { ProgressBar::foregroundColourId,               word55 },
        { ProgressBar::backgroundColourId,               word7 },
        { TooltipWindow::backgroundColourId,             0xfffef6c3 },
        { ScrollBar::thumbColourId,                      word0 },
    };

    // The LookAndFeel_V2 constructor has already set its defaults, so these calls override them.
    // An id missing from the table, such as Slider::thumbColourId, keeps the base class's colour.
    // If an id were listed twice, the later entry would win.
    for (const auto& [id, argb] : colourTable)
        setColour (id, Colour (argb));
}

AELookAndFeel::~AELookAndFeel() = default;

} // namespace juce
