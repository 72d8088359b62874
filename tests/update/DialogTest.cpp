// The modal dialogs under a real X server: one at a time, how they close and with which result,
// their texts and layout, what they draw, and what "Download" may open.
#include "BareXServer.h"
#include "BrowserLauncherInspector.h"
#include "UpdateTestSupport.h"

#include "AEColors.h"
#include "AEModalDialog.h"
#include "AEModalDialogInternal.h"
#include "AboutDialog.h"
#include "GlancewayLogos.h"
#include "QKPluginUpdateDialog.h"
#include "QKStringTable.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

using namespace updatetest;

// Friends of the dialogs, so that the tests can reach their children.
class QKPluginUpdateDialogInspector
{
public:
    // Holds only a reference, so an inspector may be used no longer than its dialog lives, and an
    // open dialog is deleted when it closes.
    explicit QKPluginUpdateDialogInspector (QKPluginUpdateDialog& d) : dialog (d) {}

    juce::Label& headline()           { return *dialog.headlineLabel; }
    juce::TextButton& download()      { return *dialog.downloadButton; }
    juce::TextEditor& notes()         { return *dialog.releaseNotesEditor; }
    juce::Label& version()            { return *dialog.versionLabel; }
    juce::TextButton& later()         { return *dialog.laterButton; }
    juce::Label& notesLabel()         { return *dialog.releaseNotesLabel; }
    const juce::Image& logo()         { return dialog.logo; }

    QKPluginUpdateDialog& dialog;
};

class AboutDialogInspector
{
public:
    explicit AboutDialogInspector (AboutDialog& d) : dialog (d) {}

    juce::Label& caption()            { return *dialog.captionLabel; }
    juce::TextButton& close()         { return *dialog.closeButton; }
    juce::Label& title()              { return *dialog.titleLabel; }
    juce::Label& version()            { return *dialog.versionLabel; }
    juce::Label& note()               { return *dialog.noteLabel; }
    const juce::Image& logo()         { return dialog.logo; }

    AboutDialog& dialog;
};

namespace
{
    // An opaque colour that the tests can recognise in a window's background and in painted
    // pixels.
    constexpr juce::uint32 testPanelColour = 0xff2b3a4c;

    /** A dialog that reports its own deletion. */
    struct ProbeDialog : AEModalDialog
    {
        // The flag belongs to the test and is written by the destructor, so it has to outlive the
        // dialog. Without one the deletion goes unreported.
        explicit ProbeDialog (bool* deletedFlag = nullptr) : deleted (deletedFlag) { setSize (200, 100); setTitle ("Probe"); }
        ~ProbeDialog() override { if (deleted != nullptr) *deleted = true; }
        bool* deleted;
    };

    struct DialogTest : ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (prepareBareXServer()) << "the dialog tests need an X server (DISPLAY)";
            // The colour table is global and one of the tests changes this entry, so it is set
            // anew each time.
            AEColors::table()[0] = testPanelColour;
            // Records the address in place of a browser start and reports success. The hook holds
            // this fixture's pointer, which is why TearDown has to remove it.
            QKBrowserLauncherInspector::setLaunchHook ([this] (const juce::String& address)
            {
                launched.add (address);
                return true;
            });
            setMessageBoxHook ([this] (juce::MessageBoxIconType icon, const juce::String& caption, const juce::String& text)
            {
                boxes.push_back ({ icon, caption, text });
            });
        }

        void TearDown() override
        {
            // A test that stopped at a failed ASSERT may leave a dialog open. It is closed while
            // both hooks are still in place and while JUCE is still running, since the initialiser
            // is a member that goes later.
            closeAllModalWindows();
            QKBrowserLauncherInspector::setLaunchHook ({});
            setMessageBoxHook ({});
        }

        static int numDialogWindows()
        {
            // Other top-level windows may exist, such as a component put on the desktop, so only
            // those that are dialog windows are counted.
            int n = 0;
            for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
                n += dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)) != nullptr ? 1 : 0;
            return n;
        }

        static juce::DialogWindow* windowOf (juce::Component* dialog)
        {
            return dialog != nullptr ? dialog->findParentComponentOfClass<juce::DialogWindow>() : nullptr;
        }

        // Calls the dialog's own paint and nothing else, so child components do not appear. The
        // image starts fully transparent, and alpha 0 therefore marks the pixels the dialog did
        // not draw.
        static juce::Image paintDialog (juce::Component& dialog)
        {
            juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
            juce::Graphics g (image);
            dialog.paint (g);
            return image;
        }

        struct Box { juce::MessageBoxIconType icon; juce::String caption, text; };

        // Declared first, so it is constructed before the other members and destroyed after them.
        // Its name does not disturb "juce::" below it, because a name in front of "::" is looked
        // up among namespaces and types only.
        juce::ScopedJuceInitialiser_GUI juce;
        juce::StringArray launched;
        std::vector<Box> boxes;
    };

    void expectBounds (const juce::Component& c, int x, int y, int w, int h)
    {
        EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (x, y, w, h)) << c.getName();
    }

    // The tolerance applies to each channel by itself, alpha included; with the default of 0 the
    // colours must be equal.
    bool samePixel (juce::Colour a, juce::Colour b, int tolerance = 0)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }
}

