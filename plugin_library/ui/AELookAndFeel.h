#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

/** The plug-in's look and feel: LookAndFeel_V2 drawn in the host's interface colours.

    The plug-in object makes one at start-up, installs it as JUCE's default and replaces it with a
    new one whenever the host's colours change; an instance's colours never change after it is
    made. Its colour scheme and five colour copies come from AEColors at construction.

    The drawing overrides are implemented in AELookAndFeel_Widgets.cpp (buttons, scrollbars, text,
    menus, tabs, panels, window buttons) and AELookAndFeel_Sliders.cpp (sliders).
*/
class AELookAndFeel : public LookAndFeel_V2
{
public:
    AELookAndFeel();
    ~AELookAndFeel() override;

    /** The 39 (colour id, ARGB) pairs applied at construction, in order. */
    const std::vector<std::pair<int, uint32>>& getColourTable() const noexcept { return colourTable; }

    //==============================================================================
    // ---- Widget drawing (AELookAndFeel_Widgets.cpp) ----
    // Scrollbars
    bool areScrollbarButtonsVisible() override;
    void drawScrollbarButton (Graphics&, ScrollBar&, int width, int height, int buttonDirection,
                              bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar (Graphics&, ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize (ScrollBar&) override;

    Path getTickShape (float height) override;
    Path getCrossShape (float height) override;

    // Buttons
    void drawButtonBackground (Graphics&, Button&, const Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    Font getTextButtonFont (TextButton&, int buttonHeight) override;
    void drawToggleButton (Graphics&, ToggleButton&, bool isMouseOverButton, bool isButtonDown) override;
    /** The face's outline: a 2-pixel highlight unless the button is down, then the dark 1-pixel rim. */
    void drawButtonShape (Graphics&, const Path& outline, Colour baseColour, bool isButtonDown);

    // Text editors
    void fillTextEditorBackground (Graphics&, int width, int height, TextEditor&) override;
    void drawTextEditorOutline (Graphics&, int width, int height, TextEditor&) override;

    // Tree views
    void drawTreeviewPlusMinusBox (Graphics&, const Rectangle<float>& area, Colour backgroundColour,
                                   bool isOpen, bool isMouseOver) override;
    bool areLinesDrawnForTreeView (TreeView&) override;
    int getTreeViewIndentSize (TreeView&) override;

    // Menus and combo boxes
    void drawPopupMenuBackground (Graphics&, int width, int height) override;
    Font getPopupMenuFont() override;
    void drawMenuBarBackground (Graphics&, int width, int height, bool isMouseOverBar, MenuBarComponent&) override;
    void drawComboBox (Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, ComboBox&) override;
    void positionComboBoxText (ComboBox&, Label&) override;

    // Windows and tooltips
    Button* createDocumentWindowButton (int buttonType) override;
    void drawTooltip (Graphics&, const String& text, int width, int height) override;

    // Tabs
    int getTabButtonSpaceAroundImage() override;
    int getTabButtonOverlap (int tabDepth) override;
    int getTabButtonBestWidth (TabBarButton&, int tabDepth) override;
    void drawTabButton (TabBarButton&, Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (TabbedButtonBar&, Graphics&, int w, int h) override;
    /** Lays out a tab's caption unrotated, `length` along the tab and `depth` across it. */
    void drawTabButtonCaption (TabBarButton&, float length, float depth, Colour colour, TextLayout&);

    // Property and concertina panels
    void drawPropertyPanelSectionHeader (Graphics&, const String& name, bool isOpen, int width, int height) override;
    void drawPropertyComponentBackground (Graphics&, int width, int height, PropertyComponent&) override;
    void drawPropertyComponentLabel (Graphics&, int width, int height, PropertyComponent&) override;
    void drawConcertinaPanelHeader (Graphics&, const Rectangle<int>& area, bool isMouseOver, bool isMouseDown,
                                    ConcertinaPanel&, Component& panel) override;

    // Other widgets
    void drawProgressBar (Graphics&, ProgressBar&, int width, int height, double progress,
                          const String& textToShow) override;
    void drawStretchableLayoutResizerBar (Graphics&, int w, int h, bool isVerticalBar,
                                          bool isMouseOver, bool isMouseDragging) override;
    void drawTableHeaderBackground (Graphics&, TableHeaderComponent&) override;
    void drawKeymapChangeButton (Graphics&, int width, int height, Button&, const String& keyDescription) override;
    // ---- end of widget drawing ----

    //==============================================================================
    // ---- Slider drawing (AELookAndFeel_Sliders.cpp) ----
    /** A slider's value box: a Label that ignores the mouse wheel, so a wheel movement over the
        box neither edits it nor reaches the slider. Owned by the slider that asked for it.
    */
    class SliderLabelComp : public Label
    {
    public:
        SliderLabelComp();
        void mouseWheelMove (const MouseEvent&, const MouseWheelDetails&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLabelComp)
    };

    void drawLinearSlider (Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           const Slider::SliderStyle, Slider&) override;
    void drawLinearSliderBackground (Graphics&, int x, int y, int width, int height,
                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                     const Slider::SliderStyle, Slider&) override;
    Label* createSliderTextBox (Slider&) override;

    /** The pointer-shaped thumb of the AELookAndFeel-based sliders: a box whose upper half is a
        triangle pointing up, filled with the panel's button gradient and outlined in `colour`,
        heavier on the right and bottom edges.
    */
    virtual void drawSliderThumb (Graphics&, float x, float y, float width, float height,
                                  bool isMouseOverOrDragging, Colour colour);

    /** The thumb's shape for drawSliderThumb and its variants: body filled with the button
        gradient of `gradientBase`, outline in `outlineColour`.
    */
    static void drawPointerThumbShape (Graphics&, float x, float y, float width, float height,
                                       Colour gradientBase, Colour outlineColour);
    // ---- end of slider drawing ----

protected:
    Colour panelBackgroundColor, textColor, color11, color7, color16;

private:
    std::vector<std::pair<int, uint32>> colourTable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AELookAndFeel)
};

} // namespace juce
