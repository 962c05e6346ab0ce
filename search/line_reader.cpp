#include "search/line_reader.h"

#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/dos_files.h"
#include "platform/read_ahead.h"
#include "screen/text_util.h"

namespace {

enum : uint8_t { CTRL_Z = 0x1A };

// The first byte of [p, p + n) that is a zero or a Ctrl-Z, or n: one pass
// over what a read brought, where most files hold neither.
size_t first_zero_or_eof(const uint8_t* p, size_t n) {
    const void* eof = memchr(p, CTRL_Z, n);
    size_t upto = eof ? static_cast<size_t>(static_cast<const uint8_t*>(eof) - p) : n;
    const void* zero = memchr(p, 0, upto);
    return zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) : upto;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) size_t first_zero_or_eof_avx2(const uint8_t* p, size_t n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i eof = _mm256_set1_epi8(static_cast<char>(CTRL_Z));
    size_t i = 0;
    for (; n - i >= 64; i += 64) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
        const __m256i hit = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(v0, zero), _mm256_cmpeq_epi8(v0, eof)),
            _mm256_or_si256(_mm256_cmpeq_epi8(v1, zero), _mm256_cmpeq_epi8(v1, eof)));
        if (!_mm256_testz_si256(hit, hit)) break;
    }
    return i + first_zero_or_eof(p + i, n - i);
}
#endif

size_t first_stop_byte(const uint8_t* p, size_t n) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return first_zero_or_eof_avx2(p, n);
#endif
    return first_zero_or_eof(p, n);
}

// Fills the block behind the unread bytes. Returns 0, or -1 on a DOS error.
int refill(LineReader* r) {
    const uint32_t room = static_cast<uint32_t>(r->block.size()) - 1;
    if (r->pos > 0) {
        // The unread bytes go to the front, a few bytes in where that lets
        // the next read start at a cache-line boundary (see LINE_READER_ALIGN).
        const uint32_t unread = r->fill - r->pos;
        uint32_t lead = (LINE_READER_ALIGN - unread % LINE_READER_ALIGN) % LINE_READER_ALIGN;
        if (lead > r->pos || unread + lead + LINE_READER_ALIGN >= room) lead = 0;
        memmove(r->block.data() + lead, r->block.data() + r->pos, unread);
        r->base += r->pos - lead;
        r->pos = lead;
        r->fill = lead + unread;
    }
    r->generation++;
    r->block[r->fill] = 0;
    while (!r->at_end && r->fill < room) {
        const uint32_t asked = room - r->fill;
        int32_t got = r->source ? read_ahead_read(r->source, r->block.data() + r->fill, asked)
                                : dos_read(r->handle, r->block.data() + r->fill, asked);
        if (got < 0) return -1;
        if (got == 0) {
            r->at_end = true;
            break;
        }
        // A disk file gives fewer bytes than asked only at its end: no
        // read more to learn it.
        if (static_cast<uint32_t>(got) < asked && r->disk_file) r->at_end = true;
        // A Ctrl-Z ends a text file: keep what stands before it. A zero
        // byte before it is noted (lines may hold one).
        const uint8_t* data = r->block.data() + r->fill;
        const size_t n = static_cast<size_t>(got);
        size_t kept = first_stop_byte(data, n);
        if (kept < n && data[kept] == 0) {
            r->zero_seen = true;
            const void* eof_mark = memchr(data + kept, CTRL_Z, n - kept);
            kept = eof_mark ? static_cast<size_t>(static_cast<const uint8_t*>(eof_mark) - data) : n;
        }
        if (kept < n) r->at_end = true;  // at a Ctrl-Z
        r->fill += static_cast<uint32_t>(kept);
        break;
    }
    r->block[r->fill] = 0;
    return 0;
}

int too_long(const uint8_t* start, int size, SearchStatus* status) {
    char shown[255];
    int n = size - 1 < 254 ? size - 1 : 254;
    memcpy(shown, start, static_cast<size_t>(n));
    shown[n] = 0;
    search_fail(status, SEARCH_LINE_TOO_LONG, size, shown);
    return LINE_ERROR;
}

}  // namespace