TEST_F (DialogTest, OnlyOneDialogAtATime)
{
    auto* update = new QKPluginUpdateDialog ("1.2.0", "https://updates.glanceway.example/d", "Notes");
    // A SafePointer turns null when its component is deleted, so it can be asked about a dialog
    // that may be gone, which the raw pointer cannot.
    juce::Component::SafePointer<juce::Component> updateAlive (update);
    ASSERT_TRUE (showModalDialog (update, nullptr, {}));
    EXPECT_TRUE (windowOf (update)->isCurrentlyModal());

    auto* about = new AboutDialog();
    juce::Component::SafePointer<juce::Component> aboutAlive (about);
    bool refusedCalled = false;
    EXPECT_FALSE (showModalDialog (about, nullptr, [&] (int) { refusedCalled = true; }));
    EXPECT_EQ (aboutAlive, nullptr);     // deleted at once, unseen
    EXPECT_NE (updateAlive, nullptr);    // the open one is untouched
    EXPECT_EQ (numDialogWindows(), 1);

    update->closeDialog();
    // closeDialog does not delete at once: the window and the dialog go when messages are
    // dispatched, so the test has to run the loop until the pointer is null.
    ASSERT_TRUE (dispatchUntil ([&] { return updateAlive == nullptr; }, 5000));
    EXPECT_EQ (numDialogWindows(), 0);

    // With the first dialog gone the way is free again. This one stays open and is closed by
    // TearDown.
    auto* again = new AboutDialog();
    juce::Component::SafePointer<juce::Component> againAlive (again);
    EXPECT_TRUE (showModalDialog (again, nullptr, {}));
    EXPECT_NE (againAlive, nullptr);
    EXPECT_EQ (numDialogWindows(), 1);
    // Checked last, after messages have been dispatched, so a late call of the refused dialog's
    // result function would be noticed too.
    EXPECT_FALSE (refusedCalled);
}

TEST_F (DialogTest, ResultsOfTheWaysADialogEnds)
{
    // Its own button: 0, once; the window and the dialog are deleted afterwards.
    std::vector<int> results;
    bool deleted = false;
    auto* dialog = new ProbeDialog (&deleted);
    ASSERT_TRUE (showModalDialog (dialog, nullptr, [&] (int r) { results.push_back (r); }));
    dialog->closeDialog();
    ASSERT_TRUE (dispatchUntil ([&] { return deleted; }, 5000));
    // The dialog is already gone, but a second result could still be waiting in the queue. Running
    // it empty makes "once" a real check.
    drainMessages();
    EXPECT_EQ (results, std::vector<int> { 0 });

    // Shutdown: -1, once, delivered and deleted before closeAllModalWindows returns.
    results.clear();
    deleted = false;
    ASSERT_TRUE (showModalDialog (new ProbeDialog (&deleted), nullptr, [&] (int r) { results.push_back (r); }));
    // No message loop runs between this call and the checks, so both the result and the deletion
    // have to happen inside it. At shutdown there may be no loop left to finish them.
    closeAllModalWindows();
    EXPECT_TRUE (deleted);
    EXPECT_EQ (results, std::vector<int> { -1 });
    EXPECT_EQ (numDialogWindows(), 0);
    drainMessages();
    EXPECT_EQ (results, std::vector<int> { -1 });

    // No result function: closing still deletes window and dialog.
    deleted = false;
    auto* silent = new ProbeDialog (&deleted);
    ASSERT_TRUE (showModalDialog (silent, nullptr, {}));
    silent->closeDialog();
    EXPECT_TRUE (dispatchUntil ([&] { return deleted; }, 5000));
}

