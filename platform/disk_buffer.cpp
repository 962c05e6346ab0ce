// The disk buffer: blocks, their least-recently-used order and write-back.
#include "platform/disk_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int64_t kNoBlock = -1;
constexpr int kIndexBits = 7;
constexpr int kIndexSize = 1 << kIndexBits;
static_assert(kIndexSize >= 2 * DISK_BUFFER_MAX_BLOCKS);

// Blocks read from the host at once at most, when a file is read in order.
constexpr int kReadAhead = 8;

// Blocks last read at random, straight from the host (see disk_buffer_read),
// kept by block number modulo this count.
constexpr int kRecentBlocks = 64;
// Reads that hold their blocks after a block read at random was written.
constexpr int kHeldReads = 4 * kRecentBlocks;

struct Block {
    int64_t number = kNoBlock;  // block of the file held, kNoBlock when free
    bool dirty = false;
    uint64_t used = 0;  // tick of the last use, for the LRU rule
    // The slots in the order of their last use (newest first; free slots
    // go to the old end): the neighbours' slot numbers, -1 at the ends.
    int16_t newer = -1;
    int16_t older = -1;
    // DISK_BUFFER_BLOCK_SIZE bytes of the file's block storage. Filled
    // whenever the slot takes a block (read, zeros or overwritten whole), so
    // the storage is left as allocated: the host gives a buffer memory only
    // for the slots it uses.
    uint8_t* data = nullptr;
};

struct User {
    int fd = -1;
    bool writable = false;
};

}  // namespace

struct DiskFile {
    dev_t device = 0;
    ino_t inode = 0;
    pid_t owner = 0;  // the process that made the buffer
    int64_t size = 0;
    std::vector<User> users;
    std::unique_ptr<Block[]> blocks;
    std::unique_ptr<uint8_t[]> storage;  // the slots' data, one block each
    int capacity = 0;     // blocks held at most, fixed when the buffer is made
    int dirty_limit = 0;  // dirty blocks at most: half the capacity
    int dirty_count = 0;
    int last = 0;  // slot of the last block used, looked at first
    int16_t newest = -1;  // ends of the slots' order of use
    int16_t oldest = -1;
    int64_t last_read = -1;  // the last block read from the host
    int64_t recent[kRecentBlocks];  // blocks read at random, kNoBlock = none
    int held_reads = 0;             // reads to come that hold their blocks
    uint64_t tick = 0;
    // Writes held (disk_buffer_hold): the blocks written since, by block
    // number, each DISK_BUFFER_BLOCK_SIZE bytes; the host's size when the
    // hold began (the host does not change meanwhile: the holder is the
    // file's only writer).
    bool holding = false;
    int64_t hold_host_size = 0;
    std::map<int64_t, std::unique_ptr<uint8_t[]>> held_blocks;
    // Slot of each held block by block number: open addressing with linear
    // probing, -1 for an empty entry; at most half full.
    int16_t index[kIndexSize];
};

