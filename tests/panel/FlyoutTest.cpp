// The flyout menu as the host receives it (records checked byte by byte), its marks for the
// settings, the host's capacity, and the commands with the host's colour picker.
#include "PanelTestSupport.h"

#include "AEModalDialog.h"

#include <cstddef>
#include <cstring>

using namespace paneltest;

namespace
{
    // populate() reads the host array as raw bytes at the fixed positions 0, 4, 8, 12 and 16 with
    // a stride of 24, so these assertions are what make those numbers valid. The enabled byte at 8
    // is followed by three bytes of padding, and the text pointer fills bytes 16 to 23. A header
    // or build with another layout stops at compile time instead of yielding shifted values.
    static_assert (sizeof (AEGP_FlyoutMenuItem) == 24, "the host's flyout record is 24 bytes");
    static_assert (offsetof (AEGP_FlyoutMenuItem, indent) == 0, "indent at 0");
    static_assert (offsetof (AEGP_FlyoutMenuItem, type) == 4, "mark at 4");
    static_assert (offsetof (AEGP_FlyoutMenuItem, enabledB) == 8, "enabled at 8");
    static_assert (offsetof (AEGP_FlyoutMenuItem, cmdID) == 12, "command at 12");
    static_assert (offsetof (AEGP_FlyoutMenuItem, utf8NameZ) == 16, "text at 16");

    // One record unpacked from the host array. The enabled byte is widened to int, so a value such
    // as 0xAB left from the fill pattern would show up as 171 instead of passing for true. The
    // text is a borrowed pointer into the module's strings.
    struct Entry
    {
        A_long indent, mark;
        int enabled;
        A_long command;
        const char* text;   // null for separators

        bool operator== (const Entry& o) const
        {
            // Texts compare by content, and null equals only null: a separator with an empty
            // string would not match. The null tests come first because strcmp must not receive a
            // null pointer.
            return indent == o.indent && mark == o.mark && enabled == o.enabled && command == o.command
                && ((text == nullptr && o.text == nullptr) || (text != nullptr && o.text != nullptr && std::strcmp (text, o.text) == 0));
        }
    };

    // GoogleTest finds this by argument-dependent lookup and prints the fields of both entries
    // when a comparison fails. The null test matters here too, as streaming a null char pointer is
    // undefined.
    std::ostream& operator<< (std::ostream& s, const Entry& e)
    {
        return s << "{" << e.indent << "," << e.mark << "," << e.enabled << "," << e.command << ","
                 << (e.text != nullptr ? e.text : "null") << "}";
    }

    // Separators carry mark 3, command 0 and no text, and count as enabled. In the other entries
    // mark 1 is a switched-on toggle and mark 2 the chosen entry of a group.
    const Entry sep { 1, 3, 1, 0, nullptr };

    struct Flyout : InProcessPlugin
    {
        void SetUp() override
        {
            InProcessPlugin::SetUp();
            // A fatal assertion in SetUp makes GoogleTest skip the test body, so the tests can use
            // the panel without checking again that it opened.
            ASSERT_TRUE (load());
            ASSERT_NE (openPanel(), nullptr);

            // The fixture's stored document turned the start-up check off; the menu starts from
            // the defaults here.
            PreviewSettings::startupUpdateCheck = true;
        }

        // Needs the panel opened in SetUp, because the lookup result is dereferenced straight
        // away.
        WorkspacePanels::Panel& hostPanel() { return *host->panels().find (panelMatchName); }

        /** What the module writes into a host array of `capacity` records, read back as raw bytes. */
        std::vector<Entry> populate (A_long capacity, A_long& count, A_Err& error, std::vector<std::uint8_t>* rawOut = nullptr)
        {
            // Two spare records (48 bytes) follow the announced room, and everything starts as
            // 0xAB, so a write past the capacity leaves a trace. Capacity 5 gives 5 * 24 + 48 =
            // 168 bytes. A negative capacity is clamped to 0 before the conversion to size_t and
            // gives just the 48 spare bytes.
            std::vector<std::uint8_t> raw ((size_t) std::max<A_long> (capacity, 0) * 24 + 48, 0xAB);
            // The count goes both ways: the room goes in, the number of records written comes out.
            count = capacity;
            error = hostPanel().functions.PopulateFlyout (hostPanel().refcon, reinterpret_cast<AEGP_FlyoutMenuItem*> (raw.data()), &count);

            std::vector<Entry> entries;
            // Bounded by both numbers, so a reported count above the capacity cannot turn spare
            // bytes into entries. With a capacity of 0 or less nothing is read.
            for (A_long i = 0; i < std::min (count, capacity); ++i)
            {
                const auto* p = raw.data() + i * 24;
                Entry e {};
                // Copying bytes instead of reading through the record type keeps the check
                // independent of the struct's member access and of the buffer's alignment.
                std::memcpy (&e.indent, p + 0, 4);
                std::memcpy (&e.mark, p + 4, 4);
                e.enabled = p[8];
                std::memcpy (&e.command, p + 12, 4);
                const A_u_char* text = nullptr;
                std::memcpy (&text, p + 16, sizeof (text));
                // The pointer stays usable after raw is gone, because it refers to the module's
                // text and not to the buffer.
                e.text = reinterpret_cast<const char*> (text);
                entries.push_back (e);
            }

            if (rawOut != nullptr)
                *rawOut = raw;
            return entries;
        }