TEST_F (DialogTest, EscapeClosesTheDialog)
{
    bool deleted = false;
    std::vector<int> results;
    auto* dialog = new ProbeDialog (&deleted);
    ASSERT_TRUE (showModalDialog (dialog, nullptr, [&] (int r) { results.push_back (r); }));

    // The key is handed to the window directly, through Component's public keyPressed, so the test
    // does not depend on which window has the keyboard focus.
    static_cast<juce::Component*> (windowOf (dialog))->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

    ASSERT_TRUE (dispatchUntil ([&] { return deleted; }, 5000));
    // Only the number of results is fixed here, not the value that Escape gives.
    EXPECT_EQ (results.size(), 1u);
}

TEST_F (DialogTest, CloseAllWithNothingOpenAndCloseDialogOutsideAWindow)
{
    closeAllModalWindows();
    EXPECT_EQ (numDialogWindows(), 0);

    // This dialog lives on the stack, so a closeDialog that deleted it without looking for a
    // window would free memory that was never allocated.
    ProbeDialog loose;
    loose.closeDialog();   // not inside a dialog window: nothing happens
    EXPECT_FALSE (loose.isCurrentlyModal());
}

TEST_F (DialogTest, LaunchedWindowTakesTheDialogsTitleSizeAndColours)
{
    juce::Component anchor;
    // The centre of the anchor is 300 + 500 / 2 = 550 across and 200 + 400 / 2 = 400 down. The
    // window has to share it, title bar included, so the last check compares whole windows and not
    // the dialog inside.
    anchor.setBounds (300, 200, 500, 400);
    anchor.addToDesktop (0);
    anchor.setVisible (true);

    // Empty address and notes are allowed and do not keep the dialog from opening.
    auto* dialog = new QKPluginUpdateDialog ("1.2.0", {}, {});
    ASSERT_TRUE (showModalDialog (dialog, &anchor, {}));
    auto* window = windowOf (dialog);
    ASSERT_NE (window, nullptr);

    EXPECT_EQ (window->getName(), "Software Update");
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (testPanelColour));
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_FALSE (window->isResizable());
    EXPECT_EQ (dialog->getWidth(), 400);
    EXPECT_EQ (dialog->getHeight(), 310);
    EXPECT_EQ (window->getContentComponent(), dialog);
    EXPECT_EQ (window->getScreenBounds().getCentre(), anchor.getScreenBounds().getCentre());
}