namespace {

std::vector<std::unique_ptr<DiskFile>> g_files;
int g_blocks = DISK_BUFFER_DEFAULT_BLOCKS;  // capacity of buffers made from now on; 0 = none
bool g_shared = false;                      // every transfer goes to the host
bool g_exit_hook = false;

int write_back(DiskFile* f);

// Exit write-back. A forked child that exits without exec writes back only
// buffers it made itself, never its parent's blocks a second time (they may
// be older than what the parent writes later).
void flush_at_exit() {
    pid_t self = getpid();
    for (auto& f : g_files)
        if (f->owner == self) (void)write_back(f.get());
}

int read_fd(const DiskFile* f) { return f->users.empty() ? -1 : f->users.front().fd; }

int write_fd(const DiskFile* f) {
    for (const User& u : f->users)
        if (u.writable) return u.fd;
    return -1;
}

int64_t block_start(const Block& b) { return b.number * DISK_BUFFER_BLOCK_SIZE; }

// Bytes of the block that belong to the file.
int64_t block_extent(const DiskFile* f, const Block& b) {
    return std::clamp<int64_t>(f->size - block_start(b), 0, DISK_BUFFER_BLOCK_SIZE);
}

// Reads up to count bytes; the part past the host's end is zeros.
int read_all(int fd, uint8_t* data, int64_t count, int64_t offset, int64_t* got) {
    *got = 0;
    while (*got < count) {
        ssize_t n = pread(fd, data + *got, static_cast<size_t>(count - *got), offset + *got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        *got += n;
    }
    return 0;
}

// Writes one run of dirty blocks, adjacent in the file and in ascending
// order, with one host write where it goes through whole; the blocks become
// clean once written.
int write_run(DiskFile* f, int fd, Block** run, int count) {
    struct iovec parts[DISK_BUFFER_MAX_BLOCKS];
    int64_t offset = block_start(*run[0]);
    for (int i = 0; i < count; ++i) {
        parts[i].iov_base = run[i]->data;
        parts[i].iov_len = static_cast<size_t>(block_extent(f, *run[i]));
    }
    for (int first = 0; first < count;) {
        ssize_t n = pwritev(fd, parts + first, count - first, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        offset += n;
        // Steps over what went out; a part written in half keeps the rest.
        while (first < count && static_cast<size_t>(n) >= parts[first].iov_len) {
            n -= static_cast<ssize_t>(parts[first].iov_len);
            run[first]->dirty = false;
            --f->dirty_count;
            ++first;
        }
        if (n > 0) {
            parts[first].iov_base = static_cast<uint8_t*>(parts[first].iov_base) + n;
            parts[first].iov_len -= static_cast<size_t>(n);
        }
    }
    return 0;
}

int write_back(DiskFile* f) {
    if (f->dirty_count == 0) return 0;
    int fd = write_fd(f);
    if (fd < 0) return EBADF;
    Block* dirty[DISK_BUFFER_MAX_BLOCKS];
    int n = 0;
    for (int i = 0; i < f->capacity; ++i)
        if (f->blocks[i].dirty) dirty[n++] = &f->blocks[i];
    std::sort(dirty, dirty + n, [](const Block* a, const Block* b) { return a->number < b->number; });
    for (int first = 0; first < n;) {
        int end = first + 1;
        while (end < n && dirty[end]->number == dirty[end - 1]->number + 1) ++end;
        int rc = write_run(f, fd, dirty + first, end - first);
        if (rc) return rc;
        first = end;
    }
    return 0;
}

// Takes the size from the host, where other programs may have changed it.
void refresh_size(DiskFile* f) {
    struct stat st;
    if (fstat(read_fd(f), &st) == 0) f->size = st.st_size;
}

int home_of(int64_t number) {
    return static_cast<int>((static_cast<uint64_t>(number) * 0x9E3779B97F4A7C15ull) >> (64 - kIndexBits));
}

// The index entry of block `number`, or of the empty entry where it would go.
int index_entry(const DiskFile* f, int64_t number) {
    int e = home_of(number);
    while (f->index[e] >= 0 && f->blocks[f->index[e]].number != number) e = (e + 1) & (kIndexSize - 1);
    return e;
}

int16_t slot_of(const DiskFile* f, const Block* b) { return static_cast<int16_t>(b - f->blocks.get()); }

void unlink_slot(DiskFile* f, Block* b) {
    if (b->newer >= 0) f->blocks[b->newer].older = b->older;
    else f->newest = b->older;
    if (b->older >= 0) f->blocks[b->older].newer = b->newer;
    else f->oldest = b->newer;
    b->newer = b->older = -1;
}

// Puts slot b at the new end of the order of use, with a new tick.
void touch(DiskFile* f, Block* b) {
    b->used = ++f->tick;
    if (f->newest == slot_of(f, b)) return;
    unlink_slot(f, b);
    b->older = f->newest;
    if (f->newest >= 0) f->blocks[f->newest].newer = slot_of(f, b);
    else f->oldest = slot_of(f, b);
    f->newest = slot_of(f, b);
}

// Puts slot b at the old end, where a free slot is taken first.
void make_oldest(DiskFile* f, Block* b) {
    if (f->oldest == slot_of(f, b)) return;
    unlink_slot(f, b);
    b->newer = f->oldest;
    if (f->oldest >= 0) f->blocks[f->oldest].older = slot_of(f, b);
    else f->newest = slot_of(f, b);
    f->oldest = slot_of(f, b);
}

// Takes the block out of the index (shifting back the entries after it, so
// that no probe sequence is cut) and marks its slot free.
void forget(DiskFile* f, Block* b) {
    if (b->number == kNoBlock) return;
    make_oldest(f, b);
    if (b->dirty) --f->dirty_count;
    int hole = index_entry(f, b->number);
    f->index[hole] = -1;
    for (int e = (hole + 1) & (kIndexSize - 1); f->index[e] >= 0; e = (e + 1) & (kIndexSize - 1)) {
        int home = home_of(f->blocks[f->index[e]].number);
        // The entry may move into the hole unless its home lies in (hole, e].
        bool stays = hole <= e ? (home > hole && home <= e) : (home > hole || home <= e);
        if (stays) continue;
        f->index[hole] = f->index[e];
        f->index[e] = -1;
        hole = e;
    }
    b->number = kNoBlock;
    b->dirty = false;
}

void assign(DiskFile* f, Block* b, int64_t number) {
    b->number = number;
    f->index[index_entry(f, number)] = static_cast<int16_t>(b - f->blocks.get());
}

void drop_blocks(DiskFile* f) {
    if (!f->blocks) return;
    for (int i = 0; i < f->capacity; ++i) {
        Block& b = f->blocks[i];
        b.number = kNoBlock;
        b.dirty = false;
        b.used = 0;
    }
    for (int16_t& e : f->index) e = -1;
    f->dirty_count = 0;
}

// The slot of block `number`, or nullptr.
Block* held(DiskFile* f, int64_t number) {
    if (f->blocks[f->last].number == number) return &f->blocks[f->last];
    int16_t slot = f->index[index_entry(f, number)];
    return slot < 0 ? nullptr : &f->blocks[slot];
}

// A free slot, else the clean block used longest ago: the first slot from
// the old end of the order of use that is not dirty (free slots stand
// there). The dirty limit is below the slot count, so there always is one.
Block* victim(DiskFile* f) {
    for (int16_t i = f->oldest; i >= 0; i = f->blocks[i].newer)
        if (!f->blocks[i].dirty) return &f->blocks[i];
    return nullptr;
}

// How a block that is not held gets its bytes.
enum class Fill {
    host,   // read from the host file
    zeros,  // wholly past the end of the file
    none,   // the caller overwrites all of it
};

// Reads `count` blocks from `offset` on into the slots of `run` with one
// host read where it goes through whole; `*got` is the bytes read (fewer at
// the host's end).
int read_run(int fd, Block** run, int count, int64_t offset, int64_t* got) {
    struct iovec parts[kReadAhead];
    for (int i = 0; i < count; ++i) {
        parts[i].iov_base = run[i]->data;
        parts[i].iov_len = DISK_BUFFER_BLOCK_SIZE;
    }
    *got = 0;
    for (int first = 0; first < count;) {
        ssize_t n = preadv(fd, parts + first, count - first, offset + *got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        *got += n;
        while (first < count && static_cast<size_t>(n) >= parts[first].iov_len) {
            n -= static_cast<ssize_t>(parts[first].iov_len);
            ++first;
        }
        if (n > 0) {
            parts[first].iov_base = static_cast<uint8_t*>(parts[first].iov_base) + n;
            parts[first].iov_len -= static_cast<size_t>(n);
        }
    }
    return 0;
}

// Fills slot `first` with block `number` from the host, together with the
// blocks after it that the transfer needs (`need` counts `number` itself)
// and that are not held, in one host read. When the file is being read in
// order (the block before `number` was the last one read from the host
// before this transfer began, `prior`; so a set read record by record),
// blocks past the transfer come along too, up to kReadAhead blocks and a
// quarter of the slots. A transfer that merely spans two blocks of a file
// read at random reads just those two. The blocks go into clean slots used
// longest ago; a failed read leaves none of them held.
int fill_from_host(DiskFile* f, int64_t number, Block* first, int need, int64_t prior) {
    Block* run[kReadAhead];
    int count = 0;
    assign(f, first, number);
    touch(f, first);
    run[count++] = first;
    const int ahead = prior == number - 1 ? std::min(kReadAhead, f->capacity / 4) : 1;
    const int most = std::min(kReadAhead, std::max(need, ahead));
    while (count < most) {
        const int64_t next = number + count;
        if (next * DISK_BUFFER_BLOCK_SIZE >= f->size || held(f, next)) break;
        Block* b = victim(f);
        // Never a slot of this read again (with few slots, all others dirty).
        if (!b || (b->number != kNoBlock && b->used >= first->used)) break;
        forget(f, b);
        assign(f, b, next);
        touch(f, b);
        run[count++] = b;
    }
    int64_t got = 0;
    int rc = read_run(read_fd(f), run, count, number * DISK_BUFFER_BLOCK_SIZE, &got);
    if (rc) {
        for (int i = 0; i < count; ++i) forget(f, run[i]);
        return rc;
    }
    for (int i = 0; i < count; ++i) {
        int64_t have = std::clamp<int64_t>(got - int64_t{i} * DISK_BUFFER_BLOCK_SIZE, 0, DISK_BUFFER_BLOCK_SIZE);
        std::memset(run[i]->data + have, 0, static_cast<size_t>(DISK_BUFFER_BLOCK_SIZE - have));
    }
    f->last_read = number + count - 1;
    return 0;
}

// Block `number`, held or filled as `fill` says; a fill from the host takes
// `need` and `prior` as fill_from_host does.
int get_block(DiskFile* f, int64_t number, Fill fill, Block** out, int need = 1, int64_t prior = kNoBlock) {
    Block* b = held(f, number);
    if (!b) {
        b = victim(f);
        forget(f, b);
        if (fill == Fill::host) {
            int rc = fill_from_host(f, number, b, need, prior);
            if (rc) return rc;
        } else {
            if (fill == Fill::zeros) std::memset(b->data, 0, DISK_BUFFER_BLOCK_SIZE);
            assign(f, b, number);
        }
    }
    touch(f, b);
    f->last = static_cast<int>(b - f->blocks.get());
    *out = b;
    return 0;
}

// Transfers straight between the host and the caller, past the blocks.
int read_direct(DiskFile* f, int64_t offset, uint8_t* out, uint32_t count, uint32_t* done) {
    int rc = write_back(f);
    if (rc) return rc;
    int64_t got = 0;
    rc = read_all(read_fd(f), out, count, offset, &got);
    *done = static_cast<uint32_t>(got);
    return rc;
}

int write_direct(DiskFile* f, int64_t offset, const uint8_t* in, uint32_t count, uint32_t* done) {
    int rc = write_back(f);
    if (rc) return rc;
    // The held blocks of the range would go stale: forget them (all clean now).
    for (int i = 0; i < f->capacity; ++i) {
        Block& b = f->blocks[i];
        if (b.number != kNoBlock && block_start(b) < offset + count &&
            block_start(b) + DISK_BUFFER_BLOCK_SIZE > offset)
            forget(f, &b);
    }
    int64_t put = 0;
    while (put < count) {
        ssize_t n = pwrite(write_fd(f), in + put, static_cast<size_t>(count - put), offset + put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            rc = n < 0 ? errno : ENOSPC;
            break;
        }
        put += n;
    }
    *done = static_cast<uint32_t>(put);
    f->size = std::max(f->size, offset + put);
    return rc;
}

// Whether a read of blocks first..last is one at random: it does not go on
// where the last read from the host ended, and neither its blocks nor
// those beside them are held or were read at random lately. Such a read
// takes just the bytes asked from the host and holds nothing: a record of
// a few hundred bytes would cost the copy of a whole block, seldom asked
// for again before it is let go. A block asked for again soon after (the
// next record of the same block, or of the one beside it) is read whole
// and held, so that a walk over a few places of the file at once, each in
// order, reads each block once.
bool read_at_random(DiskFile* f, int64_t first, int64_t last) {
    if (f->held_reads > 0) {
        --f->held_reads;
        return false;
    }
    if (first == f->last_read + 1) return false;
    for (int64_t n = first - 1; n <= last + 1; ++n)
        if (n >= 0 && (f->recent[n % kRecentBlocks] == n || held(f, n))) return false;
    return true;
}

// A read at random: count bytes at offset, straight from the host, where
// no block of the range is held (so the host has them, up to its end; the
// part past it reads as zeros, as in a block). The blocks are noted as
// read lately.
int read_unheld(DiskFile* f, int64_t offset, uint8_t* out, uint32_t count, uint32_t* done) {
    int64_t got = 0;
    int rc = read_all(read_fd(f), out, count, offset, &got);
    if (rc) {
        *done = static_cast<uint32_t>(got);
        return rc;
    }
    std::memset(out + got, 0, static_cast<size_t>(count - got));
    *done = count;
    const int64_t last = (offset + count - 1) / DISK_BUFFER_BLOCK_SIZE;
    for (int64_t n = offset / DISK_BUFFER_BLOCK_SIZE; n <= last; ++n) f->recent[n % kRecentBlocks] = n;
    f->last_read = last;
    return 0;
}

// ---- Held writes -------------------------------------------------------------

// A read while writes are held: the held blocks from memory, every run of
// blocks between them straight from the host (which holds what the file
// was when the hold began). The file ends at its size as this process sees
// it; a part of it the host does not have yet reads as zeros.
int held_read(DiskFile* f, int64_t offset, uint8_t* out, uint32_t count, uint32_t* done) {
    if (offset >= f->size) return 0;
    count = static_cast<uint32_t>(std::min<int64_t>(count, f->size - offset));
    while (*done < count) {
        const int64_t at = offset + *done;
        const int64_t number = at / DISK_BUFFER_BLOCK_SIZE;
        const int64_t in_block = at - number * DISK_BUFFER_BLOCK_SIZE;
        auto next = f->held_blocks.lower_bound(number);
        if (next != f->held_blocks.end() && next->first == number) {
            uint32_t n =
                static_cast<uint32_t>(std::min<int64_t>(count - *done, DISK_BUFFER_BLOCK_SIZE - in_block));
            std::memcpy(out + *done, next->second.get() + in_block, n);
            *done += n;
            continue;
        }
        // Up to the next held block, or the end of the transfer.
        int64_t until = offset + count;
        if (next != f->held_blocks.end()) until = std::min(until, next->first * DISK_BUFFER_BLOCK_SIZE);
        const uint32_t n = static_cast<uint32_t>(until - at);
        int64_t got = 0;
        int rc = read_all(read_fd(f), out + *done, n, at, &got);
        if (rc) return rc;
        std::memset(out + *done + got, 0, static_cast<size_t>(n - got));
        *done += n;
    }
    return 0;
}

// A write while writes are held: into the held blocks only, a block not
// held yet taken from the host first (zeros past the host's end).
int held_write(DiskFile* f, int64_t offset, const uint8_t* in, uint32_t count, uint32_t* done) {
    while (*done < count) {
        const int64_t at = offset + *done;
        const int64_t number = at / DISK_BUFFER_BLOCK_SIZE;
        const int64_t in_block = at - number * DISK_BUFFER_BLOCK_SIZE;
        const uint32_t n =
            static_cast<uint32_t>(std::min<int64_t>(count - *done, DISK_BUFFER_BLOCK_SIZE - in_block));
        auto it = f->held_blocks.find(number);
        if (it == f->held_blocks.end()) {
            std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[DISK_BUFFER_BLOCK_SIZE]);
            if (!block) return ENOMEM;
            int64_t got = 0;
            const bool whole = in_block == 0 && n == DISK_BUFFER_BLOCK_SIZE;
            if (!whole && number * DISK_BUFFER_BLOCK_SIZE < f->hold_host_size) {
                int rc = read_all(read_fd(f), block.get(), DISK_BUFFER_BLOCK_SIZE, number * DISK_BUFFER_BLOCK_SIZE,
                                  &got);
                if (rc) return rc;
            }
            std::memset(block.get() + got, 0, static_cast<size_t>(DISK_BUFFER_BLOCK_SIZE - got));
            it = f->held_blocks.emplace(number, std::move(block)).first;
        }
        std::memcpy(it->second.get() + in_block, in + *done, n);
        *done += n;
        f->size = std::max(f->size, at + n);
    }
    return 0;
}

// Writes the held blocks to the host in ascending order, one host write per
// run of adjacent blocks (up to kIndexSize blocks at a time), never past the
// file's size.
int write_held(DiskFile* f) {
    const int fd = write_fd(f);
    if (fd < 0) return f->held_blocks.empty() ? 0 : EBADF;
    struct iovec parts[kIndexSize];
    auto it = f->held_blocks.begin();
    while (it != f->held_blocks.end()) {
        const int64_t first = it->first;
        int count = 0;
        int64_t bytes = 0;
        for (; it != f->held_blocks.end() && it->first == first + count && count < kIndexSize; ++it, ++count) {
            const int64_t extent =
                std::clamp<int64_t>(f->size - it->first * DISK_BUFFER_BLOCK_SIZE, 0, DISK_BUFFER_BLOCK_SIZE);
            parts[count].iov_base = it->second.get();
            parts[count].iov_len = static_cast<size_t>(extent);
            bytes += extent;
        }
        int64_t put = 0;
        int part = 0;
        while (put < bytes) {
            ssize_t n = pwritev(fd, parts + part, count - part, first * DISK_BUFFER_BLOCK_SIZE + put);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            if (n == 0) return ENOSPC;
            put += n;
            while (part < count && static_cast<size_t>(n) >= parts[part].iov_len) {
                n -= static_cast<ssize_t>(parts[part].iov_len);
                ++part;
            }
            if (n > 0) {
                parts[part].iov_base = static_cast<uint8_t*>(parts[part].iov_base) + n;
                parts[part].iov_len -= static_cast<size_t>(n);
            }
        }
    }
    return 0;
}

// The buffer of the file with this device and inode, or nullptr.
DiskFile* buffer_of(const struct stat& st) {
    for (auto& p : g_files)
        if (p->device == st.st_dev && p->inode == st.st_ino) return p.get();
    return nullptr;
}

}  // namespace

bool disk_buffer_would_attach(const struct stat& st) { return g_blocks != 0 || buffer_of(st) != nullptr; }

namespace {

// disk_buffer_attach, a new buffer taking `capacity` blocks (0: none is made).
DiskFile* attach(int fd, const struct stat& st, bool writable, bool truncated, int capacity) {
    DiskFile* f = buffer_of(st);
    if (!f && capacity == 0) return nullptr;
    if (!f) {
        auto made = std::unique_ptr<DiskFile>(new (std::nothrow) DiskFile);
        if (!made) {
            errno = ENOMEM;
            return nullptr;
        }
        made->device = st.st_dev;
        made->inode = st.st_ino;
        made->size = st.st_size;
        made->owner = getpid();
        std::fill(std::begin(made->recent), std::end(made->recent), kNoBlock);
        made->capacity = capacity;
        made->dirty_limit = capacity / 2;
        g_files.push_back(std::move(made));
        f = g_files.back().get();
        if (!g_exit_hook) g_exit_hook = std::atexit(flush_at_exit) == 0;
    }
    if (!f->blocks) {
        f->blocks.reset(new (std::nothrow) Block[f->capacity]);
        f->storage.reset(new (std::nothrow) uint8_t[static_cast<size_t>(f->capacity) * DISK_BUFFER_BLOCK_SIZE]);
        if (!f->blocks || !f->storage) {
            g_files.pop_back();
            errno = ENOMEM;
            return nullptr;
        }
        for (int i = 0; i < f->capacity; ++i) {
            Block& b = f->blocks[i];
            b.data = f->storage.get() + i * DISK_BUFFER_BLOCK_SIZE;
            b.newer = static_cast<int16_t>(i + 1 < f->capacity ? i + 1 : -1);
            b.older = static_cast<int16_t>(i - 1);
        }
        f->oldest = 0;
        f->newest = static_cast<int16_t>(f->capacity - 1);
        for (int16_t& e : f->index) e = -1;
    }
    if (truncated) {
        drop_blocks(f);
        f->size = 0;
    }
    f->users.push_back(User{fd, writable});
    return f;
}

}  // namespace

DiskFile* disk_buffer_attach(int fd, const struct stat& st, bool writable, bool truncated) {
    return attach(fd, st, writable, truncated, g_blocks);
}

DiskFile* disk_buffer_attach_to_hold(int fd, const struct stat& st, bool writable) {
    return attach(fd, st, writable, false, std::max(g_blocks, 2));
}

int disk_buffer_detach(DiskFile* file, int fd) {
    int rc = write_back(file);
    auto& users = file->users;
    users.erase(std::remove_if(users.begin(), users.end(), [fd](const User& u) { return u.fd == fd; }),
                users.end());
    if (users.empty()) {
        g_files.erase(std::remove_if(g_files.begin(), g_files.end(),
                                     [file](const std::unique_ptr<DiskFile>& p) { return p.get() == file; }),
                      g_files.end());
    }
    return rc;
}

int64_t disk_buffer_size(DiskFile* file) {
    if (g_shared && !file->holding) refresh_size(file);
    return file->size;
}

int disk_buffer_read(DiskFile* file, int64_t offset, void* buf, uint32_t count, uint32_t* done) {
    *done = 0;
    uint8_t* out = static_cast<uint8_t*>(buf);
    if (file->holding) return held_read(file, offset, out, count, done);
    // Shared files end where the host says.
    if (g_shared) return read_direct(file, offset, out, count, done);
    if (offset >= file->size) return 0;
    count = static_cast<uint32_t>(std::min<int64_t>(count, file->size - offset));
    if (count == 0) return 0;
    if (count >= DISK_BUFFER_DIRECT_BYTES) return read_direct(file, offset, out, count, done);
    const int64_t prior = file->last_read;
    const int64_t first_block = offset / DISK_BUFFER_BLOCK_SIZE;
    const int64_t end_block = (offset + count - 1) / DISK_BUFFER_BLOCK_SIZE;
    if (read_at_random(file, first_block, end_block)) return read_unheld(file, offset, out, count, done);
    while (*done < count) {
        int64_t at = offset + *done;
        int64_t number = at / DISK_BUFFER_BLOCK_SIZE;
        Block* b = nullptr;
        int rc = get_block(file, number, Fill::host, &b, static_cast<int>(end_block - number + 1), prior);
        if (rc) return rc;
        int64_t in_block = at - block_start(*b);
        uint32_t n =
            static_cast<uint32_t>(std::min<int64_t>(count - *done, DISK_BUFFER_BLOCK_SIZE - in_block));
        std::memcpy(out + *done, b->data + in_block, n);
        *done += n;
    }
    return 0;
}

// Blocks of a transfer at `offset` that it would make dirty.
static int blocks_to_dirty(DiskFile* file, int64_t offset, uint32_t count) {
    int n = 0;
    for (int64_t number = offset / DISK_BUFFER_BLOCK_SIZE; number * DISK_BUFFER_BLOCK_SIZE < offset + count;
         ++number) {
        Block* b = held(file, number);
        if (!b || !b->dirty) ++n;
    }
    return n;
}

int disk_buffer_write(DiskFile* file, int64_t offset, const void* buf, uint32_t count, uint32_t* done) {
    *done = 0;
    const uint8_t* in = static_cast<const uint8_t*>(buf);
    if (file->holding) return held_write(file, offset, in, count, done);
    if (g_shared || count >= DISK_BUFFER_DIRECT_BYTES) return write_direct(file, offset, in, count, done);
    // The blocks of one write are written back together, in one run: room
    // is made before the write rather than half way through it, so that a
    // program killed at any moment never leaves part of one write on the
    // host (a record half new, half old).
    if (count && file->dirty_count + blocks_to_dirty(file, offset, count) > file->dirty_limit) {
        int rc = write_back(file);
        if (rc) return rc;
    }
    const int64_t prior = file->last_read;
    while (*done < count) {
        int64_t at = offset + *done;
        int64_t number = at / DISK_BUFFER_BLOCK_SIZE;
        int64_t in_block = at - number * DISK_BUFFER_BLOCK_SIZE;
        uint32_t n =
            static_cast<uint32_t>(std::min<int64_t>(count - *done, DISK_BUFFER_BLOCK_SIZE - in_block));
        Block* b = held(file, number);
        if ((!b || !b->dirty) && file->dirty_count >= file->dirty_limit) {
            int rc = write_back(file);
            if (rc) return rc;
        }
        // A whole block, or one wholly past the end, needs nothing from the host.
        Fill fill = n == DISK_BUFFER_BLOCK_SIZE                     ? Fill::none
                    : number * DISK_BUFFER_BLOCK_SIZE >= file->size ? Fill::zeros
                                                                    : Fill::host;
        // A block read at random lately that is written now was read in
        // vain: the file is being changed where it is read, so for a while
        // its reads hold their blocks for the writes that follow.
        if (fill == Fill::host && !b && file->recent[number % kRecentBlocks] == number)
            file->held_reads = kHeldReads;
        int rc = get_block(file, number, fill, &b, 1, prior);
        if (rc) return rc;
        std::memcpy(b->data + in_block, in + *done, n);
        if (!b->dirty) {
            b->dirty = true;
            ++file->dirty_count;
        }
        *done += n;
        file->size = std::max(file->size, at + n);
    }
    return 0;
}

int disk_buffer_truncate(DiskFile* file, int64_t size) {
    if (file->holding) return EBUSY;
    int rc = write_back(file);
    if (rc) return rc;
    int fd = write_fd(file);
    if (fd < 0) return EBADF;
    if (ftruncate(fd, size) != 0) return errno;
    drop_blocks(file);
    file->size = size;
    return 0;
}

int disk_buffer_flush(DiskFile* file, bool sync) {
    int rc = write_back(file);
    if (rc) return rc;
    int fd = write_fd(file);
    if (sync && fd >= 0 && fsync(fd) != 0 && errno != EINVAL) return errno;
    return 0;
}

int disk_buffer_flush_all() {
    int first = 0;
    for (auto& f : g_files) {
        int rc = write_back(f.get());
        if (rc && !first) first = rc;
    }
    return first;
}

int disk_buffer_set_blocks(int blocks) {
    if (blocks != 0 && (blocks < 2 || blocks > DISK_BUFFER_MAX_BLOCKS)) return EINVAL;
    g_blocks = blocks;
    return 0;
}

int disk_buffer_blocks() { return g_blocks; }

int disk_buffer_release_all() {
    int first = disk_buffer_flush_all();
    for (auto& f : g_files) {
        for (int i = 0; i < f->capacity; ++i)
            if (!f->blocks[i].dirty) forget(f.get(), &f->blocks[i]);
        if (f->dirty_count == 0 && !f->holding) refresh_size(f.get());  // else the host lags behind
    }
    return first;
}

int disk_buffer_set_shared(bool shared) {
    int first = 0;
    if (shared && !g_shared) first = disk_buffer_release_all();
    if (!shared && g_shared)
        for (auto& f : g_files)
            if (!f->holding) refresh_size(f.get());
    g_shared = shared;
    return first;
}

int disk_buffer_hold(DiskFile* file) {
    if (file->holding) return 0;
    int rc = write_back(file);
    if (rc) return rc;
    drop_blocks(file);
    refresh_size(file);
    file->hold_host_size = file->size;
    file->holding = true;
    return 0;
}

int disk_buffer_release(DiskFile* file) {
    if (!file->holding) return 0;
    int rc = write_held(file);
    file->held_blocks.clear();
    file->holding = false;
    if (rc) refresh_size(file);  // the host has what went out, no more
    return rc;
}

uint64_t disk_buffer_held_bytes(const DiskFile* file) {
    return static_cast<uint64_t>(file->held_blocks.size()) * DISK_BUFFER_BLOCK_SIZE;
}
