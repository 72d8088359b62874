// The library's host queries against the stand-in host: results, texts from UTF-16 memory handles
// (non-BMP characters included), host errors, and memory handles freed on every path.
#include "PanelTestSupport.h"

#include "AEHostQueries.h"
#include "QKException.h"
#include "ScopedRenderOptions.h"

using namespace paneltest;

namespace
{
    // Loads the module without opening a panel, so the calls and handles counted in these tests
    // come from the queries themselves and not from a panel's ticks.
    struct HostQueries : InProcessPlugin
    {
        void SetUp() override
        {
            InProcessPlugin::SetUp();
            ASSERT_TRUE (load());
        }

        AEGP_ItemH handle (ProjectItem& item) { return ProjectModel::handleOf (item); }

        // Turns the outcome of a call into one number: 0 when nothing is thrown, the host's error
        // for an AEException, and -1 for any other type. A plain A_Err thrown for a missing suite
        // would give -1 here, so a test expecting 7 also checks the type of the exception.
        template <typename Fn>
        int hostErrorOf (Fn&& fn)
        {
            try { fn(); }
            catch (const AEException& e) { return e.aeError; }
            catch (...) { return -1; }
            return 0;
        }
    };

    // Characters outside the Basic Multilingual Plane travel as surrogate pairs in UTF-16.
    const char* const unicodeName = "Clip \xF0\x9F\x8E\xAC \xC3\x9C\x62\x65rsicht \xF0\x9D\x84\x9E";
}

TEST_F (HostQueries, TheActiveItemIsNullWithoutOneAndTheSelectedOneOtherwise)
{
    auto& comp = addComp ("Comp", 64, 48, { 1, 0, 0, 0 });

    EXPECT_EQ (getActiveItem(), nullptr);

    select (&comp);
    EXPECT_EQ (getActiveItem(), handle (comp));
    EXPECT_TRUE (isItemSelected (handle (comp)));

    // Deselecting leaves the item active. The host treats the two as separate facts, and the
    // queries must not derive one from the other.
    host->project().setSelected (&comp, false);
    EXPECT_EQ (getActiveItem(), handle (comp));
    EXPECT_FALSE (isItemSelected (handle (comp)));
}

TEST_F (HostQueries, AnySelectionAnswerOtherThanZeroCountsAsSelected)
{
    // Static because the replacement below is stored as a plain function pointer. A lambda
    // converts to one only without captures, and without captures it can reach only variables of
    // static storage.
    static A_Boolean answer = 0;
    basic->item.AEGP_IsItemSelected = [] (AEGP_ItemH, A_Boolean* selected) -> A_Err { *selected = answer; return 0; };

    auto& comp = addComp ("Comp", 64, 48, { 1, 0, 0, 0 });

    for (A_Boolean value : { 0, 1, 2, 255 })
    {
        answer = value;
        // The comparison is against zero, so 2 and 255 must both give true. The cast makes a
        // failure print the number instead of a character.
        EXPECT_EQ (isItemSelected (handle (comp)), value != 0) << (int) value;
    }
}

TEST_F (HostQueries, NamesAndPathsKeepCharactersOutsideTheBasicPlaneAndFreeTheirHandles)
{
    // The file name has its own character outside the basic plane, so the path is tested as hard
    // as the item name.
    const std::string path = files.path (std::string ("\xF0\x9F\x93\xB7 still ") + unicodeName + ".png");
    // The picture must really exist, because the path that comes back is used below to find it on
    // disk.
    writeSolidPng (path, 4, 4, 0xff102030);
    auto& still = addStill (unicodeName, path, 4, 4);

    // Taken after the item is set up, so the difference counts just the handles of the two text
    // queries.
    const auto before = host->memory().allocatedCount();

    const auto name = getItemName (handle (still));
    EXPECT_EQ (name, juce::String::fromUTF8 (unicodeName));
    // Five for "Clip ", one for the first symbol, one space, nine letters, one space and the last
    // symbol make 18. The same text takes 20 units in UTF-16.
    EXPECT_EQ (name.length(), 18);   // each non-BMP character is one character, not two

    const auto footagePath = getFootagePath (getMainFootageFromItem (handle (still)));
    EXPECT_EQ (footagePath, juce::String::fromUTF8 (path.c_str()));
    EXPECT_TRUE (juce::File (footagePath).existsAsFile());

    // One handle for the name and one for the path. Together with a live count of 0 this shows
    // that both were really allocated and then freed, not that none were needed.
    EXPECT_EQ (host->memory().allocatedCount(), before + 2);
    EXPECT_EQ (host->memory().liveCount(), 0u) << host->balance().text();
    // Freeing must come after unlocking. A handle freed while still locked would leave the live
    // count at 0 and be visible only here.
    EXPECT_EQ (host->memory().freedWhileLocked(), 0u);
}

