#include "QKPluginUpdateDialog.h"
#include "GlancewayLogos.h"
#include "PluginVersion.h"
#include "ProductName.h"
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

    /** How much of the release notes the text box gets: far more than any real notes, little
        enough that laying them out does not hold the interface. */
    constexpr int maxShownNotesLength = 32768;

    /** The width that the text box breaks its lines at once its scroll bar shows (JUCE keeps 2
        pixels free at the right edge), less one for rounding. */
    float lineWidthOf (juce::TextEditor& editor)
    {
        return (float) (editor.getWidth() - editor.getBorder().getLeftAndRight() - editor.getLeftIndent() - 2
                         - editor.getLookAndFeel().getDefaultScrollbarWidth() - 1);
    }

    /** Appends a word, broken into pieces that each fit on a line when it is wider than one. */
    void appendWord (juce::String& out, const juce::String& word, const juce::Font& font, float lineWidth)
    {
        if (font.getStringWidthFloat (word) <= lineWidth)
        {
            out << word;
            return;
        }

        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        font.getGlyphPositions (word, glyphs, offsets);

        // One glyph a character, as JUCE's text layout has it.
        if (glyphs.size() != word.length() || offsets.size() != glyphs.size() + 1)
        {
            out << word;
            return;
        }

        for (int start = 0; start < glyphs.size();)
        {
            int end = start + 1;

            while (end < glyphs.size() && offsets[end + 1] - offsets[start] <= lineWidth)
                ++end;

            if (start > 0)
                out << '\n';

            out << word.substring (start, end);
            start = end;
        }
    }

    /** The release notes as the text box gets them. JUCE's text box breaks a word that is wider
        than the box by laying out the rest of the word again for each of its lines, so a word
        of 10000 characters (a long link, a run of symbols) held the interface for seconds and
        one of 50000 for minutes; and each layout walks the whole text. So the box gets at most
        maxShownNotesLength characters, an ellipsis marking the cut, and a word wider than a
        line is broken into lines at the places where the box would have broken it. Words are
        the box's: runs of characters that are not white space. */
    juce::String notesForDisplay (const juce::String& notes, const juce::Font& font, float lineWidth)
    {
        const auto shown = notes.length() > maxShownNotesLength
                               ? notes.substring (0, maxShownNotesLength) + juce::String::charToString (0x2026)
                               : notes;
        juce::String out;
        out.preallocateBytes (shown.getNumBytesAsUTF8() + 64);

        for (auto p = shown.getCharPointer(); ! p.isEmpty();)
        {
            auto start = p;

            while (! p.isEmpty() && p.isWhitespace())
                ++p;

            out += juce::String (start, p);
            start = p;

            while (! p.isEmpty() && ! p.isWhitespace())
                ++p;

            if (p != start)
                appendWord (out, juce::String (start, p), font, lineWidth);
        }

        return out;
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
    versionLabel->setText (versionLabel->getText().replace ("@PRODUCTNAME@", productName), juce::dontSendNotification);

    // The size first, so that the notes are laid out once, at the text box's own width.
    setSize (400, 310);
    releaseNotesEditor->setText (notesForDisplay (releaseNotes, releaseNotesEditor->getFont(),
                                                  lineWidthOf (*releaseNotesEditor)), false);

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
