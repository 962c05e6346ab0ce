// Buffered line input from a DOS file handle, read as a text file.
//
// The file is read in large blocks through dos_read and handed out line by
// line, as the run time's text-mode line read does it: CR LF becomes LF, and
// a Ctrl-Z (1Ah) ends the file. A line holds at most size - 2 characters
// before its line end; a longer line is refused (SEARCH_LINE_TOO_LONG), the
// rule of the suite's line reader, so callers keep their fixed buffers.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "search/search_form_scan.h"
#include "search/search_result.h"

enum { LINE_READER_ALIGN = 64 };

// Storage of the read-ahead block at a cache-line boundary. The host copies
// file data into a buffer so placed markedly faster than into one that
// starts mid-line (as a plain allocation does), and a search spends a good
// part of its time in that copy.
template <class T>
struct LineBlockAllocator {
    using value_type = T;
    LineBlockAllocator() = default;
    template <class U>
    LineBlockAllocator(const LineBlockAllocator<U>&) {}
    T* allocate(size_t n) {
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{LINE_READER_ALIGN}));
    }
    void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t{LINE_READER_ALIGN}); }
    template <class U>
    bool operator==(const LineBlockAllocator<U>&) const {
        return true;
    }
};

struct ReadAheadSource;

struct LineReader {
    int handle = -1;  // DOS handle; owned by the caller
    // In place of the handle: a file a read-ahead worker reads
    // (platform/read_ahead.h), read the same way.
    ReadAheadSource* source = nullptr;
    // Read-ahead block, a zero byte behind its data.
    std::vector<uint8_t, LineBlockAllocator<uint8_t>> block;
    uint32_t pos = 0;                // next unread byte in `block`
    uint64_t base = 0;               // offset in the file of block[0]
    uint32_t fill = 0;               // bytes held in `block`
    bool at_end = false;             // the handle gave its last byte, or a Ctrl-Z was seen
    bool disk_file = false;          // the handle is a disk file (not a device)
    bool zero_seen = false;          // a zero byte was read (lines may hold one)
    // Offsets in `block` are valid while `generation` (counting refills and
    // attachments) is unchanged.
    uint32_t generation = 0;
    // Where the last line read lies in the block: its first byte and its
    // '\n' (or the end of the data), as line_read took it.
    uint32_t line_start = 0, line_end = 0, line_gen = UINT32_MAX;
    // Passing over lines (line_skip_plain) remembers where the next stop
    // character lies, and line_form_at where the next form lies: none of
    // them in [form_from, form_at).
    uint32_t stop_at = 0, stop_gen = UINT32_MAX;
    const char* stop_set = nullptr;  // the stop characters stop_at was found for
    uint32_t form_from = 0, form_at = 0, form_gen = UINT32_MAX;
    const SearchFormSet* form_set = nullptr;  // the set form_at was found for
};

enum { LINE_ERROR = -1, LINE_END = 0, LINE_READ = 1 };
enum { LINE_READER_BLOCK = 64 * 1024 };

// Starts reading `handle` from its current position.
void line_reader_attach(LineReader* r, int handle);
// Starts reading a read-ahead worker's file from its start, as a disk file
// is read through its handle.
void line_reader_attach_source(LineReader* r, ReadAheadSource* source);

// Bytes taken from the block since the reader was attached.
inline uint64_t line_reader_offset(const LineReader* r) { return r->base + r->pos; }

// Reads one line into `buffer` (of `size` bytes, 3 <= size <= 4096): the
// line's characters, its '\n' when it had one, and a terminating zero; the
// bytes behind it are left alone. `*length` is the number of bytes before
// the terminating zero.
// Returns LINE_READ, LINE_END (nothing left), or LINE_ERROR with `status`
// set: SEARCH_LINE_TOO_LONG (number = size, text = the start of the line)
// or SEARCH_READ_ERROR.
int line_read(LineReader* r, char* buffer, int size, int* length, SearchStatus* status);

// Reads the list file `name` (identifiers or texts, one a line) with line
// size `size` (at most 256): each line, without its line end and the blanks
// at both ends, goes to `take`, except empty lines and lines that begin
// with ';'. Stops at the first nonzero code `take` returns and gives it
// back. SEARCH_CANT_OPEN_LIST (with the name) when the file cannot be
// opened, the reader's code for a line too long or a read failure.
using ListLineTaker = int (*)(void* context, char* text, SearchStatus* status);
int list_file_read(const char* name, int size, ListLineTaker take, void* context,
                   SearchStatus* status);

// Passes over the whole lines ahead in the block that hold none of the
// characters of `stops` and no form of `forms` (as words; none when
// `forms` is null), up to the first
// line that does, that is too long for `size`, that does not lie wholly in
// the block or within the next `max_bytes` bytes. Returns the number of
// lines passed (0 when the file holds zero bytes). REQUIRES: no form holds
// a '\n'.
int line_skip_plain(LineReader* r, int size, const char* stops, const SearchFormSet* forms, uint32_t max_bytes);

// True when a form of `forms` occurs in the last line read, as it stands
// in the block (see line_start); -1 when that line is no longer in the
// block (the caller then looks at its own copy). REQUIRES: no form holds a
// '\n'.
int line_holds_form(LineReader* r, const SearchFormSet* forms);

// Reads the rest of the file into the block, growing it, while the unread
// bytes stay below `max_bytes`. Returns 1 when the block holds the rest of
// the file (up to its end or a Ctrl-Z), 0 when it is longer (what was read
// stays in the block and line_read goes on from it), -1 on a DOS error.
int line_reader_load(LineReader* r, uint32_t max_bytes);

// Counts the lines ahead in the block as line_read would read them, passing
// over them: whole lines from the current position until about `bytes`
// bytes are passed (the line under way is finished), the end of the data,
// or a line too long for `size` (left unread). Adds nothing to any counter;
// `*lines` is the number passed. Returns 1 at the end of the data, -1 at a
// line too long, else 0. The data must hold the rest of the file
// (line_reader_load) for the count to be that of the file.
int line_count_plain(LineReader* r, int size, uint32_t bytes, uint32_t* lines);