TEST_F (DialogTest, UpdateDialogTextsAndLayout)
{
    auto* dialog = new QKPluginUpdateDialog ("1.2.0", "https://updates.glanceway.example/d", "First line\nSecond line");
    ASSERT_TRUE (showModalDialog (dialog, nullptr, {}));
    QKPluginUpdateDialogInspector d (*dialog);

    EXPECT_EQ (dialog->getTitle(), "Software Update");
    EXPECT_EQ (d.headline().getText(), "There is a new version Available!");
    EXPECT_EQ (d.version().getText(), "Glanceway 1.2.0 is now available!");
    EXPECT_EQ (d.notesLabel().getText(), "Release Notes:");
    EXPECT_EQ (d.download().getButtonText(), "Download");
    EXPECT_EQ (d.later().getButtonText(), "I will update it later");
    EXPECT_EQ (d.notes().getText(), "First line\nSecond line");

    EXPECT_TRUE (d.headline().getFont().isBold());
    EXPECT_FALSE (d.version().getFont().isBold());
    EXPECT_FLOAT_EQ (d.version().getFont().getHeight(), 13.0f);
    EXPECT_EQ (d.version().getJustificationType(), juce::Justification (juce::Justification::topLeft));
    EXPECT_EQ (d.headline().getJustificationType(), juce::Justification (juce::Justification::centredLeft));
    EXPECT_FALSE (d.headline().isEditable());
    EXPECT_TRUE (d.download().isConnectedOnLeft() && d.download().isConnectedOnRight());
    EXPECT_TRUE (d.later().isConnectedOnLeft() && d.later().isConnectedOnRight());

    auto& notes = d.notes();
    EXPECT_TRUE (notes.isMultiLine());
    EXPECT_TRUE (notes.isReadOnly());
    EXPECT_FALSE (notes.getReturnKeyStartsNewLine());
    EXPECT_FALSE (notes.isCaretVisible());
    EXPECT_FALSE (notes.isPopupMenuEnabled());
    EXPECT_TRUE (notes.areScrollbarsShown());
    // The keys are sent straight to the editor: one that breaks the line, one that types and one
    // that deletes. Unchanged text afterwards shows that read-only holds for each of them.
    notes.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    notes.keyPressed (juce::KeyPress ('x', juce::ModifierKeys(), 'x'));
    notes.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_EQ (notes.getText(), "First line\nSecond line");

    // Places are relative to the dialog at its own size of 400 by 310. The later button ends at
    // 155 + 147 = 302, two pixels before the download button.
    expectBounds (d.headline(),   80,  14, 264,  24);
    expectBounds (d.download(),  304, 276,  78,  24);
    expectBounds (notes,          84,  96, 300, 168);
    expectBounds (d.version(),    80,  40, 296,  32);
    expectBounds (d.later(),     155, 276, 147,  24);
    expectBounds (d.notesLabel(), 80,  77, 264,  16);

    // The buttons keep their places relative to the centre.
    dialog->setSize (500, 410);
    // 100 more pixels in each direction move the centre by 50, and the buttons with it: 304 + 50 =
    // 354 and 276 + 50 = 326. Their sizes stay.
    expectBounds (d.download(), 354, 326, 78, 24);
    expectBounds (d.later(),    205, 326, 147, 24);
}

namespace
{
    juce::String longLink (int length)
    {
        // The start has 49 characters and the token fills up the rest: for 600, the six letters
        // are repeated 101 times to 606 and cut to 551. The length asked for must be at least that
        // of the start.
        const juce::String start ("https://updates.glanceway.example/download?token=");
        return start + juce::String::repeatedString ("a1B2c3", length / 6 + 1).substring (0, length - start.length());
    }

    /** A text box like the dialog's, holding the text as it is, laid out by JUCE alone. */
    int textHeightInAPlainBox (const juce::TextEditor& like, const juce::String& text)
    {
        // Only the bounds are taken from the dialog's box. They are set before the text so that
        // the lines wrap at the same width, and the scrollbar is turned on because it takes part
        // of that width.
        juce::TextEditor plain;
        plain.setMultiLine (true, true);
        plain.setReadOnly (true);
        plain.setScrollbarsShown (true);
        plain.setBounds (like.getBounds());
        plain.setText (text, false);
        return plain.getTextHeight();
    }
}

TEST_F (DialogTest, ReleaseNotesWithLongWordsShowTheLinesTheBoxWouldShow)
{
    // The cases differ in where a line may break: nowhere in a run of one letter, possibly at
    // punctuation in a link, and at the blanks around a link inside a sentence.
    const std::pair<const char*, juce::String> cases[] {
        { "a word of 600 characters", juce::String::repeatedString ("x", 600) },
        { "a link of 600 characters", longLink (600) },
        { "a long link among words",  "Read " + longLink (400) + " for the details.\nThanks!" },
    };

    for (const auto& [name, notes] : cases)
    {
        SCOPED_TRACE (name);
        // The dialog is never shown: its constructor alone already fills and places the notes, so
        // it can live on the stack.
        QKPluginUpdateDialog dialog ("1.2.0", "https://updates.glanceway.example/d", notes);
        QKPluginUpdateDialogInspector d (dialog);
        const auto shown = d.notes().getText();

        // Every character is there, in its order; only line breaks were added.
        EXPECT_EQ (shown.removeCharacters ("\n"), notes.removeCharacters ("\n"));
        // A word of hundreds of characters cannot fit one line of the box, so at least one line
        // break must have been added.
        EXPECT_GT (shown.length(), notes.length());

        // The lines are those that JUCE shows for the unbroken text, give or take one: no piece
        // is broken again, and none is much shorter than a line.
        EXPECT_NEAR (d.notes().getTextHeight(), textHeightInAPlainBox (d.notes(), notes), d.notes().getFont().getHeight() + 1);
    }
}

