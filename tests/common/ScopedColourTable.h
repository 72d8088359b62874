#pragma once

#include "AEColors.h"

#include <algorithm>

/** Keeps a copy of the process's host colour table from when it is made and puts it back when it
    goes, so that a test that changes colours hands the next test the table it found. */
class ScopedColourTable
{
public:
    ScopedColourTable()   { std::copy (AEColors::table(), AEColors::table() + AEColors::numColors, saved); }
    ~ScopedColourTable()  { std::copy (saved, saved + AEColors::numColors, AEColors::table()); }

    ScopedColourTable (const ScopedColourTable&) = delete;
    ScopedColourTable& operator= (const ScopedColourTable&) = delete;

private:
    AEColors::Table saved {};
};
