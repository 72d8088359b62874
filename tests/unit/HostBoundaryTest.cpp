/*
 * Checks how exceptions become error codes at the edge to the host, which codes the two exception
 * types carry, and that ZeroingByteBuffer holds a string's bytes with their terminator.
 */
#include "AEHostBoundary.h"
#include "AEPanelInfo.h"

#include <gtest/gtest.h>
#include <functional>

TEST (HostBoundary, FailuresBecomeHostErrorCodes)
{
    struct Case { const char* what; std::function<void()> body; A_Err expected; };
    // A thrown A_Err passes through unchanged and a failed allocation becomes 4. The other
    // failures collapse to 1, so the 5 inside QKException does not reach the host.
    const Case cases[] =
    {
        { "success",            [] {},                                         0 },
        { "missing held suite", [] { throw (A_Err) 13; },                      13 },
        { "missing suite",      [] { throw (A_Err) 516; },                     516 },
        { "allocation",         [] { throw std::bad_alloc(); },                4 },
        { "library failure",    [] { throw QKException (5); },                 1 },
        { "host call failure",  [] { throw AEException (7); },                 1 },
        { "empty function",     [] { std::function<void()> f; f(); },          1 },
        { "anything else",      [] { throw std::runtime_error ("x"); },        1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hostBoundary (c.body), c.expected) << c.what;
}

TEST (HostBoundary, ExceptionsCarryTheirCodes)
{
    const QKException plain (4);
    EXPECT_EQ (plain.code, 4);
    EXPECT_TRUE (plain.message.isEmpty());

    const AEException host (7);
    EXPECT_EQ (host.code, 1);
    EXPECT_EQ (host.aeError, 7);
    EXPECT_TRUE (host.message.isEmpty());
}

TEST (ZeroingByteBuffer, HoldsTheUtf8BytesAndOneZero)
{
    const auto text = juce::String::fromUTF8 ("Gl\xc3\xa4nce \xf0\x9f\x8e\xac");   // 2- and 4-byte characters
    auto buffer = ZeroingByteBuffer::fromString (text);

    ASSERT_EQ (buffer->getSize(), strlen (text.toRawUTF8()) + 1);
    // 2 bytes for "Gl", 2 for the accented letter, 4 for "nce" and the space, 4 for the last
    // character: 12, plus the zero.
    EXPECT_EQ (buffer->getSize(), 13u);
    EXPECT_EQ (std::memcmp (buffer->getData(), text.toRawUTF8(), buffer->getSize()), 0);
    EXPECT_EQ (buffer->getData()[buffer->getSize() - 1], 0);

    auto empty = ZeroingByteBuffer::fromString ({});
    ASSERT_EQ (empty->getSize(), 1u);
    EXPECT_EQ (empty->getData()[0], 0);

    // Size 0 means no block at all, unlike the empty string, which still needs a byte for its
    // terminator.
    ZeroingByteBuffer none (0);
    EXPECT_EQ (none.getData(), nullptr);
}