TEST_F (DialogTest, ReleaseNotesAreShownUpTo32768Characters)
{
    const auto words = juce::String::repeatedString ("release notes ", 4000);   // 56000 characters
    // The first 32768 characters are 2340 whole repeats of 14, which make 32760, and then "release
    // " with its blank. The cut text must keep that blank in front of the added sign, so nothing
    // is trimmed.
    const auto exactly = words.substring (0, 32768);

    // (Compared as a whole, but reported by length: the texts are long.)
    QKPluginUpdateDialog full ("1.2.0", {}, exactly);
    // A text of exactly the limit is shown whole and gets no sign that something is missing.
    const auto fullText = QKPluginUpdateDialogInspector (full).notes().getText();
    EXPECT_TRUE (fullText == exactly) << fullText.length() << " characters";

    QKPluginUpdateDialog cut ("1.2.0", {}, words);
    const auto cutText = QKPluginUpdateDialogInspector (cut).notes().getText();
    // The sign, U+2026, comes on top of the limit, so a cut text is 32769 characters long.
    EXPECT_TRUE (cutText == exactly + juce::String::charToString (0x2026)) << cutText.length() << " characters";

    QKPluginUpdateDialog empty ("1.2.0", {}, {});
    EXPECT_TRUE (QKPluginUpdateDialogInspector (empty).notes().getText().isEmpty());
}

TEST_F (DialogTest, AnyReleaseNotesUnderTheReplyCapOpenWithoutHoldingTheInterface)
{
    // Before, a word of 10000 characters held the interface for seconds and one of 50000 for
    // minutes. The bound is far above what opening takes now, also under the sanitisers.
    constexpr int mebibyte = 1 << 20;
    // The last three are about 32 times as long as what is shown, so they also measure the cost of
    // the part that is dropped. 1 << 20 is 1048576, and a sixth of it, rounded down, is 174762
    // repeats of "notes ".
    const std::pair<const char*, juce::String> cases[] {
        { "a word of 10000 characters",     juce::String::repeatedString ("x", 10000) },
        { "a link of 6000 characters",      longLink (6000) },
        { "a word of 50000 characters",     juce::String::repeatedString ("x", 50000) },
        { "one word of a mebibyte",         juce::String::repeatedString ("x", mebibyte) },
        { "a mebibyte of words",            juce::String::repeatedString ("notes ", mebibyte / 6) },
        { "a mebibyte of line breaks",      juce::String::repeatedString ("\n", mebibyte) },
    };

    for (const auto& [name, notes] : cases)
    {
        SCOPED_TRACE (name);
        // The time covers the whole life of the dialog: building, opening, painting, moving to the
        // end of the notes and closing.
        const auto start = juce::Time::getMillisecondCounterHiRes();

        auto* dialog = new QKPluginUpdateDialog ("1.2.0", "https://updates.glanceway.example/d", notes);
        ASSERT_TRUE (showModalDialog (dialog, nullptr, {}));
        paintDialog (*dialog);
        // Going to the end makes the editor work out where the last line lies, not just the lines
        // in view at the top.
        QKPluginUpdateDialogInspector (*dialog).notes().moveCaretToEnd();
        closeAllModalWindows();

        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0);
    }
}

