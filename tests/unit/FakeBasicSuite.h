/*
 * Answers suite requests from maps that a test fills, keyed by name and version. The callbacks in
 * basic are plain functions with no object, so they find their maps through current(), which the
 * constructor sets and the destructor clears; a second instance alive at the same time would take
 * over the first one's calls.
 */
#pragma once

// A minimal host for in-process tests: a basic suite over a table of suites, counting every
// acquisition and release. Its other slots are filled too: reaching one fails the test.
#include "AEGPInterface.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

struct FakeBasicSuite
{
    using Key = std::pair<std::string, A_long>;

    // Not owned: each table must outlive its use through the fake.
    std::map<Key, const void*> suites;
    std::map<Key, int> acquired, released;
    std::map<Key, A_Err> refuse;
    SPBasicSuite basic { &acquireSuite, &releaseSuite, &isEqual, &allocateBlock, &freeBlock, &reallocateBlock, &undefined };

    FakeBasicSuite()  { current() = this; }
    ~FakeBasicSuite() { current() = nullptr; }

    static FakeBasicSuite*& current() { static FakeBasicSuite* f = nullptr; return f; }

    static SPErr acquireSuite (const char* name, A_long version, const void** suite)
    {
        auto* self = current();
        const Key key (name, version);
        *suite = nullptr;

        // Comes before the lookup, so a test can refuse a suite that is also registered. A refusal
        // is not counted as acquired.
        if (auto r = self->refuse.find (key); r != self->refuse.end())
            return r->second;

        auto it = self->suites.find (key);
        if (it == self->suites.end())
            return A_Err_MISSING_SUITE;

        ++self->acquired[key];
        *suite = it->second;
        return 0;
    }

    static SPErr releaseSuite (const char* name, A_long version)
    {
        ++current()->released[Key (name, version)];
        return 0;
    }

    // ADD_FAILURE does not stop the test, so the caller still needs an error code to act on.
    static SPErr unexpected (const char* function)
    {
        ADD_FAILURE() << "unexpected call to " << function;
        return A_Err_GENERIC;
    }

    static SPBoolean isEqual (const char*, const char*)      { unexpected ("IsEqual"); return 0; }
    static SPErr allocateBlock (size_t, void**)               { return unexpected ("AllocateBlock"); }
    static SPErr freeBlock (void*)                            { return unexpected ("FreeBlock"); }
    static SPErr reallocateBlock (void*, size_t, void**)      { return unexpected ("ReallocateBlock"); }
    static SPErr undefined()                                  { return unexpected ("Undefined"); }
};
