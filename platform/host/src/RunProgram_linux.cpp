/*
 * Starts a child process with its three standard streams on /dev/null, blocks until it ends and
 * turns its wait status into a ProgramRun. argv must hold at least the program's name.
 */
#include "RunProgram.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace glanceway_host
{

ProgramRun runProgram (const std::vector<std::string>& argv)
{
    ProgramRun run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    // The pointers borrow argv's strings, and the list must end in a null pointer.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back (const_cast<char*> (a.c_str()));
    args.push_back (nullptr);
    pid_t pid = 0;
    // The error comes back as the return value, not through errno.
    const int startError = posix_spawnp (&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    if (startError != 0)
    {
        run.notFound = startError == ENOENT;
        run.startError = std::strerror (startError);
        return run;
    }
    run.started = true;
    int status = 0;
    while (::waitpid (pid, &status, 0) < 0)
        if (errno != EINTR)
            return run;
    // A child ended by a signal has no exit status and gives -1.
    run.status = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    return run;
}

} // namespace glanceway_host