TEST_F (DialogTest, UpdateDialogVersionPlaceholders)
{
    // The version goes into the sentence first and the product name second. A product placeholder
    // inside the version is therefore replaced as well, while a version placeholder inside it
    // stays. An empty version leaves the two blanks around it.
    const std::pair<const char*, const char*> cases[] {
        { "@PRODUCTNAME@ 2",  "Glanceway Glanceway 2 is now available!" },   // the version is put in first
        { "",                 "Glanceway  is now available!" },
        { "@VERSION@",        "Glanceway @VERSION@ is now available!" },
    };

    for (const auto& [version, text] : cases)
    {
        QKPluginUpdateDialog dialog (version, {}, {});
        EXPECT_EQ (QKPluginUpdateDialogInspector (dialog).version().getText(), text);
    }
}

TEST_F (DialogTest, UpdateDialogDrawsItsLogoScaledAndNoBackground)
{
    QKPluginUpdateDialog dialog ("1.2.0", {}, {});
    QKPluginUpdateDialogInspector d (dialog);

    // The picture has 128 pixels a side but is drawn about 57 wide from x = 14, so the pixels
    // checked below tell scaled drawing from drawing at full size: unscaled, it would cover x =
    // 72.
    ASSERT_EQ (d.logo().getWidth(), 128);
    ASSERT_EQ (d.logo().getHeight(), 128);
    EXPECT_TRUE (d.logo().hasAlphaChannel());

    const auto image = paintDialog (dialog);
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0);         // the window's colour shows there
    EXPECT_EQ (image.getPixelAt (200, 150).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (14 + 28, 14 + 10).getAlpha(), 255);   // inside the logo's tile
    EXPECT_EQ (image.getPixelAt (72, 40).getAlpha(), 0);       // right of 14 + 57
}

TEST_F (DialogTest, DownloadOpensOnlySafeAddressesAndClosesEitherWay)
{
    // A null opened means that nothing may be launched for that address.
    struct Case { const char* url; const char* opened; };
    const Case cases[] {
        { "https://updates.glanceway.example/download/1.2.0", "https://updates.glanceway.example/download/1.2.0" },
        { "https://updates.glanceway.example/$(reboot)",      "https://updates.glanceway.example/%24(reboot)" },
        { "https://updates.glanceway.example/a\"; rm -rf ~",  nullptr },
        { "file:///etc/passwd",                               nullptr },
        { "",                                                 nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        launched.clear();
        auto* dialog = new QKPluginUpdateDialog ("1.2.0", c.url, {});
        juce::Component::SafePointer<juce::Component> alive (dialog);
        ASSERT_TRUE (showModalDialog (dialog, nullptr, {}));

        // triggerClick only posts the click, so nothing has happened yet when it returns; the
        // dispatching below carries it out. The inspector is a temporary because the dialog is
        // deleted during that time.
        QKPluginUpdateDialogInspector (*dialog).download().triggerClick();
        // The dialog has to close for refused addresses as well, or the user would be left with a
        // button that seems to do nothing.
        ASSERT_TRUE (dispatchUntil ([&] { return alive == nullptr; }, 5000));

        if (c.opened != nullptr)
            EXPECT_EQ (launched, juce::StringArray (c.opened));
        else
            EXPECT_TRUE (launched.isEmpty());
    }
}

TEST_F (DialogTest, LaterOnlyCloses)
{
    std::vector<int> results;
    auto* dialog = new QKPluginUpdateDialog ("1.2.0", "https://updates.glanceway.example/d", {});
    juce::Component::SafePointer<juce::Component> alive (dialog);
    ASSERT_TRUE (showModalDialog (dialog, nullptr, [&] (int r) { results.push_back (r); }));

    QKPluginUpdateDialogInspector (*dialog).later().triggerClick();

    ASSERT_TRUE (dispatchUntil ([&] { return alive == nullptr; }, 5000));
    // Lets anything still queued run, so that a late launch or a second result would be seen by
    // the two checks below.
    drainMessages();
    EXPECT_TRUE (launched.isEmpty());
    EXPECT_EQ (results, std::vector<int> { 0 });
}

TEST_F (DialogTest, AboutDialogTextsAndLayout)
{
    auto* dialog = new AboutDialog();
    ASSERT_TRUE (showModalDialog (dialog, nullptr, {}));
    AboutDialogInspector d (*dialog);

    EXPECT_EQ (dialog->getWidth(), 420);
    EXPECT_EQ (dialog->getHeight(), 250);
    EXPECT_EQ (windowOf (dialog)->getName(), QKStringTable::get (QKStringTable::aboutWindowTitle));
    EXPECT_EQ (d.version().getText(), "1.1.0");
    EXPECT_EQ (d.title().getText(), QKStringTable::get (QKStringTable::aboutHeading));
    EXPECT_EQ (d.caption().getText(), QKStringTable::get (QKStringTable::aboutVersionCaption));
    EXPECT_EQ (d.note().getText(), QKStringTable::get (QKStringTable::aboutNote));
    EXPECT_EQ (d.close().getButtonText(), "OK");
    // The button's name differs from its text, so code that looks for it by name must use this
    // one. The labels below have no name at all.
    EXPECT_EQ (d.close().getName(), "btnClose");

    for (auto* label : { &d.caption(), &d.title(), &d.version(), &d.note() })
    {
        EXPECT_TRUE (label->getName().isEmpty());
        EXPECT_FALSE (label->isEditable());
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 13.0f);
    }

    EXPECT_TRUE (d.title().getFont().isBold());
    EXPECT_FALSE (d.note().getFont().isBold());
    EXPECT_EQ (d.note().getJustificationType(), juce::Justification (juce::Justification::centred));

    // The children all start to the right of the logo, which is 150 pixels wide; the note comes
    // closest to it at 169.
    expectBounds (d.title(),   176,  16, 150, 16);
    expectBounds (d.caption(), 177,  42,  87, 16);
    expectBounds (d.version(), 253,  42, 135, 16);
    expectBounds (d.note(),    169, 152, 232, 40);
    expectBounds (d.close(),   245, 208,  80, 24);
}