        // The whole menu, requested with room for exactly its twenty records. Tests index the
        // result directly, for example menu()[1] for the lock entry, and so depend on the count
        // checked here.
        std::vector<Entry> menu()
        {
            A_long count = 0;
            A_Err error = 0;
            auto entries = populate (20, count, error);
            EXPECT_EQ (error, A_Err_NONE);
            EXPECT_EQ (count, 20);
            return entries;
        }

        A_Err command (A_long id) { return hostPanel().functions.DoFlyoutCommand (hostPanel().refcon, id); }

        std::map<A_long, A_long> marks()
        {
            std::map<A_long, A_long> m;
            // Separators and the two group headings share command 0 and would overwrite each other
            // in the map, so they are left out. Of twenty records, six separators and two headings
            // drop away and twelve commands remain.
            for (const auto& e : menu())
                if (e.command != 0)
                    m[e.command] = e.mark;
            return m;
        }
    };
}

TEST_F (Flyout, TheTwentyRecordsAreWhatTheHostExpectsByteForByte)
{
    // The state right after SetUp: no item is shown, so the lock entry is disabled, and the
    // settings have their defaults. Indent 2 puts an entry under the heading before it. The
    // headings have command 0 like separators, but carry a text and mark 0.
    const std::vector<Entry> expected {
        sep,
        { 1, 0, 0, 41, "Lock Current Item" },
        sep,
        { 1, 0, 1, 0, "Preview Background" },
        { 2, 2, 1, 30, "Transparency Grid" },
        { 2, 0, 1, 31, "Custom Color" },
        { 2, 0, 1, 32, "Composition Background" },
        { 1, 0, 1, 0, "Scaling Mode" },
        { 2, 0, 1, 34, "Fit" },
        { 2, 2, 1, 33, "Fit Up To 100%" },
        sep,
        { 1, 1, 1, 40, "Show Info" },
        sep,
        { 1, 1, 1, 36, "Autoplay" },
        { 1, 1, 1, 37, "Loop Playback" },
        sep,
        { 1, 1, 1, 38, "Check For Update On Startup" },
        { 1, 0, 1, 39, "Check For Update Now" },
        sep,
        { 1, 0, 1, 42, "About Glanceway" },
    };

    A_long count = 0;
    A_Err error = 0;
    std::vector<std::uint8_t> raw;
    // Room for 24 records, four more than the menu has. With the two spare records, 144 bytes from
    // offset 480 on must keep the fill pattern.
    const auto entries = populate (24, count, error, &raw);
    ASSERT_EQ (error, A_Err_NONE);
    ASSERT_EQ (count, 20);
    // Fatal, since the loop below indexes both vectors by the expected size.
    ASSERT_EQ (entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (entries[i], expected[i]) << "entry " << i;

    // The records beyond the menu are untouched, and the texts outlive the call.
    for (size_t i = 20 * 24; i < raw.size(); ++i)
        ASSERT_EQ (raw[i], 0xAB) << "byte " << i;

    const auto again = menu();
    // Compares the two addresses, not the characters: a text rebuilt for each request would fail
    // here even with equal wording.
    EXPECT_EQ (again[19].text, entries[19].text);
}

TEST_F (Flyout, AHostWithLessRoomGetsAsManyEntriesAsFitAndTheirNumber)
{
    // 5 cuts the menu inside the background group, 19 is one short of the full menu, and 0 and -3
    // leave no room at all. In the last two cases the call still succeeds and reports 0.
    for (A_long capacity : { 5, 1, 0, 19, -3 })
    {
        SCOPED_TRACE (capacity);
        A_long count = 0;
        A_Err error = 0;
        std::vector<std::uint8_t> raw;
        const auto entries = populate (capacity, count, error, &raw);
        const A_long fitted = std::max<A_long> (capacity, 0);

        EXPECT_EQ (error, A_Err_NONE);
        EXPECT_EQ (count, fitted);   // never a count of entries the host did not receive
        ASSERT_EQ ((A_long) entries.size(), fitted);
        if (fitted >= 2)
            EXPECT_STREQ (entries[1].text, "Lock Current Item");

        // Checking starts at the first byte after the last record that fits. For capacity 5 that
        // is byte 120 of 168, so even a partly written sixth record is caught.
        for (size_t i = (size_t) fitted * 24; i < raw.size(); ++i)
            ASSERT_EQ (raw[i], 0xAB) << "byte " << i << " written past the capacity";
    }

    // Through the host's own copy as well.
    const auto viaHost = host->panelFlyout (panelMatchName, 5);
    EXPECT_EQ (viaHost.error, A_Err_NONE);
    EXPECT_EQ (viaHost.reportedCount, 5);
    EXPECT_EQ (viaHost.entries.size(), 5u);
}

TEST_F (Flyout, MarksAreRebuiltFromTheSettingsOnEveryRequest)
{
    using namespace PreviewSettings;

    struct Case { const char* what; std::function<void()> change; std::map<A_long, A_long> expected; };
    // The changes add up, since a case sets only what it names. The toggles switched off in the
    // second case therefore stay at mark 0 in the two after it. Background types 1, 2 and 3 mark
    // commands 30, 31 and 32, scaling modes 0 and 1 mark 33 and 34, and other values leave their
    // group without a mark.
    const std::vector<Case> cases {
        { "defaults", [] {},
          { { 41, 0 }, { 30, 2 }, { 31, 0 }, { 32, 0 }, { 34, 0 }, { 33, 2 }, { 40, 1 }, { 36, 1 }, { 37, 1 }, { 38, 1 }, { 39, 0 }, { 42, 0 } } },
        { "settings changed behind the menu's back",
          [] { backgroundType = 3; scalingMode = 1; showInfo = false; autoPlay = false; loopPlayback = false; startupUpdateCheck = false; },
          { { 41, 0 }, { 30, 0 }, { 31, 0 }, { 32, 2 }, { 34, 2 }, { 33, 0 }, { 40, 0 }, { 36, 0 }, { 37, 0 }, { 38, 0 }, { 39, 0 }, { 42, 0 } } },
        { "values only a stored document can hold", [] { backgroundType = 0; scalingMode = 2; },
          { { 41, 0 }, { 30, 0 }, { 31, 0 }, { 32, 0 }, { 34, 0 }, { 33, 0 }, { 40, 0 }, { 36, 0 }, { 37, 0 }, { 38, 0 }, { 39, 0 }, { 42, 0 } } },
        { "custom colour", [] { backgroundType = 2; scalingMode = 7; },
          { { 41, 0 }, { 30, 0 }, { 31, 2 }, { 32, 0 }, { 34, 0 }, { 33, 0 }, { 40, 0 }, { 36, 0 }, { 37, 0 }, { 38, 0 }, { 39, 0 }, { 42, 0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.change();
        // The settings are written directly, with no command and no tick in between, so the marks
        // can only be right if they are worked out during the request.
        EXPECT_EQ (marks(), c.expected);
    }
}

TEST_F (Flyout, TheLockEntryIsGreyedUntilAnItemIsShownAndCheckedWhileLocked)
{
    EXPECT_EQ (menu()[1].enabled, 0);
    // Choosing the disabled entry is not an error for the host. The command is accepted and leaves
    // the panel unlocked.
    EXPECT_EQ (command (41), A_Err_NONE);
    EXPECT_EQ (menu()[1].mark, 0);

    auto& comp = addComp ("Comp", 16, 16, { 1, 0, 0, 0 });
    select (&comp);
    // The panel asks the host for the active item on its ticks, so without this one the selection
    // would not have reached the menu.
    tick();
    EXPECT_EQ (menu()[1].enabled, 1);
    EXPECT_EQ (menu()[1].mark, 0);

    EXPECT_EQ (command (41), A_Err_NONE);
    EXPECT_EQ (menu()[1].mark, 1);

    // Locked, the entry stays usable even when nothing is shown.
    select (nullptr);
    // This tick lets the panel notice that nothing is active any more. An entry enabled by the
    // host's selection alone would be greyed now, and the user could not unlock.
    tick();
    EXPECT_EQ (menu()[1].enabled, 1);
    EXPECT_EQ (command (41), A_Err_NONE);
    EXPECT_EQ (menu()[1].mark, 0);
}

TEST_F (Flyout, CommandsChangeTheSettingsAndTheContent)
{
    using namespace PreviewSettings;

    struct Case { A_long id; std::function<bool()> holds; };
    // One continuous script, not independent cases. 32 comes before 30 because type 1 is the
    // default and 30 would otherwise change nothing, and a repeated toggle switches back. Among
    // the placement flags, 292 is centred (36) plus onlyReduceInSize (256), and 804 is centred
    // plus doNotResize (768). The last two commands, 0 and 99, have no action: they return no
    // error and leave background type 1 and scaling mode 0 from the steps before.
    const std::vector<Case> cases {
        { 32, [this] { return backgroundType == 3 && content().getBackground().type == 3; } },
        { 30, [this] { return backgroundType == 1 && content().getBackground().type == 1 && content().getBackground().colour == 0; } },
        { 34, [this] { return scalingMode == 1 && content().getImageView().getImagePlacement().testFlags (juce::RectanglePlacement::centred)
                                               && ! content().getImageView().getImagePlacement().testFlags (juce::RectanglePlacement::onlyReduceInSize); } },
        { 35, [this] { return scalingMode == 2 && content().getImageView().getImagePlacement().testFlags (juce::RectanglePlacement::doNotResize)
                                               && content().getVideoPlayer().videoPlacement.getFlags() == 804; } },
        { 33, [this] { return scalingMode == 0 && content().getImageView().getImagePlacement().getFlags() == 292
                                               && content().getVideoPlayer().videoPlacement.getFlags() == 292; } },
        { 36, [] { return ! autoPlay; } },
        { 36, [] { return autoPlay; } },
        { 37, [] { return ! loopPlayback; } },
        { 38, [] { return ! startupUpdateCheck; } },
        { 38, [] { return startupUpdateCheck; } },
        { 40, [this] { return ! showInfo; } },
        { 0,  [] { return backgroundType == 1 && scalingMode == 0; } },
        { 99, [] { return backgroundType == 1 && scalingMode == 0; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (command (c.id), A_Err_NONE);
        // Checked right after the command without a tick, so a setting and the content it controls
        // must change within the call itself.
        EXPECT_TRUE (c.holds());
    }
}

TEST_F (Flyout, CustomColorAsksThePickerAndACancelChangesNothing)
{
    using namespace PreviewSettings;
    // Starts from a type other than custom, so a cancel that still switched to the custom
    // background would be noticed.
    backgroundType = 3;
    backgroundColor = 0xFF204060u;

    host->colors().scriptPickerCancel();
    EXPECT_EQ (command (31), A_Err_NONE);
    EXPECT_EQ (backgroundType, 3);
    EXPECT_EQ (backgroundColor, 0xFF204060u);
    EXPECT_EQ (content().getBackground().type, 3);

    ASSERT_EQ (host->colors().pickerRequests.size(), 1u);
    // A reference into the host's list, so it is read before the next pick could add to that list.
    const auto& request = host->colors().pickerRequests.back();
    EXPECT_EQ (request.title, "Pick background color");
    // The picker opens with the stored colour although another background type is active. Channels
    // are scaled by 255, so 0x20 becomes about 0.1255, and the tolerance is about half of one
    // 8-bit step (1/255 = 0.0039).
    EXPECT_NEAR (request.sample.red, 0x20 / 255.0, 0.002);
    EXPECT_NEAR (request.sample.green, 0x40 / 255.0, 0.002);
    EXPECT_NEAR (request.sample.blue, 0x60 / 255.0, 0.002);

    host->colors().scriptPickerColor ({ 1.0f, 1.0f, 0.5f, 0.0f });
    EXPECT_EQ (command (31), A_Err_NONE);
    EXPECT_EQ (backgroundType, 2);
    // The picked colour is given as alpha, red, green, blue. Green 0.5 * 255 = 127.5 is cut to
    // 127, which is 0x7F and not 0x80.
    EXPECT_EQ (backgroundColor, 0xFFFF7F00u);
    EXPECT_EQ (content().getBackground().type, 2);
    EXPECT_EQ (content().getBackground().colour, 0xFFFF7F00u);
    EXPECT_EQ (marks()[31], 2);

    // A failing host picker is a cancel too, and no error for the host.
    host->colors().scriptPickerCancel (77);
    // The colour from the successful pick must survive the host's error 77, and the command still
    // returns no error.
    EXPECT_EQ (command (31), A_Err_NONE);
    EXPECT_EQ (backgroundColor, 0xFFFF7F00u);
}

TEST_F (Flyout, AboutOpensOneDialogHoweverOftenItIsPicked)
{
    EXPECT_EQ (command (42), A_Err_NONE);
    EXPECT_EQ (command (42), A_Err_NONE);
    // Runs whatever the two commands may have queued, so a second dialog opened with a delay would
    // be counted too.
    drainMessages();

    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    closeAllModalWindows();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // Once the first dialog is closed the command works again: what blocks a second one is the
    // open dialog, not the fact that one was shown before.
    EXPECT_EQ (command (42), A_Err_NONE);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
}
