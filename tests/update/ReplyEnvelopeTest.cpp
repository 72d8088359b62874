// Reading the service's reply envelope: every shape of reply gets a clear result.
#include "QKWebservice.h"

#include <gtest/gtest.h>

namespace
{
    // Builds a finished transfer without any network. The defaults describe one that succeeded, so
    // a test that passes only a body looks at the envelope alone.
    QKHttpResponse replyWith (const std::string& body, int result = QKHttpResult::ok, int status = 200)
    {
        QKHttpResponse r;
        r.result = result;
        r.statusCode = status;
        // The block copies the bytes by length, so the response does not depend on the string
        // afterwards.
        r.body = juce::MemoryBlock (body.data(), body.size());
        r.headers.set ("Content-Type", "application/json");
        return r;
    }

    // One row of the table below. code and message are compared only when success is false; rows
    // that succeed just fill them with 0 and "".
    struct Case
    {
        const char* name;
        std::string body;
        bool success;
        int code;
        const char* message;
        // Last and with a default, so that only a row that is about the HTTP status has to give
        // one.
        int status = 200;
    };
}

// Pins down which of the two local error codes a malformed reply gets. 1001 stands for text that
// could not be read as an object or array; 1002 for a reply that was read, or was empty, but lacks
// a usable result or error.
TEST (ReplyEnvelope, EveryShapeOfReply)
{
    // An error code from the service is not always passed on: 500, 1001 and 0 arrive unchanged,
    // 400 becomes -1, and a missing code becomes 1002. Codes are converted to whole numbers, so
    // "2x" gives 2 and 500.9 gives 500. When success is false a result beside it is ignored, as
    // the row with success 0 shows. A bare string or number is valid JSON but still gets 1001.
    const Case cases[] {
        { "success with an object result",    R"({"success":true,"result":{"plugin":{}}})",            true,  0,    "" },
        { "success with an empty object",     R"({"success":true,"result":{}})",                        true,  0,    "" },
        { "success with an array result",     R"({"success":true,"result":[]})",                        true,  0,    "" },
        { "success as the string YES",        R"({"success":" YES ","result":{"a":1}})",                true,  0,    "" },
        { "status 404 plays no part",         R"({"success":true,"result":{"a":1}})",                   true,  0,    "", 404 },
        { "success without result",           R"({"success":true})",                                    false, 1002, "Missing result json" },
        { "result 0",                         R"({"success":true,"result":0})",                         false, 1002, "Missing result json" },
        { "result false",                     R"({"success":true,"result":false})",                     false, 1002, "Missing result json" },
        { "result empty text",                R"({"success":true,"result":""})",                        false, 1002, "Missing result json" },
        { "result null",                      R"({"success":true,"result":null})",                      false, 1002, "Missing result json" },
        { "service error with unknown code",  R"({"success":false,"error":{"message":"Bad input","code":400}})", false, -1, "Bad input" },
        { "service error 500",                R"({"success":false,"error":{"message":"Down","code":500}})",      false, 500, "Down" },
        { "service error 1001 passes",        R"({"success":false,"error":{"message":"m","code":1001}})",        false, 1001, "m" },
        { "service error 0 passes",           R"({"success":false,"error":{"message":"zero","code":0}})",        false, 0, "zero" },
        { "service error code as text",       R"({"success":false,"error":{"message":"t","code":"2x"}})",        false, 2, "t" },
        { "service error code real",          R"({"success":false,"error":{"message":"r","code":500.9}})",       false, 500, "r" },
        { "service error without code",       R"({"success":false,"error":{"message":"No code"}})",              false, 1002, "No code" },
        { "error that is not an object",      R"({"success":false,"error":"failed"})",                           false, 1002, "" },
        { "error empty text counts absent",   R"({"success":false,"error":""})",                                 false, 1002, "Did not receive proper error from server" },
        { "success false without error",      R"({"success":false})",                                            false, 1002, "Did not receive proper error from server" },
        { "success given as 0",               R"({"success":0,"result":{"a":1},"error":{"message":"e","code":1}})", false, 1, "e" },
        { "no success key",                   R"({"result":{"a":1}})",                                           false, 1002, "Did not receive proper error from server" },
        { "top-level array",                  R"([{"success":true,"result":{}}])",                               false, 1002, "Did not receive proper error from server" },
        { "empty body",                       "",                                                                false, 1002, "Did not receive proper error from server" },
        { "white space only",                 " \r\n\t ",                                                        false, 1002, "Did not receive proper error from server" },
        { "HTML",                             "<html><body>Server error</body></html>",                          false, 1001, "Could not parse ws response" },
        { "top-level string",                 R"("success")",                                                    false, 1001, "Could not parse ws response" },
        { "top-level number",                 "42",                                                              false, 1001, "Could not parse ws response" },
        { "broken JSON",                      R"({"success":true,"result":{)",                                   false, 1001, "Could not parse ws response" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The transfer result is ok for every row; failures here come from the body alone.
        const auto r = QKWebservice::parseResponse (replyWith (c.body, QKHttpResult::ok, c.status));

        EXPECT_EQ (r.success, c.success);

        if (! c.success)
        {
            EXPECT_EQ (r.error.code, c.code);
            EXPECT_EQ (r.error.message, juce::String (c.message));
            // detail carries the transfer's result code, as the failed-transfer test below shows,
            // so it stays 0 when the transfer worked.
            EXPECT_EQ (r.error.detail, 0);
        }
    }
}

// The result handed on is the value under "result", not the whole envelope: "plugin" is reached
// directly.
TEST (ReplyEnvelope, ResultIsThePayload)
{
    const auto r = QKWebservice::parseResponse (replyWith (R"({"success":true,"result":{"plugin":{"newVersion":"2.0"}}})"));

    // Stops here on failure, since looking into the result of a failed reply would only add
    // misleading messages.
    ASSERT_TRUE (r.success);
    EXPECT_EQ (r.result["plugin"]["newVersion"].toString(), "2.0");
}

// The body is a good reply each time, so the failure can only come from the transfer's result; a
// reply that looks complete must not hide a broken transfer.
TEST (ReplyEnvelope, FailedTransferIsAnHttpErrorWithItsResult)
{
    for (int result : { 1, 2, 3, 4, 5, 6 })
    {
        SCOPED_TRACE (result);
        const auto r = QKWebservice::parseResponse (replyWith (R"({"success":true,"result":{}})", result));

        EXPECT_FALSE (r.success);
        EXPECT_EQ (r.error.code, 2000);
        EXPECT_EQ (r.error.message, "http error");
        // The code is 2000 for every kind of failure; detail is what tells them apart.
        EXPECT_EQ (r.error.detail, result);
    }
}

TEST (ReplyEnvelope, DeeplyNestedReplyIsRefusedWithoutRecursingIntoIt)
{
    // Half a million open brackets would run JUCE's recursive parser off the stack.
    const std::string hostile = R"({"success":true,"result":)" + std::string (500000, '[');
    // Merely returning from this call is part of the test, as a stack overflow would end the whole
    // test program.
    const auto r = QKWebservice::parseResponse (replyWith (hostile));

    EXPECT_FALSE (r.success);
    // Refusal gives the same code as broken JSON, so callers need no case of their own for it.
    EXPECT_EQ (r.error.code, 1001);

    // Brackets inside strings do not count, and ordinary nesting is fine.
    const std::string fine = R"({"success":true,"result":{"notes":")" + std::string (1000, '[') + R"(","a":[[[[1]]]]}})";
    // The thousand brackets stand inside a string. The real nesting is six levels: two objects and
    // four arrays.
    EXPECT_TRUE (QKWebservice::parseResponse (replyWith (fine)).success);
}

// Calls the error reader directly with values that parseResponse would otherwise pick out of an
// envelope.
TEST (ReplyEnvelope, ParseErrorOnItsOwn)
{
    // An absent error and one that isn't an object both fall back to the general error, here
    // checked once by its code and once by its message.
    EXPECT_EQ (QKWebservice::parseError (juce::var()).code, 1002);
    EXPECT_EQ (QKWebservice::parseError (juce::var (0)).message, "Did not receive proper error from server");

    // DynamicObject is reference counted: the var made from it below takes hold of it and frees
    // it, so it must not be deleted here.
    auto* object = new juce::DynamicObject();
    object->setProperty ("message", "x");
    object->setProperty ("code", 2);
    const auto e = QKWebservice::parseError (juce::var (object));
    // A code of 2 comes through unchanged, with no detail added.
    EXPECT_EQ (e.code, 2);
    EXPECT_EQ (e.message, "x");
    EXPECT_EQ (e.detail, 0);
}