TEST_F (DialogTest, AboutDialogDrawsItsLogoOneToOneOverThePanelColour)
{
    AboutDialog dialog;
    AboutDialogInspector d (dialog);
    ASSERT_EQ (d.logo().getWidth(), 150);
    // The logo is one row taller than the dialog's 250, so its last row is never visible and the
    // points below go no further down than 249.
    ASSERT_EQ (d.logo().getHeight(), 251);

    const auto image = paintDialog (dialog);
    // Decoded from the same bytes as the dialog's logo, so equal pixels at equal places show that
    // it is drawn from the corner without scaling.
    const auto decoded = juce::ImageCache::getFromMemory (GlancewayLogos::aboutLogoJpg, GlancewayLogos::aboutLogoJpgSize);

    for (auto [x, y] : { std::pair { 0, 0 }, { 75, 88 }, { 149, 249 }, { 20, 215 } })
        EXPECT_TRUE (samePixel (image.getPixelAt (x, y), decoded.getPixelAt (x, y))) << x << "," << y;

    // Column 150 is the first one beyond the logo, which fills 0 to 149. Unlike the update dialog,
    // this one paints its own background there.
    for (auto [x, y] : { std::pair { 150, 0 }, { 160, 100 }, { 419, 0 }, { 419, 249 } })
        EXPECT_EQ (image.getPixelAt (x, y), juce::Colour (testPanelColour)) << x << "," << y;

    // Every About box shares the one decoded logo.
    AboutDialog second;
    // Comparing two juce::Image objects asks whether they share the same pixel data, not whether
    // they look alike, so a second decoded copy would fail here.
    EXPECT_EQ (AboutDialogInspector (second).logo(), d.logo());
}

TEST_F (DialogTest, AboutOkClosesAndOpeningAgainMakesAFreshDialog)
{
    std::vector<int> results;
    auto* first = new AboutDialog();
    juce::Component::SafePointer<juce::Component> firstAlive (first);
    ASSERT_TRUE (showModalDialog (first, nullptr, [&] (int r) { results.push_back (r); }));

    AboutDialogInspector (*first).close().triggerClick();
    ASSERT_TRUE (dispatchUntil ([&] { return firstAlive == nullptr; }, 5000));
    drainMessages();
    EXPECT_EQ (results, std::vector<int> { 0 });

    // The first dialog is already deleted at this point; if it were still open, the new one would
    // be refused.
    auto* second = new AboutDialog();
    EXPECT_TRUE (showModalDialog (second, nullptr, {}));
    EXPECT_NE (windowOf (second), nullptr);
}

