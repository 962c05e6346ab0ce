// Read-ahead of whole files by worker threads (see read_ahead.h).
//
// The hints form one queue in the order given. A worker takes the oldest
// hint no worker has taken yet, opens the file, takes its status and runs
// the digest over it, then marks it ready. The program's open takes its
// hint off the queue with every hint before it (the program has passed
// those over). A hint a worker still holds when it is dropped is marked,
// and the worker closes what it opened once it is done. One lock guards
// the queue and every field of its entries; the file work itself runs
// outside it.
#include "platform/read_ahead.h"

#include "platform/dos_files.h"
#include "platform/dos_machine.h"
#include "platform/dos_resolve.h"
#include "platform/dos_search.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>
#include <vector>

struct ReadAheadSource {
    int fd = -1;
    uint64_t position = 0;
    uint64_t size = 0;
};

namespace {

enum class HintState { pending, working, ready, failed };

enum {
    WAKE_BATCH = 8,
    // Turns the program waits for a worker about to finish a file before it
    // sleeps on the lock's condition: most files take a worker a few
    // microseconds, less than a sleep and a wake cost both threads.
    SPIN_TURNS = 4000,
};

// One turn of a wait that does not sleep.
inline void spin_turn() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

struct Hint {
    std::string host;
    const void* context = nullptr;
    ReadAheadDigestFn digest_fn = nullptr;
    ReadAheadReleaseFn release = nullptr;
    // Written under the lock; read under it too, but by the program's
    // wait for a worker's digest (read_ahead_take) also without it.
    std::atomic<HintState> state{HintState::pending};
    bool dropped = false;  // off the queue while a worker held it
    int fd = -1;
    struct stat st = {};
    void* digest = nullptr;
};

struct Pool {
    std::mutex lock;
    std::condition_variable work;   // a hint to take, or the end
    std::condition_variable done;   // a worker finished a hint
    std::deque<Hint*> queue;        // in the order hinted
    size_t first_pending = 0;       // no pending hint before this index
    size_t unclaimed = 0;           // pending hints no worker was woken for
    std::vector<pthread_t> workers;
    bool stopping = false;
    int working = 0;                // hints workers hold, dropped ones too
    int idle = 0;                   // workers waiting for a hint
    bool waited_on = false;         // the program waits for a worker
    ReadAheadDigestFn digest_fn = nullptr;
    ReadAheadReleaseFn release = nullptr;
};

// Never destroyed: the workers are stopped at exit, before the statics go.
Pool* g_pool = nullptr;
int g_threads = 0;  // 0: not read yet
bool g_exit_hook = false;

Pool& pool() {
    if (!g_pool) g_pool = new Pool;
    return *g_pool;
}

int cores_available() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    int n = CPU_COUNT(&set);
    return n > 0 ? n : 1;
}

// What a hint leaves behind: its descriptor and digest. REQUIRES: no
// worker holds it.
void discard(Hint* h) {
    if (h->fd >= 0) close(h->fd);
    if (h->digest && h->release) h->release(h->digest);
    delete h;
}

// Takes hint `i` off the queue: discarded, or left to its worker.
// REQUIRES: the lock.
void unqueue(Pool& p, size_t i) {
    Hint* h = p.queue[i];
    p.queue.erase(p.queue.begin() + static_cast<std::ptrdiff_t>(i));
    if (p.first_pending > i) --p.first_pending;
    if (h->state == HintState::working) h->dropped = true;
    else discard(h);
}