TEST_F (HostQueries, TextHandlesAreFreedWhenLockingOrUnlockingFails)
{
    const std::string path = files.path ("still.png");
    writeSolidPng (path, 4, 4, 0xff102030);
    auto& still = addStill ("Still", path, 4, 4);
    // Fetched before a fault is set, so the failures below belong to the text queries alone.
    const auto footage = getMainFootageFromItem (handle (still));

    struct Case { const char* function; A_Err error; };
    // Two different numbers, so an error passed on from the wrong place could not match by chance.
    // With the second fault the text has already been read when the unlock fails.
    for (const Case c : { Case { "AEGP_LockMemHandle", 9 }, Case { "AEGP_UnlockMemHandle", 11 } })
    {
        SCOPED_TRACE (c.function);
        const auto allocatedBefore = host->memory().allocatedCount();
        host->faults().failFunction (c.function, c.error);

        EXPECT_EQ (hostErrorOf ([&] { getItemName (handle (still)); }), c.error);
        EXPECT_EQ (hostErrorOf ([&] { getFootagePath (footage); }), c.error);

        host->faults().clear();
        // The host did hand out both handles although the queries failed, so the live count of 0
        // means the error path freed them.
        EXPECT_EQ (host->memory().allocatedCount(), allocatedBefore + 2);
        EXPECT_EQ (host->memory().liveCount(), 0u) << host->balance().text();
    }

    // A free that fails is reported too, not swallowed.
    host->faults().failFunctionOnCall ("AEGP_FreeMemHandle", 12, 1);
    // The text is complete by the time of the free, and the query still throws the host's 12
    // instead of returning it.
    EXPECT_EQ (hostErrorOf ([&] { getItemName (handle (still)); }), 12);
    host->faults().clear();
}

