#pragma once

#include <juce_core/juce_core.h>
#include <exception>

/** The library's exception: a failure code and a short text.

    Codes: 1 a host suite call failed (always an AEException), 2 allocation of a host text buffer
    failed, 4 bad argument or state, 5 an operation failed, a lookup missed or a call came on the
    wrong thread. The text travels in `message`, not in what().
*/
class QKException : public std::exception
{
public:
    QKException (int code, const juce::String& message) : code (code), message (message) {}
    explicit QKException (int code) : code (code) {}
    QKException (const QKException&) = default;
    QKException& operator= (const QKException&) = default;
    ~QKException() override = default;

    int code = 0;
    juce::String message;
};

/** Raised whenever a host suite call returns a non-zero error; carries the host's number. */
class AEException : public QKException
{
public:
    explicit AEException (int aeError) : QKException (1), aeError (aeError) {}
    AEException (const AEException&) = default;
    AEException& operator= (const AEException&) = default;
    ~AEException() override = default;

    int aeError = 0;
};

/** Throws AEException when a host call did not return 0. */
inline void throwIfHostError (int hostError)
{
    if (hostError != 0)
        throw AEException (hostError);
}
