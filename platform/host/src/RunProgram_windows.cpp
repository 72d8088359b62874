/*
 * Joins the arguments into one quoted command line, starts it without a console window and with
 * its standard streams on NUL, then waits for it to end. The exit code or the start error comes
 * back in a ProgramRun.
 */
#include "RunProgram.h"

#include "TextCodec.h"

#include <windows.h>

namespace glanceway_host
{

namespace
{
    // One argument as the C runtime's command-line parser reads it back: in quotes, with the
    // backslashes before a quote (and before the closing quote) doubled.
    void appendQuoted (std::wstring& line, const std::wstring& argument)
    {
        line += L'"';
        std::size_t backslashes = 0;
        for (const wchar_t c : argument)
        {
            if (c == L'\\')
            {
                ++backslashes;
                continue;
            }
            // Backslashes are held back until the next character shows whether they need doubling.
            // One backslash before a quote becomes three and the quote, while in C:\dir it stays
            // single.
            line.append (c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
            line += c;
        }
        // An argument ending in one backslash gets two, or the closing quote would be read as part
        // of the text.
        line.append (backslashes * 2, L'\\');
        line += L'"';
    }
}

ProgramRun runProgram (const std::vector<std::string>& argv)
{
    ProgramRun run;
    std::wstring line;
    for (const auto& a : argv)
    {
        if (! line.empty())
            line += L' ';
        appendQuoted (line, TextCodec::toWide (a));
    }

    // The handle must be inheritable, or the child could not use it as its standard streams.
    SECURITY_ATTRIBUTES inherit { sizeof (SECURITY_ATTRIBUTES), nullptr, TRUE };
    HANDLE nowhere = CreateFileW (L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nowhere;
    PROCESS_INFORMATION process {};
    // CreateProcessW may write into the command line, so it gets the string's own buffer.
    const BOOL started = CreateProcessW (nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                         &startup, &process);
    // The error is read before CloseHandle, which could replace it.
    const DWORD startError = started ? 0 : GetLastError();
    if (nowhere != INVALID_HANDLE_VALUE)
        CloseHandle (nowhere);
    if (! started)
    {
        run.notFound = startError == ERROR_FILE_NOT_FOUND || startError == ERROR_PATH_NOT_FOUND;
        run.startError = "error " + std::to_string (startError);
        return run;
    }
    run.started = true;
    WaitForSingleObject (process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess (process.hProcess, &code))
        run.status = (int) code;
    CloseHandle (process.hThread);
    CloseHandle (process.hProcess);
    return run;
}

} // namespace glanceway_host
