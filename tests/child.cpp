// SPDX-License-Identifier: MIT
#include "child.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h> // NOLINT(modernize-deprecated-headers): sigaction and sigset_t are POSIX's
#include <spawn.h>
#include <stdexcept>
#include <stdlib.h> // NOLINT(modernize-deprecated-headers): posix_openpt and ptsname are POSIX's
#include <string>
#include <sys/poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Spawns a program with a chosen argv, environment and kind of standard output, and hands back its
// captured output and how it ended. run_sheetsize adds a default LOCPATH and passes on to
// run_child, which sets up the descriptors, spawns, closes its own write ends, drains both pipes
// and only then reaps the child. Checked system calls that fail end in a std::runtime_error whose
// text comes from errno, so errno must still hold the reason at that point. The spawn briefly
// changes the SIGPIPE disposition of the whole process.
[[noreturn]] void fail(const std::string &what)
{
    throw std::runtime_error(what + ": " + strerror(errno));
}

// The pointers borrow the strings' own storage, so the argument must outlive the result and stay
// unchanged. The extra slot keeps the null that ends an argv or envp: two strings give three
// entries.
std::vector<char *> c_strings(const std::vector<std::string> &strings)
{
    std::vector<char *> result(strings.size() + 1, nullptr);
    std::ranges::transform(strings, result.begin(), [](const std::string &s) {
        return const_cast<char *>(s.c_str());
    });
    return result;
}

// Owns both ends of a pipe. An end at -1 is closed, so one can be closed early and the destructor
// will not close it twice.
struct pipe_fds {
    int read = -1, write = -1;
    pipe_fds()
    {
        int fds[2];
        // Close-on-exec drops these descriptors in the child, while the copies dup2 makes at 1 and
        // 2 lack the flag and survive.
        if (pipe2(fds, O_CLOEXEC) != 0)
            fail("pipe2");
        read = fds[0];
        write = fds[1];
    }
    ~pipe_fds()
    {
        close_read();
        close_write();
    }
    void close_read()
    {
        if (read >= 0)
            close(read);
        read = -1;
    }
    void close_write()
    {
        if (write >= 0)
            close(write);
        write = -1;
    }
};

// The slave side of a new pseudo-terminal whose master is already closed:
// a terminal whose other side has hung up, where every write fails with EIO.
// Standard output is line-buffered there, so printf itself sees the failure.
int hung_up_terminal()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        fail("posix_openpt");
    // The slave can be opened only once it has been granted and unlocked, and it must be open
    // before the master closes.
    const char *name = (grantpt(master) == 0 && unlockpt(master) == 0) ? ptsname(master) : nullptr;
    const int slave = name != nullptr ? open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
    // close may overwrite errno, which fail needs for the reason the open failed.
    const int saved = errno;
    close(master);
    errno = saved;
    if (slave < 0)
        fail("the slave side of a pseudo-terminal");
    return slave;
}

// Drains both pipes together, so that neither can fill up and stall the child.
void drain(int out_fd, int err_fd, std::string &out, std::string &err)
{
    pollfd fds[2] = {{.fd = out_fd, .events = POLLIN, .revents = 0},
                     {.fd = err_fd, .events = POLLIN, .revents = 0}};
    std::string *sinks[2] = {&out, &err};
    // A negative descriptor is a pipe end already closed, as with broken_pipe; poll skips such
    // entries, so they must not be counted.
    int open_count = (out_fd >= 0) + (err_fd >= 0);
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            fail("poll");
        }
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, POLLHUP included: a pipe closed without data reports only
            // that, and the read then returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // End of file or a real error retires this pipe; an interrupted read leaves it in
                // place for the next poll.
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

// The signals a run can end by here; sigabbrev_np would need glibc 2.32.
std::string signal_name(int sig)
{
    switch (sig) {
    case SIGABRT:
        return "ABRT";
    case SIGPIPE:
        return "PIPE";
    case SIGSEGV:
        return "SEGV";
    case SIGBUS:
        return "BUS";
    case SIGILL:
        return "ILL";
    case SIGKILL:
        return "KILL";
    default:
        return std::to_string(sig);
    }
}

// Turns a wait status into the text tests compare: exit code 1 gives "exit 1", death by SIGPIPE
// "signal PIPE".
std::string describe(int wstatus)
{
    if (WIFEXITED(wstatus))
        return "exit " + std::to_string(WEXITSTATUS(wstatus));
    if (WIFSIGNALED(wstatus))
        return "signal " + signal_name(WTERMSIG(wstatus));
    return "status " + std::to_string(wstatus);
}

} // namespace

child_result run_child(const std::string &path, const child_setup &setup)
{
    pipe_fds out_pipe;
    pipe_fds err_pipe;
    const int terminal = setup.out == child_stdout::hung_up ? hung_up_terminal() : -1;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err_pipe.write, 2);
    switch (setup.out) {
    case child_stdout::pipe:
    case child_stdout::broken_pipe:
        posix_spawn_file_actions_adddup2(&actions, out_pipe.write, 1);
        break;
    case child_stdout::dev_full:
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
        break;
    case child_stdout::closed:
        posix_spawn_file_actions_addclose(&actions, 1);
        break;
    case child_stdout::hung_up:
        posix_spawn_file_actions_adddup2(&actions, terminal, 1);
        break;
    }
    // With no reader left before the spawn, even the child's first write meets a broken pipe.
    if (setup.out == child_stdout::broken_pipe)
        out_pipe.close_read();

    // The child inherits SIGPIPE ignored from this process, which ignores it
    // around the spawn, unless POSIX_SPAWN_SETSIGDEF puts it back to default.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    if (!setup.ignore_sigpipe)
        sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    struct sigaction ignore = {};
    struct sigaction saved = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &saved);

    std::vector<std::string> argv_strings{setup.argv0};
    argv_strings.insert(argv_strings.end(), setup.args.begin(), setup.args.end());
    auto argv = c_strings(argv_strings);
    auto envp = c_strings(setup.env);
    pid_t pid;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp.data());
    // Restored before rc is looked at, so a failed spawn does not leave SIGPIPE ignored here.
    sigaction(SIGPIPE, &saved, nullptr);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (terminal >= 0)
        close(terminal);
    if (rc != 0) {
        // posix_spawn returns its error number instead of setting errno, where fail looks.
        errno = rc;
        fail("posix_spawn " + path);
    }

    // A pipe reaches end of file only when its last write end closes; with these still open, drain
    // would wait for ever.
    out_pipe.close_write();
    err_pipe.close_write();
    child_result result;
    drain(out_pipe.read, err_pipe.read, result.out, result.err);

    int wstatus;
    // Reaping comes after draining, since a child blocked on a full pipe would never exit.
    while (waitpid(pid, &wstatus, 0) < 0)
        if (errno != EINTR)
            fail("waitpid");
    result.status = describe(wstatus);
    return result;
}

child_result run_sheetsize(child_setup setup)
{
    // setup is a copy, so adding to its environment does not touch the caller's.
    const bool own_locpath = std::ranges::any_of(
        setup.env, [](const std::string &e) { return e.starts_with("LOCPATH="); });
    if (!own_locpath)
        setup.env.emplace_back("LOCPATH=" LOCALE_DIR);
    return run_child(SHEETSIZE_EXE, setup);
}