namespace {

void attach(LineReader* r, int handle, ReadAheadSource* source, bool disk_file) {
    r->handle = handle;
    r->source = source;
    // A block grown by line_reader_load is kept for the next file.
    if (r->block.size() < LINE_READER_BLOCK + 1) r->block.assign(LINE_READER_BLOCK + 1, 0);
    r->generation++;
    r->pos = 0;
    r->base = 0;
    r->fill = 0;
    r->at_end = false;
    r->disk_file = disk_file;
    r->zero_seen = false;
}

}  // namespace

void line_reader_attach(LineReader* r, int handle) { attach(r, handle, nullptr, dos_device_info(handle) == 0); }

void line_reader_attach_source(LineReader* r, ReadAheadSource* source) { attach(r, -1, source, true); }

int line_read(LineReader* r, char* buffer, int size, int* length, SearchStatus* status) {
    *length = 0;
    buffer[0] = 0;
    const int max_chars = size - 2;  // characters before the line end
    for (;;) {
        const uint8_t* start = r->block.data() + r->pos;
        uint32_t avail = r->fill - r->pos;
        const uint8_t* nl = static_cast<const uint8_t*>(memchr(start, '\n', avail));
        if (nl || r->at_end || avail >= static_cast<uint32_t>(size)) {
            uint32_t raw = nl ? static_cast<uint32_t>(nl - start) : avail;
            if (raw == 0 && !nl) return LINE_END;
            uint32_t chars = raw;
            if (nl && chars > 0 && start[chars - 1] == '\r') chars--;  // CR LF -> LF
            if (chars > static_cast<uint32_t>(max_chars)) return too_long(start, size, status);
            memcpy(buffer, start, chars);
            int n = static_cast<int>(chars);
            if (nl) buffer[n++] = '\n';
            buffer[n] = 0;
            *length = n;
            r->line_start = r->pos;
            r->line_end = r->pos + raw;
            r->line_gen = r->generation;
            r->pos += raw + (nl ? 1 : 0);
            return LINE_READ;
        }
        if (refill(r) < 0) {
            search_fail(status, SEARCH_READ_ERROR, 0, "");
            return LINE_ERROR;
        }
    }
}

namespace {

// The first place at or after `from` where a form of `forms` occurs in the
// block's data, or `fill`.
uint32_t next_form(LineReader* r, const SearchFormSet* forms, uint32_t from) {
    if (r->form_gen == r->generation && r->form_set == forms && r->form_from <= from && from <= r->form_at)
        return r->form_at;
    r->form_from = from;
    r->form_at = static_cast<uint32_t>(search_form_set_find(forms, r->block.data(), from, r->fill));
    r->form_gen = r->generation;
    r->form_set = forms;
    return r->form_at;
}

}  // namespace

int line_holds_form(LineReader* r, const SearchFormSet* forms) {
    if (r->line_gen != r->generation) return -1;
    return next_form(r, forms, r->line_start) < r->line_end ? 1 : 0;
}

int line_reader_load(LineReader* r, uint32_t max_bytes) {
    while (!r->at_end) {
        uint32_t unread = r->fill - r->pos;
        if (unread >= max_bytes) return 0;
        // No room left once the unread bytes are moved to the front: grow.
        if (unread + 1 >= r->block.size() - 1) r->block.resize(r->block.size() * 2, 0);
        if (refill(r) < 0) return -1;
    }
    return 1;
}