TEST_F (DialogTest, HostColourChangeRepaintsAnOpenDialog)
{
    auto* dialog = new AboutDialog();
    ASSERT_TRUE (showModalDialog (dialog, nullptr, {}));

    constexpr juce::uint32 newColour = 0xffd0c8b0;
    // Changing the table alone tells no one, so the event has to follow it. No messages are
    // dispatched before the checks, which means the window must take its new colour while the
    // event is being sent.
    AEColors::table()[0] = newColour;
    QKEventListenerContainer::sendEvent (AEColorsChangedEvent());

    EXPECT_EQ (windowOf (dialog)->getBackgroundColour(), juce::Colour (newColour));
    EXPECT_EQ (paintDialog (*dialog).getPixelAt (160, 100), juce::Colour (newColour));
}

TEST_F (DialogTest, UpdateCheckResultIsPresentedAsTheMainPanelDoes)
{
    juce::Component panel;
    // As created, the event says that there is no update and that the user did not ask; the cases
    // below change it step by step.
    WSUpdateCheckReceivedEvent e;

    // No update, started at start-up: nothing at all.
    QKPluginUpdateDialog::presentUpdateCheckResult (e, &panel);
    EXPECT_EQ (numDialogWindows(), 0);
    EXPECT_TRUE (boxes.empty());

    // No update, asked for: the information box with the version.
    e.userInitiated = true;
    // The same result as before, but now the user is waiting for an answer, so it may not be
    // passed over in silence.
    QKPluginUpdateDialog::presentUpdateCheckResult (e, &panel);
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (boxes[0].caption, "Glanceway");
    EXPECT_EQ (boxes[0].text, QKStringTable::get (QKStringTable::noUpdateMessage).replace ("@VERSION@", "1.1.0"));
    EXPECT_TRUE (boxes[0].text.contains ("1.1.0"));
    EXPECT_FALSE (boxes[0].text.contains ("@VERSION@"));
    EXPECT_EQ (numDialogWindows(), 0);

    // An update: the dialog, and no box.
    e.updateRequired = true;
    e.newVersion = "1.2.0";
    // The event still counts as asked for by the user, yet no second box appears: the dialog is
    // the answer, and the single box is the one from the step before.
    QKPluginUpdateDialog::presentUpdateCheckResult (e, &panel);
    EXPECT_EQ (numDialogWindows(), 1);
    EXPECT_EQ (boxes.size(), 1u);

    // A second result while it is open shows nothing more.
    QKPluginUpdateDialog::presentUpdateCheckResult (e, &panel);
    EXPECT_EQ (numDialogWindows(), 1);
}

TEST_F (DialogTest, UpdateResultWhileTheAboutBoxIsOpenShowsNothing)
{
    auto* about = new AboutDialog();
    ASSERT_TRUE (showModalDialog (about, nullptr, {}));

    WSUpdateCheckReceivedEvent e;
    e.updateRequired = true;
    QKPluginUpdateDialog::presentUpdateCheckResult (e, nullptr);

    // The count alone would not tell which dialog survived, so the window's name is checked as
    // well. A null parent is accepted here.
    EXPECT_EQ (numDialogWindows(), 1);
    EXPECT_EQ (windowOf (about)->getName(), QKStringTable::get (QKStringTable::aboutWindowTitle));
}

TEST_F (DialogTest, MessageBoxesCarryTheProductNameAndTheirIcon)
{
    // The hook from SetUp takes both calls, so no box is opened and the entries are there as soon
    // as the calls return.
    showWarningMessageBox ("careful");
    showInfoMessageBox ("fyi");

    ASSERT_EQ (boxes.size(), 2u);
    EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (boxes[0].text, "careful");
    EXPECT_EQ (boxes[1].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (boxes[1].caption, "Glanceway");
}
