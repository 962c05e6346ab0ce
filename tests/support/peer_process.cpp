/*
 * Forks a child that runs the body once per step and passes steps and results as plain ints over a
 * socket pair. The constructor splits the two sides, send() and answer() are the halves of run(),
 * and the destructor or kill() ends and reaps the child. A positive pid_ marks a peer not yet
 * reaped, and the other methods do nothing without one.
 */
#include "tests/support/peer_process.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Over a socket pair rather than pipes: a write to a peer that has died
// fails instead of raising SIGPIPE in the test.
bool write_int(int fd, int value) {
    return send(fd, &value, sizeof value, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof value);
}

bool read_int(int fd, int* value) {
    ssize_t n;
    do {
        n = recv(fd, value, sizeof *value, MSG_WAITALL);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof *value);
}

}  // namespace

PeerProcess::PeerProcess(std::function<int(int step)> body) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    pid_t pid = fork();
    if (pid == 0) {
        // Were this copy of the test's end left open, the peer would never read end of file after
        // the test has gone.
        close(pair[0]);
        int step = 0;
        while (read_int(pair[1], &step) && step >= 0)
            if (!write_int(pair[1], body(step))) break;
        _exit(0);
    }
    // With only the peer holding this end, its death ends a waiting read instead of leaving it
    // blocked.
    close(pair[1]);
    if (pid < 0) {
        close(pair[0]);
        return;
    }
    pid_ = pid;
    channel_ = pair[0];
}

PeerProcess::~PeerProcess() {
    if (pid_ <= 0) return;
    // A negative step ends the child's loop; it then has 500 waits of 10 ms, about 5 seconds, to
    // exit.
    write_int(channel_, -1);
    // A peer that does not end on its own (stuck in a step) is killed.
    for (int i = 0; i < 500 && pid_ > 0; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_)
            pid_ = -1;
        else
            usleep(10000);
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(channel_);
}

void PeerProcess::send(int step) {
    if (pid_ > 0) write_int(channel_, step);
}

int PeerProcess::answer(int timeout_ms) {
    if (pid_ <= 0) return NO_ANSWER;
    pollfd p{channel_, POLLIN, 0};
    int ready;
    do {
        ready = poll(&p, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    int value = 0;
    if (ready <= 0 || !read_int(channel_, &value)) return NO_ANSWER;
    return value;
}

int PeerProcess::run(int step, int timeout_ms) {
    send(step);
    return answer(timeout_ms);
}

void PeerProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(channel_);
    pid_ = -1;
}
