#pragma once

#include <string>
#include <vector>

namespace glanceway_host
{

/** Runs a program (looked up on PATH when its name has no folder) with fixed arguments and no
    shell, so that a folder's name cannot change what runs; its input and output go nowhere. The
    exit status, or -1 with `startError` set when it did not start (`notFound` when there is no
    such program). RunProgram_linux.cpp (posix_spawnp), RunProgram_windows.cpp (CreateProcessW). */
struct ProgramRun
{
    int status = -1;
    bool started = false;
    bool notFound = false;
    std::string startError;
};

ProgramRun runProgram (const std::vector<std::string>& argv);

} // namespace glanceway_host