TEST_F (HostQueries, AFailedHostCallIsAnAEExceptionWithTheHostsNumber)
{
    auto& comp = addComp ("Comp", 64, 48, { 1, 0, 0, 0 });

    struct Case { const char* function; std::function<void()> call; };
    // Each entry names the host function that fails and a query that reaches it. The last one
    // needs a composition handle first, and that lookup works because its function is not the
    // failing one.
    const std::vector<Case> cases {
        { "AEGP_GetActiveItem",        [&] { getActiveItem(); } },
        { "AEGP_IsItemSelected",       [&] { isItemSelected (handle (comp)); } },
        { "AEGP_GetItemType",          [&] { getItemType (handle (comp)); } },
        { "AEGP_GetItemName",          [&] { getItemName (handle (comp)); } },
        { "AEGP_GetItemID",            [&] { getItemID (handle (comp)); } },
        { "AEGP_GetItemFlags",         [&] { getItemFlags (handle (comp)); } },
        { "AEGP_GetItemDuration",      [&] { getItemDuration (handle (comp)); } },
        { "AEGP_GetItemCurrentTime",   [&] { getItemCurrentTime (handle (comp)); } },
        { "AEGP_GetCompFromItem",      [&] { getCompFromItem (handle (comp)); } },
        { "AEGP_GetCompBGColor",       [&] { getCompBGColor (getCompFromItem (handle (comp))); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.function);
        host->faults().failFunction (c.function, 7);
        EXPECT_EQ (hostErrorOf (c.call), 7);
        host->faults().clear();
        // The same call works once the fault is gone. This ties the 7 to the named function and
        // shows that a failure leaves nothing behind that spoils later calls.
        EXPECT_EQ (hostErrorOf (c.call), 0);
    }

    EXPECT_EQ (host->memory().liveCount(), 0u);
}

TEST_F (HostQueries, ItemFactsComeThroughUnchanged)
{
    const std::string path = files.path ("still.png");
    writeSolidPng (path, 4, 4, 0xff102030);
    auto& still = addStill ("Still", path, 4, 4);
    auto& comp = addComp ("Comp", 64, 48, { 1, 0, 0, 0 });
    // 250/25 could be reduced to 10/1 and -3/7 has no exact decimal form. Value and scale must
    // both come back as set, which a detour through seconds would not manage.
    comp.duration = { 250, 25 };
    comp.currentTime = { -3, 7 };

    std::vector<std::string> frames;
    for (int i = 0; i < 5; ++i)
    {
        frames.push_back (files.path ("frame" + std::to_string (i) + ".png"));
        writeSolidPng (frames.back(), 4, 4, 0xff000000u | (juce::uint32) i);
    }
    auto& sequence = addSequence ("Sequence", frames, 4, 4);
    sequence.nativeFps = 29.97;

    EXPECT_EQ (getItemType (handle (comp)), 2);
    EXPECT_EQ (getItemType (handle (still)), 4);
    EXPECT_EQ (getItemID (handle (comp)), comp.id);
    // The whole flag word is compared, so no bit may be dropped or added on the way.
    EXPECT_EQ (getItemFlags (handle (still)), (juce::uint32) still.flags());
    EXPECT_NE (getItemFlags (handle (still)) & 0x40u, 0u);

    const auto duration = getItemDuration (handle (comp));
    EXPECT_EQ (duration.value, 250);
    EXPECT_EQ (duration.scale, 25u);
    const auto now = getItemCurrentTime (handle (comp));
    EXPECT_EQ (now.value, -3);
    EXPECT_EQ (now.scale, 7u);

    EXPECT_EQ (getFootageNumFiles (getMainFootageFromItem (handle (sequence))), 5);
    // A still is a sequence of one file, not of zero.
    EXPECT_EQ (getFootageNumFiles (getMainFootageFromItem (handle (still))), 1);
    EXPECT_DOUBLE_EQ (getFootageInterpretation (handle (sequence)).native_fpsF, 29.97);

    // The main footage's interpretation, never the proxy's.
    const auto calls = host->callLog().callsTo ("AEGP_GetFootageInterpretation");
    // No mark limits the search, so it covers the whole log so far. The frame rate check just
    // above is the one query that should have asked for an interpretation.
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_NE (calls[0].arguments.find ("proxy=0"), std::string::npos) << calls[0].arguments;
}

TEST_F (HostQueries, CompositionColoursAreTruncatedNotRounded)
{
    struct Case { AEGP_ColorVal colour; juce::uint32 expected; };
    const Case cases[] = {
        { { 1.0, 0.5, 0.25, 0.0 },        0xFF7F3F00u },
        { { 1.0, 1.0, 1.0, 1.0 },         0xFFFFFFFFu },
        { { 0.0, 0.0, 0.0, 0.0 },         0x00000000u },
        { { 1.0, 0.999, 0.998, 0.0039 },  0xFFFEFE00u },   // 254.7 -> 254, 0.99 -> 0
        { { 0.5, 0.1, 0.2, 0.3 },         0x7F19334Cu },
    };

    for (const auto& c : cases)
    {
        auto& comp = addComp ("Comp", 8, 8, c.colour);
        EXPECT_EQ (getCompBGColor (getCompFromItem (handle (comp))), c.expected)
            << c.colour.alphaF << " " << c.colour.redF << " " << c.colour.greenF << " " << c.colour.blueF;
    }
}

TEST_F (HostQueries, TextConversionsTakeNullEmptyAndBrokenTextsCalmly)
{
    EXPECT_EQ (utf16ToString (nullptr), juce::String());
    // The terminator is the first unit. Like null this gives an empty string, but by way of
    // reading the text.
    const A_UTF16Char empty[] = { 0 };
    EXPECT_EQ (utf16ToString (empty), juce::String());

    const A_UTF16Char pair[] = { u'a', 0xD834, 0xDD1E, u'b', 0 };   // a, U+1D11E, b
    const auto text = utf16ToString (pair);
    EXPECT_EQ (text.length(), 3);
    // Indexing yields whole code points, so the pair counts once and b follows at index 2.
    EXPECT_EQ ((juce::uint32) text[1], 0x1D11Eu);

    // Lone surrogates are no characters: each becomes U+FFFD, and nothing is read past the end.
    const A_UTF16Char broken[] = { 0xD834, u'x', 0xDD1E, 0xD834, 0 };
    // Three ways to be alone: a first half followed by an ordinary letter, a second half with
    // nothing before it, and a first half right before the terminator. The x must survive instead
    // of being taken as a partner, and the final half must not swallow the terminator. Four units
    // give four characters.
    const auto repaired = utf16ToString (broken);
    ASSERT_EQ (repaired.length(), 4);
    EXPECT_EQ ((juce::uint32) repaired[0], 0xFFFDu);
    EXPECT_EQ ((juce::uint32) repaired[1], (juce::uint32) 'x');
    EXPECT_EQ ((juce::uint32) repaired[2], 0xFFFDu);
    EXPECT_EQ ((juce::uint32) repaired[3], 0xFFFDu);

    const auto mark = host->callLog().mark();
    EXPECT_EQ (memHandleToString (nullptr), juce::String());
    // A null handle is answered without asking the host, so it is never passed to the lock call.
    EXPECT_EQ (host->callLog().count ("AEGP_LockMemHandle", mark), 0u);
}

TEST_F (HostQueries, MemHandleToStringUnlocksButLeavesTheHandleToItsOwner)
{
    auto* memory = AESuiteHandler::getMemorySuite();
    // The handle belongs to this test. Unlike the name and path queries, which free what the host
    // gave them, the conversion must hand it back intact.
    const auto h = host->memory().allocateUtf16 (u"caf\u00e9 \U0001F600", "test text");
    ASSERT_NE (h, nullptr);

    EXPECT_EQ (memHandleToString (h), juce::String::fromUTF8 ("caf\xC3\xA9 \xF0\x9F\x98\x80"));
    ASSERT_NE (host->memory().find (h), nullptr);
    // The lock taken for reading has been released, so the owner can free the handle without doing
    // so under a lock.
    EXPECT_EQ (host->memory().find (h)->lockCount, 0);

    EXPECT_EQ (memory->AEGP_FreeMemHandle (h), A_Err_NONE);
}

TEST_F (HostQueries, AMissingSuiteIsTheHandlersError516BeforeAnyCall)
{
    // Neither suite has been asked for yet: the library acquires suites on first use.
    host->faults().missingSuite (kAEGPCompSuite, 15);
    host->faults().missingSuite (kAEGPRenderOptionsSuite, 3);

    auto& comp = addComp ("Comp", 8, 8, { 1, 0, 0, 0 });
    const auto mark = host->callLog().mark();

    int thrown = 0;
    // A missing suite is reported as a plain A_Err and not as an AEException, so a handler for the
    // exception class would not catch it.
    try { getCompFromItem (handle (comp)); } catch (A_Err e) { thrown = e; }
    EXPECT_EQ (thrown, 516);

    thrown = 0;
    // Null will do as the handle, because acquiring the suite fails before the handle is used.
    try { disposeRenderOptions (nullptr); } catch (A_Err e) { thrown = e; }
    EXPECT_EQ (thrown, 516);

    EXPECT_EQ (host->callLog().count ("AEGP_GetCompFromItem", mark), 0u);

    // The holder swallows it.
    ScopedRenderOptions holder ((AEGP_RenderOptionsH) 0x1234);
    // The made-up handle is never passed to the host, as the suite it would need cannot be
    // acquired. The holder must be empty afterwards even though nothing was disposed.
    EXPECT_NO_THROW (holder.reset());
    EXPECT_EQ (holder.get(), nullptr);
}

TEST_F (HostQueries, ScopedRenderOptionsDisposesOnceAndSwallowsAFailure)
{
    auto& comp = addComp ("Comp", 8, 8, { 1, 0, 0, 0 });
    auto* options = AESuiteHandler::getRenderOptionsSuite();

    AEGP_RenderOptionsH a = nullptr, b = nullptr;
    ASSERT_EQ (options->AEGP_NewFromItem (host->options().pluginId, handle (comp), &a), A_Err_NONE);
    ASSERT_EQ (options->AEGP_NewFromItem (host->options().pluginId, handle (comp), &b), A_Err_NONE);

    {
        // The holder takes over both handles in turn: a on construction, b through reset(). From
        // here on the test must not dispose a itself.
        ScopedRenderOptions holder (a);
        holder.reset (b);   // a goes now
        EXPECT_EQ (host->renderer().optionsDisposed, 1u);

        // Set while the holder is still alive, so that its destructor meets the failure. An
        // exception leaving a destructor would end the program.
        host->faults().failFunction ("AEGP_Dispose", 3);
    }   // b's disposal fails and is swallowed

    host->faults().clear();
    EXPECT_EQ (host->callLog().count ("AEGP_Dispose"), 2u);
    // The failed call counts as one of the two but released nothing, so b still exists in the
    // host. The fault has to be cleared first, or this call would fail as well.
    EXPECT_EQ (options->AEGP_Dispose (b), A_Err_NONE);   // what the failed disposal left behind
}