namespace {

// Characters of the line [start, end) as line_read takes them: a CR before
// its LF does not count. `end` is the LF, or the end of the data.
uint32_t line_chars(const uint8_t* b, uint32_t start, uint32_t end, bool has_lf) {
    uint32_t raw = end - start;
    return has_lf && raw > 0 && b[end - 1] == '\r' ? raw - 1 : raw;
}

// Counts the lines of [pos, end) line by line. Returns -1 with *stop at the
// start of a line longer than `max_chars`, else 0 with *stop = end.
[[maybe_unused]] int count_lines_each(const uint8_t* b, uint32_t pos, uint32_t end, uint32_t max_chars,
                     uint32_t* lines, uint32_t* stop) {
    uint32_t n = 0;
    while (pos < end) {
        const uint8_t* nl = static_cast<const uint8_t*>(memchr(b + pos, '\n', end - pos));
        uint32_t line_end = nl ? static_cast<uint32_t>(nl - b) : end;
        if (line_chars(b, pos, line_end, nl != nullptr) > max_chars) {
            *lines = n;
            *stop = pos;
            return -1;
        }
        pos = line_end + (nl ? 1 : 0);
        ++n;
    }
    *lines = n;
    *stop = end;
    return 0;
}

// For the vector counts below, at 64 bytes from `i` that hold no LF: the
// line around them is measured once (*measured_to: the end of the last one
// measured). true with *stop at its start when it is longer than
// `max_chars`.
[[maybe_unused]] bool long_line_at(const uint8_t* b, uint32_t pos, uint32_t i, uint32_t end, uint32_t max_chars,
                                   uint32_t* measured_to, uint32_t* stop) {
    if (i < *measured_to) return false;
    const uint8_t* before = i > pos ? static_cast<const uint8_t*>(memrchr(b + pos, '\n', i - pos)) : nullptr;
    uint32_t start = before ? static_cast<uint32_t>(before - b) + 1 : pos;
    const uint8_t* nl = static_cast<const uint8_t*>(memchr(b + i, '\n', end - i));
    uint32_t line_end = nl ? static_cast<uint32_t>(nl - b) : end;
    if (line_chars(b, start, line_end, nl != nullptr) > max_chars) {
        *stop = start;
        return true;
    }
    *measured_to = line_end;
    return false;
}

// The end of the vector counts: the LFs of [i, end) added to `n` and a last
// line without its LF; 0 with *stop = end.
[[maybe_unused]] int count_tail(const uint8_t* b, uint32_t pos, uint32_t i, uint32_t end, uint32_t n,
                                uint32_t* lines, uint32_t* stop) {
    for (; i < end; ++i) n += b[i] == '\n';
    if (end > pos && b[end - 1] != '\n') ++n;
    *lines = n;
    *stop = end;
    return 0;
}

#if defined(__SSE2__)
// Bit i set when byte i of the 64 at p is a LF.
uint64_t lf_mask64(const uint8_t* p) {
    const __m128i lf = _mm_set1_epi8('\n');
    uint64_t m = 0;
    for (int k = 0; k < 4; ++k) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        m |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))))
             << (16 * k);
    }
    return m;
}

// As count_lines_each, 64 bytes at a time: the LFs are counted, and only a
// line that covers a whole 64 bytes is measured (every line longer than
// 126 characters does, so none too long is missed).
int count_lines_wide(const uint8_t* b, uint32_t pos, uint32_t end, uint32_t max_chars,
                     uint32_t* lines, uint32_t* stop) {
    uint32_t n = 0;
    uint32_t i = pos;
    uint32_t measured_to = pos;   // the lines before this one were measured
    for (; end - i >= 64; i += 64) {
        uint64_t m = lf_mask64(b + i);
        if (m) {
            // A few LFs at most in 64 bytes of source: cheaper than a
            // population count without its instruction.
            for (; m; m &= m - 1) ++n;
            continue;
        }
        if (long_line_at(b, pos, i, end, max_chars, &measured_to, stop)) {
            *lines = n;
            return -1;
        }
    }
    return count_tail(b, pos, i, end, n, lines, stop);
}
#endif

#if defined(__x86_64__)
// As count_lines_wide, with AVX2 and the population count.
__attribute__((target("avx2,popcnt"))) int count_lines_avx2(const uint8_t* b, uint32_t pos, uint32_t end,
                                                            uint32_t max_chars, uint32_t* lines,
                                                            uint32_t* stop) {
    const __m256i lf = _mm256_set1_epi8('\n');
    uint32_t n = 0;
    uint32_t i = pos;
    uint32_t measured_to = pos;
    for (; end - i >= 64; i += 64) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i + 32));
        const uint64_t m =
            static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v0, lf))) |
            static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v1, lf))))
                << 32;
        if (m) {
            n += static_cast<uint32_t>(__builtin_popcountll(m));
            continue;
        }
        if (long_line_at(b, pos, i, end, max_chars, &measured_to, stop)) {
            *lines = n;
            return -1;
        }
    }
    return count_tail(b, pos, i, end, n, lines, stop);
}
#endif