// Opens the hinted file (unless it came open) and runs the digest over it
// (outside the lock).
void work_on(Hint* h) {
    if (h->fd < 0) {
        int fd = open(h->host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return;
        if (fstat(fd, &h->st) != 0 || !S_ISREG(h->st.st_mode)) {
            close(fd);
            return;
        }
        h->fd = fd;
    }
    const int fd = h->fd;
    if (h->digest_fn && static_cast<uint64_t>(h->st.st_size) <= READ_AHEAD_DIGEST_MAX) {
        ReadAheadSource source;
        source.fd = fd;
        source.size = static_cast<uint64_t>(h->st.st_size);
        h->digest = h->digest_fn(h->context, &source);
    }
}

void worker_loop(Pool* p) {
    std::unique_lock<std::mutex> held(p->lock);
    for (;;) {
        while (!p->stopping && p->first_pending >= p->queue.size()) {
            ++p->idle;
            p->work.wait(held);
            --p->idle;
        }
        if (p->stopping) return;
        Hint* h = p->queue[p->first_pending++];
        while (p->first_pending < p->queue.size() && p->queue[p->first_pending]->state != HintState::pending)
            ++p->first_pending;
        h->state = HintState::working;
        ++p->working;
        held.unlock();
        work_on(h);
        held.lock();
        --p->working;
        h->state = h->fd >= 0 ? HintState::ready : HintState::failed;
        if (h->dropped) discard(h);
        if (p->waited_on) p->done.notify_all();
    }
}

void* worker_main(void* p) {
    pthread_setname_np(pthread_self(), "read-ahead");
    worker_loop(static_cast<Pool*>(p));
    return nullptr;
}

void stop_at_exit() { read_ahead_stop(); }

void start_workers(Pool& p);

}  // namespace

void read_ahead_stop() {
    if (!g_pool) return;
    read_ahead_drop_all();
    Pool& p = pool();
    {
        std::lock_guard<std::mutex> held(p.lock);
        p.stopping = true;
    }
    p.work.notify_all();
    for (pthread_t t : p.workers) pthread_join(t, nullptr);
    p.workers.clear();
    std::lock_guard<std::mutex> held(p.lock);
    p.stopping = false;
}

