// Read-ahead of whole files by worker threads, below the DOS handles, as a
// disk controller reads ahead of the program that asked for the first
// sector.
//
// A program that knows which files it is about to open for reading names
// them (read_ahead_hint). Worker threads open each such host file, take its
// status, and run over its bytes a digest function the program installed
// (read_ahead_set_digest): work whose result depends on nothing but the
// file's bytes and a context the program fixed before the hint. When the
// program then opens the same file for reading (dos_open, as its DOS path
// resolves exactly to the hinted host path), the open takes the worker's
// descriptor and status in place of asking the host, and the handle carries
// the digest (dos_take_digest in platform/dos_files.h). Nothing else
// changes: the DOS handle table, the disk buffers and every other service
// stay on the program's own thread; the workers touch only the descriptors
// they opened, the queue below (under its lock) and what the digest
// function allocates.
//
// A hint is never needed for a result: a file that no worker reached, that
// did not open, is no regular file, is larger than READ_AHEAD_DIGEST_MAX or
// that the program opens under another name is opened as always. Hinted
// files the program passes over are dropped when it opens a later one.
//
// The number of threads a program may use is ZAV_THREADS (digits, at most
// READ_AHEAD_THREADS_MAX); unset, empty or 0: the cores available to the
// process, at most READ_AHEAD_THREADS_DEFAULT_MAX. 1 is the program's own
// thread alone: read_ahead_hint then does nothing at all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>

enum {
    READ_AHEAD_THREADS_MAX = 64,
    READ_AHEAD_THREADS_DEFAULT_MAX = 8,
    READ_AHEAD_DIGEST_MAX = 1 << 20,   // larger files are only opened ahead
};

// The threads of this program, the program's own included: ZAV_THREADS as
// above, read once.
int read_ahead_threads();
// Test hook: the thread count from now on as if ZAV_THREADS held `count`
// (0: read ZAV_THREADS again). Stops the workers first.
void read_ahead_set_threads(int count);

// A file as a digest function reads it: in order from its start, like a
// disk file through dos_read.
struct ReadAheadSource;
// Reads up to `count` bytes at the current position: fewer only at the end
// of the file. Bytes read, or -1 after a host error.
int32_t read_ahead_read(ReadAheadSource* source, void* buf, uint32_t count);
// The file's size as its status gave it when it was opened.
uint64_t read_ahead_size(const ReadAheadSource* source);

// The work a worker does on a file: called in a worker thread with the
// context given with the hint, it must touch nothing shared but `context`,
// read only. Returns a digest (released through the release function
// unless the program takes it) or nullptr for none.
using ReadAheadDigestFn = void* (*)(const void* context, ReadAheadSource* source);
using ReadAheadReleaseFn = void (*)(void* digest);
// Installs the digest function; nullptr: files are only opened ahead.
// Files hinted before keep the function they were hinted with.
void read_ahead_set_digest(ReadAheadDigestFn digest, ReadAheadReleaseFn release);

// Names a DOS path the program is about to open for reading, with the
// digest context for it (owned by the caller, which keeps it unchanged
// while any hint given with it may still be worked on: until
// read_ahead_drop_all). Does nothing with one thread, for a path that does
// not resolve as written (dos_exact_host), or for the null device.
void read_ahead_hint(const char* dos_path, const void* context);
// As read_ahead_hint for the file that the last find first or find next
// returned into `dta` (platform/dos_search.h): hinted under its exact path
// (dos_find_exact_path), which goes into *dos_path for the program's open,
// with the descriptor a search for reading opened for it taken over, so
// that no worker opens it again. False, with nothing hinted, when the
// record names no file found or with one thread.
struct DosFindData;
bool read_ahead_hint_found(const DosFindData* dta, const void* context, std::string* dos_path);

// Drops every hint (read_ahead_drop_all) and ends the workers; the next
// hint starts them again. No child program is started while a worker runs
// (process_run stops them first): a thread that forks while another holds
// a lock of the allocator leaves the child with that lock taken.
void read_ahead_stop();

// Hints given and not taken or dropped yet.
int read_ahead_pending();

// Drops every hint not taken (closing what the workers opened) and waits
// until no worker works on one, so that the contexts given may go.
void read_ahead_drop_all();

// For dos_files.cpp: takes the hinted file `host`; the hints given before
// it are dropped. True when a worker opened it as a regular file (the
// caller waits if the worker is still at its digest): *taken holds the
// descriptor (O_RDONLY | O_CLOEXEC | O_NONBLOCK, now the caller's), its
// status and the digest with its context and release function (nullptr
// without one). False, with nothing held, when the file was not hinted,
// no worker had taken it up yet (the hint is dropped) or it did not open
// as a regular file.
struct ReadAheadTaken {
    int fd = -1;
    struct stat st = {};
    void* digest = nullptr;
    const void* context = nullptr;
    ReadAheadReleaseFn release = nullptr;
};
bool read_ahead_take(const std::string& host, ReadAheadTaken* taken);
