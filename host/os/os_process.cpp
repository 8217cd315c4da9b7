// Process control over POSIX.
#include "host/os/os_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

// Ends the process, watches for SIGTERM and starts other programs. The watch swaps in a handler
// that just sets a flag, which callers poll until the old handler is put back. Exit goes through
// an optional cleanup and hook, and spawned programs are either waited for or collected by a
// thread.
extern char** environ;

namespace
{
ExitHook s_exitHook = nullptr;
ExitCleanup s_exitCleanup = nullptr;

// A signal handler may interrupt any code, so it does no more than set a flag of the type the C
// standard allows for this.
volatile sig_atomic_t s_terminationNoted = 0;
bool s_watching = false;
struct sigaction s_previousTermination;

void NoteTermination(int)
{
    s_terminationNoted = 1;
}

// A program not waited for runs on; a detached thread collects it when it ends, so that no
// ended child is left behind as a zombie.
void ReapWhenDone(pid_t pid)
{
    // A child that has already ended is collected here without making a thread.
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    try
    {
        std::thread(
            [pid]
            {
                while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
                {
                }
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        // No thread could be made: the child is left uncollected.
    }
}
} // namespace

void OS_SetExitHook(ExitHook hook)
{
    s_exitHook = hook;
}

void OS_BeginTerminationWatch()
{
    // A second begin would save our own handler as the previous one, and the original could not be
    // restored.
    if (s_watching) return;
    struct sigaction watch;
    std::memset(&watch, 0, sizeof watch);
    watch.sa_handler = NoteTermination;
    sigemptyset(&watch.sa_mask);
    // Cleared before the handler goes in, so a signal arriving right after is not lost.
    s_terminationNoted = 0;
    s_watching = sigaction(SIGTERM, &watch, &s_previousTermination) == 0;
}

bool OS_EndTerminationWatch()
{
    // The old handler returns before the flag is read, so a late signal goes to it instead of
    // being wiped below.
    if (s_watching) sigaction(SIGTERM, &s_previousTermination, nullptr);
    s_watching = false;
    const bool noted = s_terminationNoted != 0;
    s_terminationNoted = 0;
    return noted;
}

bool OS_TerminationRequested()
{
    return s_terminationNoted != 0;
}

void OS_SetExitCleanup(ExitCleanup cleanup)
{
    s_exitCleanup = cleanup;
}

void OS_ExitProcess(int code)
{
    if (s_exitCleanup) s_exitCleanup();
    if (s_exitHook)
    {
        // A hook takes the place of the exit: when it returns, so does this function, and the
        // caller must cope with that.
        s_exitHook(code);
        return;
    }
    std::fflush(nullptr);
    std::exit(code);
}

bool OS_SpawnProcess(const char* const* argv, const char* folder, bool wait, void (*pump)())
{
    if (!argv || !argv[0] || !*argv[0]) return false;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    // The folder change happens in the child alone; this process keeps its current folder.
    if (folder && *folder && posix_spawn_file_actions_addchdir_np(&actions, folder) != 0)
    {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    pid_t pid = 0;
    char* const* args = const_cast<char* const*>(argv);
    // argv must end with a null pointer. A program name without '/' is looked up in PATH.
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;

    if (!wait)
    {
        ReapWhenDone(pid);
        return true;
    }
    for (;;)
    {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        // An error other than EINTR also ends the wait, since there is then no child to wait for.
        // The child's exit status is not passed on.
        if (done == pid || (done < 0 && errno != EINTR)) break;
        // Runs about every 50 ms on the calling thread, so the caller can keep its own work going.
        if (pump) pump();
        timespec pause{0, 50 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return true;
}