namespace {

void start_workers(Pool& p) {
    if (!p.workers.empty()) return;
    if (!g_exit_hook) g_exit_hook = std::atexit(stop_at_exit) == 0;
    // The workers take no signal: each goes to the program's own thread,
    // whose handlers and looks at the keyboard see it as without workers.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    // A thread the host refuses leaves the others to do the work; with
    // none, hints are only queued and every open goes on as without them.
    for (int i = 1; i < read_ahead_threads(); ++i) {
        pthread_t t;
        if (pthread_create(&t, nullptr, worker_main, &p) != 0) break;
        p.workers.push_back(t);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

int read_ahead_threads() {
    if (g_threads == 0) {
        int n = dos_count_setting(std::getenv("ZAV_THREADS"), READ_AHEAD_THREADS_MAX);
        if (n == 0) {
            n = cores_available();
            if (n > READ_AHEAD_THREADS_DEFAULT_MAX) n = READ_AHEAD_THREADS_DEFAULT_MAX;
        }
        g_threads = n;
    }
    return g_threads;
}

void read_ahead_set_threads(int count) {
    read_ahead_stop();
    g_threads = 0;
    if (count > 0) g_threads = count > READ_AHEAD_THREADS_MAX ? READ_AHEAD_THREADS_MAX : count;
}

int32_t read_ahead_read(ReadAheadSource* source, void* buf, uint32_t count) {
    if (count > INT32_MAX) count = INT32_MAX;
    for (;;) {
        ssize_t n = pread(source->fd, buf, count, static_cast<off_t>(source->position));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        source->position += static_cast<uint64_t>(n);
        return static_cast<int32_t>(n);
    }
}

uint64_t read_ahead_size(const ReadAheadSource* source) { return source->size; }

void read_ahead_set_digest(ReadAheadDigestFn digest, ReadAheadReleaseFn release) {
    Pool& p = pool();
    std::lock_guard<std::mutex> held(p.lock);
    p.digest_fn = digest;
    p.release = release;
}

namespace {

// Queues a hint for `host`, with `fd` (status `st`) already open for it or
// -1; the descriptor is the queue's from here on.
void queue_hint(std::string host, int fd, const struct stat& st, const void* context) {
    Pool& p = pool();
    start_workers(p);
    if (p.workers.empty()) {
        if (fd >= 0) close(fd);
        return;
    }
    Hint* h = new Hint;
    h->host = std::move(host);
    h->fd = fd;
    h->st = st;
    h->context = context;
    bool wake = false;
    {
        std::lock_guard<std::mutex> held(p.lock);
        h->digest_fn = p.digest_fn;
        h->release = p.release;
        p.queue.push_back(h);
        // A worker is woken for a few hints at a time: one wake a hint
        // costs more than the open it saves.
        if (p.idle > 0 && ++p.unclaimed >= WAKE_BATCH) {
            p.unclaimed = 0;
            wake = true;
        }
    }
    if (wake) p.work.notify_one();
}

}  // namespace

void read_ahead_hint(const char* dos_path, const void* context) {
    if (read_ahead_threads() < 2 || dos_is_null_device(dos_path)) return;
    std::string host;
    if (!dos_exact_host(dos_path, &host)) return;
    queue_hint(std::move(host), -1, {}, context);
}

bool read_ahead_hint_found(const DosFindData* dta, const void* context, std::string* dos_path) {
    if (read_ahead_threads() < 2 || !dos_find_exact_path(dta, dos_path)) return false;
    struct stat st = {};
    int fd = dos_find_take_descriptor(dta, &st);
    if (fd >= 0 && !S_ISREG(st.st_mode)) {
        close(fd);
        fd = -1;
    }
    std::string host;
    if (dos_is_null_device(dos_path->c_str()) || !dos_exact_host(dos_path->c_str(), &host)) {
        // Opened as the path is written, as without workers.
        if (fd >= 0) close(fd);
        return true;
    }
    queue_hint(std::move(host), fd, st, context);
    return true;
}

int read_ahead_pending() {
    if (!g_pool) return 0;
    std::lock_guard<std::mutex> held(g_pool->lock);
    return static_cast<int>(g_pool->queue.size());
}

void read_ahead_drop_all() {
    if (!g_pool) return;
    Pool& p = *g_pool;
    std::unique_lock<std::mutex> held(p.lock);
    while (!p.queue.empty()) unqueue(p, p.queue.size() - 1);
    p.first_pending = 0;
    p.waited_on = true;
    while (p.working > 0) p.done.wait(held);
    p.waited_on = false;
}

bool read_ahead_take(const std::string& host, ReadAheadTaken* taken) {
    if (!g_pool) return false;
    Pool& p = *g_pool;
    std::unique_lock<std::mutex> held(p.lock);
    size_t i = 0;
    while (i < p.queue.size() && p.queue[i]->host != host) ++i;
    if (i == p.queue.size()) return false;
    while (i > 0) unqueue(p, --i);
    Hint* h = p.queue.front();
    if (h->state == HintState::pending && h->fd >= 0) {
        // Hinted open, and no worker reached it: the descriptor serves
        // the program's open without a digest.
        p.queue.pop_front();
        if (p.first_pending > 0) --p.first_pending;
        held.unlock();
        taken->fd = h->fd;
        taken->st = h->st;
        h->fd = -1;
        discard(h);
        return true;
    }
    if (h->state == HintState::pending) {
        // The program has caught up with the workers: this one it opens
        // itself, the ones after it are for workers now.
        unqueue(p, 0);
        p.unclaimed = 0;
        held.unlock();
        p.work.notify_all();
        return false;
    }
    if (h->state == HintState::working) {
        // The hint stays on the queue meanwhile: only this thread takes
        // hints off it, and a worker never frees one that is still on it.
        held.unlock();
        for (int turn = 0; turn < SPIN_TURNS && h->state.load(std::memory_order_acquire) == HintState::working; ++turn)
            spin_turn();
        held.lock();
    }
    p.waited_on = true;
    while (h->state == HintState::working) p.done.wait(held);
    p.waited_on = false;
    p.queue.pop_front();
    if (p.first_pending > 0) --p.first_pending;
    held.unlock();
    if (h->state != HintState::ready) {
        discard(h);
        return false;
    }
    taken->fd = h->fd;
    taken->st = h->st;
    taken->digest = h->digest;
    taken->context = h->context;
    taken->release = h->release;
    h->fd = -1;
    h->digest = nullptr;
    discard(h);
    return true;
}
