// Host processes: start, wait, signals passed on, the terminal handed over.
//
// The child is made with fork and execve, so that the steps between them
// (process group, terminal foreground, working directory, redirections,
// descriptors, signal mask) run in the child itself, before the program
// does anything, and a failed exec is reported back through a pipe that
// the exec closes.
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/disk_buffer.h"
#include "platform/read_ahead.h"

extern char** environ;

namespace {

const int kPassedSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Job-control signals and SIGPIPE get their default actions in the child,
// whatever this process does with them.
const int kDefaultInChild[] = {SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGQUIT};
// Descriptors above this are only marked close-on-exec one by one when the
// kernel cannot do it in one call.
const int kFdLoopLimit = 65536;

// Where a passed-on signal goes: the child's process group (negative) or
// the child alone; 0 before the child exists.
volatile sig_atomic_t g_target = 0;
volatile sig_atomic_t g_passed = 0;
// A signal that came once the child had ended: the caller's, raised again
// when its handlers are back.
volatile sig_atomic_t g_late = 0;

void pass_on(int sig) {
    pid_t target = g_target;
    if (target == 0) {
        g_late = sig;
        return;
    }
    g_passed = sig;
    kill(target, sig);
}

// The terminal whose foreground this process holds: the first of the
// standard descriptors that is one; -1 when there is none.
int foreground_terminal() {
    for (int fd = 0; fd <= 2; ++fd)
        if (isatty(fd) && tcgetpgrp(fd) == getpgrp()) return fd;
    return -1;
}

// Builds the NULL-terminated pointer array of an execve argument.
std::vector<char*> c_array(const std::vector<std::string>& items) {
    std::vector<char*> out;
    out.reserve(items.size() + 1);
    for (const std::string& s : items) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

void signal_set(sigset_t* set, bool with_ttou) {
    sigemptyset(set);
    for (int sig : kPassedSignals) sigaddset(set, sig);
    if (with_ttou) sigaddset(set, SIGTTOU);
}

// Marks every descriptor from `first` to `last` close-on-exec.
void cloexec_range(int first, int last) {
    if (first > last) return;
    if (close_range(static_cast<unsigned>(first), static_cast<unsigned>(last), CLOSE_RANGE_CLOEXEC) == 0) return;
    for (int fd = first; fd <= last && fd < kFdLoopLimit; ++fd) {
        int flags = fcntl(fd, F_GETFD);
        if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

// Opens `path` onto descriptor `target`. 0 or errno.
int redirect(const std::string& path, int flags, int target) {
    int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) return errno;
    if (fd != target) {
        if (dup2(fd, target) < 0) return errno;
        close(fd);
    }
    return 0;
}

struct ChildSetup {
    const ProcessSpec* spec;
    bool own_group;
    int tty;                         // hand the foreground over on this terminal; -1 not
    const struct sigaction* saved;   // the dispositions of kPassedSignals before ours
    int capture;                     // the file gathering stdout and stderr; -1 none
    char** argv;
    char** envp;
};

// In the child after fork: only async-signal-safe calls. Returns errno when
// a step fails (the caller reports it and ends); never returns on success.
int child_start(const ChildSetup& c) {
    if (c.own_group) {
        setpgid(0, 0);
        if (c.tty >= 0) tcsetpgrp(c.tty, getpid());   // SIGTTOU is held
    }
    for (size_t i = 0; i < sizeof kPassedSignals / sizeof kPassedSignals[0]; ++i)
        sigaction(kPassedSignals[i], &c.saved[i], nullptr);
    for (int sig : kDefaultInChild) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    const ProcessSpec& s = *c.spec;
    if (!s.dir.empty() && chdir(s.dir.c_str()) != 0) return errno;
    int rc = 0;
    if (!s.stdin_path.empty()) rc = redirect(s.stdin_path, O_RDONLY, 0);
    if (c.capture >= 0) {
        if (dup2(c.capture, 1) < 0 || dup2(c.capture, 2) < 0) rc = errno;
    } else {
        if (!rc && !s.stdout_path.empty())
            rc = redirect(s.stdout_path, O_WRONLY | O_CREAT | (s.append_stdout ? O_APPEND : O_TRUNC), 1);
        if (!rc && !s.stderr_path.empty()) rc = redirect(s.stderr_path, O_WRONLY | O_CREAT | O_TRUNC, 2);
    }
    if (rc) return rc;
    if (s.keep_fd > 2) {
        cloexec_range(3, s.keep_fd - 1);
        cloexec_range(s.keep_fd + 1, ~0U >> 1);
        int flags = fcntl(s.keep_fd, F_GETFD);
        if (flags >= 0) fcntl(s.keep_fd, F_SETFD, flags & ~FD_CLOEXEC);
    } else {
        cloexec_range(3, ~0U >> 1);
    }
    execve(c.argv[0], c.argv, c.envp);
    return errno;
}

// Waits for the child, continuing it when it stops. Fills *end.
void wait_for(pid_t pid, bool own_group, int tty, const std::function<bool()>& while_running, ProcessEnd* end) {
    int status = 0;
    bool calling = static_cast<bool>(while_running);
    for (;;) {
        pid_t got = waitpid(pid, &status, (own_group ? WUNTRACED : 0) | (calling ? WNOHANG : 0));
        if (got == 0) {
            if (!while_running()) {
                kill(own_group ? -pid : pid, SIGTERM);
                calling = false;
            }
            continue;
        }
        if (got < 0) {
            if (errno == EINTR) continue;
            end->status = 255;   // lost (cannot happen for our own child)
            return;
        }
        if (!WIFSTOPPED(status)) {
            g_target = 0;  // the child is gone: later signals are the caller's
            break;
        }
        int stop = WSTOPSIG(status);
        if (tty >= 0 && (stop == SIGTTIN || stop == SIGTTOU)) tcsetpgrp(tty, pid);
        kill(-pid, SIGCONT);
    }
    if (WIFSIGNALED(status)) {
        end->signal = WTERMSIG(status);
        end->status = 128 + end->signal;
    } else {
        end->status = WEXITSTATUS(status);
    }
}

// The first PROCESS_OUTPUT_KEPT bytes the child wrote into the capture
// file; the file is closed.
std::string captured(int fd) {
    std::string out;
    char buf[4096];
    ssize_t n;
    off_t at = 0;
    while (out.size() < PROCESS_OUTPUT_KEPT &&
           (n = pread(fd, buf, std::min(sizeof buf, PROCESS_OUTPUT_KEPT - out.size()), at)) != 0) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        out.append(buf, static_cast<size_t>(n));
        at += n;
    }
    close(fd);
    return out;
}

}  // namespace

int process_run(const ProcessSpec& spec, ProcessEnd* end) {
    *end = ProcessEnd{};
    std::vector<char*> argv = c_array(spec.argv);
    std::vector<char*> envp = c_array(spec.env);

    std::fflush(nullptr);
    (void)disk_buffer_release_all();
    read_ahead_stop();
    if (spec.terminal) console_suspend();

    int tty = foreground_terminal();
    bool own_group = tty >= 0;
    int give_tty = own_group && spec.terminal ? tty : -1;

    sigset_t held, old_mask;
    signal_set(&held, true);
    sigprocmask(SIG_BLOCK, &held, &old_mask);
    struct sigaction saved[3];
    struct sigaction mine = {};
    mine.sa_handler = pass_on;
    sigemptyset(&mine.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kPassedSignals[i], &mine, &saved[i]);
    g_target = 0;
    g_passed = 0;
    g_late = 0;

    int rc = 0;
    int capture = spec.capture_output ? memfd_create("zav-child-output", MFD_CLOEXEC) : -1;
    if (spec.capture_output && capture < 0) rc = errno;
    int pipe_fd[2] = {-1, -1};
    pid_t pid = -1;
    if (!rc && pipe2(pipe_fd, O_CLOEXEC) != 0) rc = errno;
    if (!rc) {
        ChildSetup setup = {&spec, own_group, give_tty, saved, capture, argv.data(), envp.data()};
        pid = fork();
        if (pid == 0) {
            int err = child_start(setup);
            ssize_t n = write(pipe_fd[1], &err, sizeof err);
            (void)n;
            _exit(127);
        }
        if (pid < 0) rc = errno;
        close(pipe_fd[1]);
    }
    if (pid > 0) {
        if (own_group) {
            setpgid(pid, pid);
            if (give_tty >= 0) tcsetpgrp(give_tty, pid);
        }
        g_target = own_group ? -pid : pid;
        int err = 0;
        ssize_t n;
        while ((n = read(pipe_fd[0], &err, sizeof err)) < 0 && errno == EINTR) {
        }
        // Signals that came meanwhile are passed on now.
        sigprocmask(SIG_UNBLOCK, &held, nullptr);
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        sigprocmask(SIG_BLOCK, &ttou, nullptr);
        if (n == static_cast<ssize_t>(sizeof err)) {
            rc = err;
            int status;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        } else {
            wait_for(pid, own_group, tty, spec.while_running, end);
            end->passed_on = g_passed;
        }
        if (own_group) tcsetpgrp(tty, getpgrp());
    }
    if (pipe_fd[0] >= 0) close(pipe_fd[0]);
    std::string output = capture >= 0 ? captured(capture) : std::string();

    sigprocmask(SIG_BLOCK, &held, nullptr);
    g_target = 0;
    const int late = g_late;
    g_late = 0;
    for (int i = 0; i < 3; ++i) sigaction(kPassedSignals[i], &saved[i], nullptr);
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    if (late) raise(late);

    if (spec.terminal) console_resume();
    (void)disk_buffer_release_all();
    if (rc) *end = ProcessEnd{};
    else end->output = std::move(output);
    return rc;
}

int process_find_program(const std::string& name, const std::string& path_value, std::string* found) {
    auto usable = [](const std::string& path, bool* seen) {
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
        *seen = true;
        return access(path.c_str(), X_OK) == 0;
    };
    bool seen = false;
    if (name.empty()) return ENOENT;
    if (name.find('/') != std::string::npos) {
        if (usable(name, &seen)) {
            *found = name;
            return 0;
        }
        return seen ? EACCES : ENOENT;
    }
    size_t pos = 0;
    for (;;) {
        size_t colon = path_value.find(':', pos);
        std::string dir = path_value.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
        std::string candidate = dir.empty() ? name : (dir.back() == '/' ? dir + name : dir + "/" + name);
        if (usable(candidate, &seen)) {
            *found = candidate;
            return 0;
        }
        if (colon == std::string::npos) break;
        pos = colon + 1;
    }
    return seen ? EACCES : ENOENT;
}

void process_hold_signals(bool hold) {
    sigset_t set;
    signal_set(&set, false);
    sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

std::vector<std::string> process_environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    return env;
}