// Counts the lines of [pos, end) as line_read would read them: -1 with
// *stop at the start of a line longer than `max_chars` (the lines before it
// in *lines), else 0 with *stop = end.
int count_lines(const uint8_t* b, uint32_t pos, uint32_t end, uint32_t max_chars, uint32_t* lines,
                uint32_t* stop) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    if (avx2) return count_lines_avx2(b, pos, end, max_chars, lines, stop);
#endif
#if defined(__SSE2__)
    return count_lines_wide(b, pos, end, max_chars, lines, stop);
#else
    return count_lines_each(b, pos, end, max_chars, lines, stop);
#endif
}

}  // namespace

int line_skip_plain(LineReader* r, int size, const char* stops, const SearchFormSet* forms, uint32_t max_bytes) {
    if (r->zero_seen || r->block.empty()) return 0;
    const uint8_t* b = r->block.data();
    // The first stop character ahead (the zero behind the data ends the
    // search at `fill`) and the first occurrence of a form.
    if (r->stop_gen != r->generation || r->stop_at < r->pos || r->stop_set != stops) {
        r->stop_at =
            r->pos + static_cast<uint32_t>(strcspn(reinterpret_cast<const char*>(b) + r->pos, stops));
        r->stop_gen = r->generation;
        r->stop_set = stops;
    }
    uint32_t limit = r->stop_at < r->fill ? r->stop_at : r->fill;
    if (forms) {
        uint32_t form = next_form(r, forms, r->pos);
        if (form < limit) limit = form;
    }
    if (max_bytes < limit - r->pos) limit = r->pos + max_bytes;
    // The whole lines before the limit, counted together; one too long for
    // the reader ends them at its start.
    if (limit <= r->pos) return 0;
    const void* last_lf = memrchr(b + r->pos, '\n', limit - r->pos);
    if (!last_lf) return 0;
    const uint32_t end = static_cast<uint32_t>(static_cast<const uint8_t*>(last_lf) - b) + 1;
    uint32_t lines = 0, stop = end;
    (void)count_lines(b, r->pos, end, static_cast<uint32_t>(size - 2), &lines, &stop);
    r->pos = stop;
    return static_cast<int>(lines);
}

int line_count_plain(LineReader* r, int size, uint32_t bytes, uint32_t* lines) {
    const uint8_t* b = r->block.data();
    *lines = 0;
    if (r->pos >= r->fill) return 1;
    // Whole lines: up to the line end at or after `bytes`, or the data's end.
    uint32_t end = r->fill;
    if (r->fill - r->pos > bytes) {
        const uint8_t* nl =
            static_cast<const uint8_t*>(memchr(b + r->pos + bytes, '\n', r->fill - r->pos - bytes));
        if (nl) end = static_cast<uint32_t>(nl - b) + 1;
    }
    uint32_t stop = end;
    int rc = count_lines(b, r->pos, end, static_cast<uint32_t>(size - 2), lines, &stop);
    r->pos = stop;
    if (rc < 0) return -1;
    return r->pos >= r->fill ? 1 : 0;
}

int list_file_read(const char* name, int size, ListLineTaker take, void* context,
                   SearchStatus* status) {
    int handle = dos_open(name, DOS_READ);
    if (handle < 0) return search_fail(status, SEARCH_CANT_OPEN_LIST, 0, name);
    LineReader in;
    line_reader_attach(&in, handle);
    char line[256];
    if (size > static_cast<int>(sizeof line)) size = sizeof line;
    int length = 0;
    int rc = SEARCH_OK;
    int got;
    SearchStatus read_status;
    while ((got = line_read(&in, line, size, &length, &read_status)) == LINE_READ) {
        if (length > 0 && line[length - 1] == '\n') line[--length] = 0;
        char* text = text_trim(line);
        if (text[0] == 0 || text[0] == ';') continue;
        rc = take(context, text, status);
        if (rc) break;
    }
    if (got == LINE_ERROR) {
        if (status) *status = read_status;
        rc = read_status.code;
    }
    dos_close(handle);
    return rc;
}
