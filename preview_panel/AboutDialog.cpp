/*
 * Builds the About box from labels, a logo and one button, lays them out at fixed positions for a
 * 420 by 250 box, and closes the dialog when the button is clicked.
 */
#include "AboutDialog.h"
#include "AEColors.h"
#include "GlancewayLogos.h"
#include "PluginVersion.h"
#include "QKStringTable.h"

namespace
{
    // The placeholder text never stays: the constructor sets the real text of each label at its
    // end.
    std::unique_ptr<juce::Label> makeLabel (int fontStyle, juce::Justification justification)
    {
        auto label = std::make_unique<juce::Label> (juce::String(), "PLACEHOLDER");
        label->setFont (juce::Font (13.0f, fontStyle));
        label->setJustificationType (justification);
        label->setEditable (false, false, false);
        return label;
    }
}

AboutDialog::AboutDialog()
{
    captionLabel = makeLabel (juce::Font::plain, juce::Justification::centredLeft);
    addAndMakeVisible (*captionLabel);

    closeButton = std::make_unique<juce::TextButton> ("btnClose");
    addAndMakeVisible (*closeButton);
    closeButton->setButtonText ("OK");
    closeButton->addListener (this);

    titleLabel = makeLabel (juce::Font::bold, juce::Justification::centredLeft);
    addAndMakeVisible (*titleLabel);

    versionLabel = makeLabel (juce::Font::plain, juce::Justification::centredLeft);
    addAndMakeVisible (*versionLabel);

    noteLabel = makeLabel (juce::Font::plain, juce::Justification::centred);
    addAndMakeVisible (*noteLabel);

    // Through the image cache, so that every About box shares one decoded logo.
    logo = juce::ImageCache::getFromMemory (GlancewayLogos::aboutLogoJpg, GlancewayLogos::aboutLogoJpgSize);

    setTitle (QKStringTable::get (QKStringTable::aboutWindowTitle));
    // setSize calls resized() at once, and that dereferences the labels and the button, so they
    // must all exist by now.
    setSize (420, 250);

    versionLabel->setText (getPluginVersionString(), juce::dontSendNotification);
    titleLabel->setText (QKStringTable::get (QKStringTable::aboutHeading), juce::dontSendNotification);
    captionLabel->setText (QKStringTable::get (QKStringTable::aboutVersionCaption), juce::dontSendNotification);
    noteLabel->setText (QKStringTable::get (QKStringTable::aboutNote), juce::dontSendNotification);
}

// The children go while the component base is still whole, so each can take itself out of its
// parent.
AboutDialog::~AboutDialog()
{
    captionLabel.reset();
    closeButton.reset();
    titleLabel.reset();
    versionLabel.reset();
    noteLabel.reset();
}

void AboutDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (AEColors::panelBackground()));

    // Images are drawn with the opacity of the current colour.
    g.setColour (juce::Colours::black);
    // The last argument allows enlarging too, so a small logo grows to fill the strip in
    // proportion.
    g.drawImageWithin (logo, 0, 0, 150, 251, juce::RectanglePlacement::centred, false);
}

void AboutDialog::resized()
{
    const int w = getWidth();

    titleLabel->setBounds (176, 16, 150, 16);
    captionLabel->setBounds (177, 42, 87, 16);
    versionLabel->setBounds (253, 42, 135, 16);
    // At the width of 420 this gives x = 210 - 116 + 75 = 169 and a width of 232, so the note ends
    // at 401.
    noteLabel->setBounds (w / 2 - (w - 188) / 2 + 75, 152, w - 188, 40);
    closeButton->setBounds (w / 2 + 35, 208, 80, 24);
}

void AboutDialog::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
        closeDialog();
}
