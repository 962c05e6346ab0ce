// A second process of a test, for what only two processes can show (locks
// between programs, one program reading what another writes). It is a fork
// of the test, made before the test opens anything it must not share: it
// runs the steps the test sends it, one at a time, each through the body
// it was given, and answers each with the body's result.
//
// The child never returns into the test framework: it ends with _exit, so
// no destructor of the test (a scratch directory's removal) runs in it.
// Its body reports through its results only; an assertion in it would go
// unseen.
#pragma once
#include <functional>
#include <sys/types.h>

class PeerProcess {
public:
    // The answer of a step that did not come in time, or of a dead peer.
    static constexpr int NO_ANSWER = -1000000;

    // Forks the peer; body(step) runs in it for every step sent.
    explicit PeerProcess(std::function<int(int step)> body);
    // Ends the peer (asks it to, then kills it) and reaps it.
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool ok() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Sends a step (step >= 0) and waits for its answer.
    int run(int step, int timeout_ms = 30000);
    // Sends a step without waiting; answer() takes the result later.
    void send(int step);
    // The answer of the step sent last, or NO_ANSWER when none came within
    // timeout_ms (0: only an answer already there).
    int answer(int timeout_ms = 30000);

    // Kills the peer at once (SIGKILL) and reaps it.
    void kill();

private:
    pid_t pid_ = -1;
    int channel_ = -1;  // this side of the socket pair
};
