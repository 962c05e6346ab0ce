// DOS EXEC over a host process, and the channel through which a command
// interpreter child reports the programs it ran.
#include "platform/dos_exec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos_error.h"
#include "platform/dos_resolve.h"
#include "platform/process.h"

namespace {

// The environment variable that names the channel's descriptor.
const char kChannelVar[] = "ZAV_TERMINATE_FD";

DosTerminateHook g_hook = nullptr;
DosExecDouble g_double = nullptr;
// Collects the codes the double reports until dos_exec passes them to the hook.
std::vector<uint8_t> g_double_codes;

// Kept apart from the descriptor so that the environment is looked at once, even when it held no
// usable channel.
bool g_channel_taken = false;
int g_channel_fd = -1;

int exec_error(int err) {
    switch (err) {
    case ENOENT: return DOS_FILE_NOT_FOUND;
    case ENOTDIR: return DOS_PATH_NOT_FOUND;
    case ENOEXEC: return 11;                    // invalid format
    case ENOMEM:
    case EAGAIN:
    case E2BIG: return 8;                       // not enough memory
    default: return DOS_ACCESS_DENIED;
    }
}

// The environment for the child: the block asked for, without any channel
// variable of our own parent, and with ours when there is a channel.
std::vector<std::string> child_env(const DosExecRequest& request, int channel_fd) {
    // Works on a copy, so the caller's block stays as it was.
    std::vector<std::string> env = request.env ? *request.env : process_environment();
    std::string head = std::string(kChannelVar) + "=";
    // The index moves on only when nothing was erased, because erasing shifts the next entry into
    // place i.
    for (size_t i = 0; i < env.size();) {
        if (env[i].compare(0, head.size(), head) == 0)
            env.erase(env.begin() + static_cast<long>(i));
        else
            ++i;
    }
    if (channel_fd >= 0) env.push_back(head + std::to_string(channel_fd));
    return env;
}

// Reads the codes the child reported; the channel is closed afterwards.
std::vector<uint8_t> drain(int fd) {
    std::vector<uint8_t> codes;
    uint8_t buf[256];
    for (;;) {
        // Ends at 0, when no process holds the write end any more, or on an error such as EAGAIN,
        // when the pipe is empty but still held open.
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            codes.insert(codes.end(), buf, buf + n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    close(fd);
    return codes;
}

void call_hook(const std::vector<uint8_t>& codes, int status) {
    if (!g_hook) return;
    for (uint8_t c : codes) g_hook(c);
    g_hook(static_cast<uint8_t>(status & 0xFF));
}

int run_host(const std::string& host, const DosExecRequest& request, DosExecEnd* end) {
    std::string dir;
    DosResolved here;
    if (dos_resolve_path(".", true, &here) == 0) dir = here.host;

    int channel[2] = {-1, -1};
    // Without a pipe both ends stay -1 and the program runs with no channel. The read end does not
    // block, so a process that outlives the child with the write end open cannot hang drain.
    if (pipe2(channel, O_CLOEXEC) == 0) fcntl(channel[0], F_SETFL, O_NONBLOCK);

    ProcessSpec spec;
    spec.argv.push_back(host);
    if (!request.tail.empty()) spec.argv.push_back(request.tail);
    spec.env = child_env(request, channel[1]);
    spec.dir = dir;
    spec.terminal = request.terminal;
    if (!request.terminal) {
        spec.stdin_path = "/dev/null";
        spec.capture_output = true;
    }
    spec.keep_fd = channel[1];
    ProcessEnd pe;
    int err = process_run(spec, &pe);
    // Our own write end has to go before draining, or the read end could not report end of data.
    if (channel[1] >= 0) close(channel[1]);
    std::vector<uint8_t> codes = channel[0] >= 0 ? drain(channel[0]) : std::vector<uint8_t>{};
    // Tested after draining so that the channel is closed on this path too; the hook is not called
    // for a failed start.
    if (err) return exec_error(err);
    end->status = pe.status;
    end->passed_on = pe.passed_on;
    end->output = std::move(pe.output);
    call_hook(codes, pe.status);
    return 0;
}

}  // namespace

int dos_exec(const DosExecRequest& request, DosExecEnd* end) {
    *end = DosExecEnd{};
    DosResolved r;
    int rc = dos_resolve_path(request.program.c_str(), true, &r);
    if (rc) {
        dos_set_error(rc);
        return rc;
    }
    struct stat st;
    // stat follows links, so a link to a regular file passes while a directory or a device is
    // refused.
    if (stat(r.host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        dos_set_error(DOS_ACCESS_DENIED);
        return DOS_ACCESS_DENIED;
    }
    if (g_double) {
        // Codes left from an earlier run must not reach the hook again.
        g_double_codes.clear();
        rc = g_double(request, end);
        if (rc == 0) call_hook(g_double_codes, end->status);
        return rc;
    }
    rc = run_host(r.host, request, end);
    if (rc) dos_set_error(rc);
    return rc;
}

DosTerminateHook dos_set_terminate_hook(DosTerminateHook hook) {
    DosTerminateHook old = g_hook;
    g_hook = hook;
    return old;
}

void dos_terminate_channel_take() {
    if (g_channel_taken) return;
    g_channel_taken = true;
    const char* value = std::getenv(kChannelVar);
    if (!value) return;
    char* rest = nullptr;
    long fd = std::strtol(value, &rest, 10);
    // Removed before the value is checked, so a rejected one is not inherited either.
    unsetenv(kChannelVar);
    // Takes a whole decimal number from 3 up, which keeps the standard streams out: "7" passes,
    // "7x" and "2" do not. The upper bound keeps the casts to int in range.
    if (!rest || *rest || fd < 3 || fd > 1 << 20) return;
    // Fails when the number names no open descriptor, for instance one closed by a program in
    // between.
    int flags = fcntl(static_cast<int>(fd), F_GETFD);
    if (flags < 0) return;
    fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
    // With a full pipe the write in dos_report_terminate then fails and the code is dropped,
    // instead of stalling this program.
    fcntl(static_cast<int>(fd), F_SETFL, O_NONBLOCK);
    g_channel_fd = static_cast<int>(fd);
}

void dos_report_terminate(uint8_t code) {
    dos_terminate_channel_take();
    if (g_channel_fd < 0) return;
    ssize_t n;
    // Only an interrupted write is tried again; other failures are ignored.
    while ((n = write(g_channel_fd, &code, 1)) < 0 && errno == EINTR) {
    }
}

void dos_exec_set_double(DosExecDouble fn) { g_double = fn; }

void dos_exec_double_terminate(uint8_t code) { g_double_codes.push_back(code); }
