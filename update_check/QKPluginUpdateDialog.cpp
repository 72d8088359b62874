#include "QKPluginUpdateDialog.h"
#include "GlancewayLogos.h"
#include "PluginVersion.h"
#include "QKBrowserLauncher.h"
#include "QKStringTable.h"

namespace
{
    std::unique_ptr<juce::Label> makeLabel (const juce::String& text, int fontStyle, juce::Justification justification)
    {
        auto label = std::make_unique<juce::Label> ("new label", text);
        label->setFont (juce::Font (13.0f, fontStyle));
        label->setJustificationType (justification);
        label->setEditable (false, false, false);
        label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
        return label;
    }

    std::unique_ptr<juce::TextButton> makeButton (const juce::String& text)
    {
        auto button = std::make_unique<juce::TextButton> ("new button");
        button->setButtonText (text);
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        return button;
    }
}

QKPluginUpdateDialog::QKPluginUpdateDialog (const juce::String& version, const juce::String& address,
                                            const juce::String& notes)
    : newVersion (version), url (address), releaseNotes (notes)
{
    headlineLabel = makeLabel ("There is a new version Available!", juce::Font::bold, juce::Justification::centredLeft);
    addAndMakeVisible (*headlineLabel);

    downloadButton = makeButton ("Download");
    addAndMakeVisible (*downloadButton);
    downloadButton->addListener (this);

    releaseNotesEditor = std::make_unique<juce::TextEditor> ("new text editor");
    addAndMakeVisible (*releaseNotesEditor);
    releaseNotesEditor->setMultiLine (true, true);
    releaseNotesEditor->setReturnKeyStartsNewLine (false);
    releaseNotesEditor->setReadOnly (true);
    releaseNotesEditor->setScrollbarsShown (true);
    releaseNotesEditor->setCaretVisible (false);
    releaseNotesEditor->setPopupMenuEnabled (false);
    releaseNotesEditor->setText ({});

    versionLabel = makeLabel ("@PRODUCTNAME@ @VERSION@ is now available!", juce::Font::plain, juce::Justification::topLeft);
    addAndMakeVisible (*versionLabel);

    laterButton = makeButton ("I will update it later");
    addAndMakeVisible (*laterButton);
    laterButton->addListener (this);

    releaseNotesLabel = makeLabel ("Release Notes:", juce::Font::bold, juce::Justification::centredLeft);
    addAndMakeVisible (*releaseNotesLabel);

    logo = juce::ImageCache::getFromMemory (GlancewayLogos::updateLogoPng, GlancewayLogos::updateLogoPngSize);

    // The version first: a version text that itself holds "@PRODUCTNAME@" then shows the name too.
    versionLabel->setText (versionLabel->getText().replace ("@VERSION@", newVersion), juce::dontSendNotification);
    versionLabel->setText (versionLabel->getText().replace ("@PRODUCTNAME@", "Glanceway"), juce::dontSendNotification);

    releaseNotesEditor->setText (releaseNotes, false);

    setSize (400, 310);
    setTitle ("Software Update");
}

QKPluginUpdateDialog::~QKPluginUpdateDialog()
{
    headlineLabel.reset();
    downloadButton.reset();
    releaseNotesEditor.reset();
    versionLabel.reset();
    laterButton.reset();
    releaseNotesLabel.reset();
}

void QKPluginUpdateDialog::paint (juce::Graphics& g)
{
    // Opaque black so that the logo is drawn at full opacity; the window behind the dialog
    // already has the panel colour.
    g.setColour (juce::Colours::black);
    g.drawImage (logo, 14, 14, 57, 58, 0, 0, logo.getWidth(), logo.getHeight(), false);
}

void QKPluginUpdateDialog::resized()
{
    const int w = getWidth(), h = getHeight();

    headlineLabel->setBounds (80, 14, 264, 24);
    downloadButton->setBounds (w / 2 + 104, h / 2 + 121, 78, 24);
    releaseNotesEditor->setBounds (84, 96, 300, 168);
    versionLabel->setBounds (80, 40, 296, 32);
    laterButton->setBounds (w / 2 - 45, h / 2 + 121, 147, 24);
    releaseNotesLabel->setBounds (80, 77, 264, 16);
}

void QKPluginUpdateDialog::buttonClicked (juce::Button* button)
{
    if (button == downloadButton.get())
    {
        // The address came from the network: it is opened only when it is a plain http(s)
        // address, and the dialog closes either way.
        QKBrowserLauncher::openInDefaultBrowser (url);
        closeDialog();
    }
    else if (button == laterButton.get())
    {
        closeDialog();
    }
}

juce::String QKPluginUpdateDialog::getNoUpdateMessage()
{
    return QKStringTable::get (QKStringTable::noUpdateMessage).replace ("@VERSION@", getPluginVersionString());
}

void QKPluginUpdateDialog::presentUpdateCheckResult (const WSUpdateCheckReceivedEvent& event,
                                                     juce::Component* centreAround)
{
    if (event.updateRequired)
        showModalDialog (new QKPluginUpdateDialog (event.newVersion, event.url, event.releaseNotes), centreAround, {});
    else if (event.userInitiated)
        showInfoMessageBox (getNoUpdateMessage());
}
