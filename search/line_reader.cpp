#include "search/line_reader.h"

#include <cstring>

#include "platform/dos_files.h"

namespace {

// Fills the block behind the unread bytes. Returns 0, or -1 on a DOS error.
int refill(LineReader* r) {
    if (r->pos > 0) {
        memmove(r->block.data(), r->block.data() + r->pos, r->fill - r->pos);
        r->fill -= r->pos;
        r->pos = 0;
    }
    r->generation++;
    r->block[r->fill] = 0;
    const uint32_t room = (uint32_t)r->block.size() - 1;
    while (!r->at_end && r->fill < room) {
        int32_t got = dos_read(r->handle, r->block.data() + r->fill, room - r->fill);
        if (got < 0) return -1;
        if (got == 0) {
            r->at_end = true;
            break;
        }
        // A Ctrl-Z ends a text file: keep what stands before it.
        void* eof_mark = memchr(r->block.data() + r->fill, 0x1A, (size_t)got);
        if (eof_mark) {
            uint32_t kept = (uint32_t)((uint8_t*)eof_mark - (r->block.data() + r->fill));
            if (!r->zero_seen && memchr(r->block.data() + r->fill, 0, kept)) r->zero_seen = true;
            r->fill += kept;
            r->at_end = true;
            break;
        }
        if (!r->zero_seen && memchr(r->block.data() + r->fill, 0, (size_t)got)) r->zero_seen = true;
        r->fill += (uint32_t)got;
        break;
    }
    r->block[r->fill] = 0;
    return 0;
}

int too_long(const uint8_t* start, int size, SearchStatus* status) {
    char shown[255];
    int n = size - 1 < 254 ? size - 1 : 254;
    memcpy(shown, start, (size_t)n);
    shown[n] = 0;
    search_fail(status, SEARCH_LINE_TOO_LONG, size, shown);
    return LINE_ERROR;
}

}  // namespace

void line_reader_attach(LineReader* r, int handle) {
    r->handle = handle;
    // A block grown by line_reader_load is kept for the next file.
    if (r->block.size() < LINE_READER_BLOCK + 1) r->block.assign(LINE_READER_BLOCK + 1, 0);
    r->generation++;
    r->pos = 0;
    r->fill = 0;
    r->at_end = false;
    r->zero_seen = false;
}

int line_read(LineReader* r, char* buffer, int size, int* length, SearchStatus* status) {
    *length = 0;
    buffer[0] = 0;
    const int max_chars = size - 2;  // characters before the line end
    for (;;) {
        const uint8_t* start = r->block.data() + r->pos;
        uint32_t avail = r->fill - r->pos;
        const uint8_t* nl = (const uint8_t*)memchr(start, '\n', avail);
        if (nl || r->at_end || avail >= (uint32_t)size) {
            uint32_t raw = nl ? (uint32_t)(nl - start) : avail;
            if (raw == 0 && !nl) return LINE_END;
            uint32_t chars = raw;
            if (nl && chars > 0 && start[chars - 1] == '\r') chars--;  // CR LF -> LF
            if (chars > (uint32_t)max_chars) return too_long(start, size, status);
            memcpy(buffer, start, chars);
            int n = (int)chars;
            if (nl) buffer[n++] = '\n';
            buffer[n] = 0;
            *length = n;
            r->pos += raw + (nl ? 1 : 0);
            return LINE_READ;
        }
        if (refill(r) < 0) {
            search_fail(status, SEARCH_READ_ERROR, 0, "");
            return LINE_ERROR;
        }
    }
}

int line_skip_plain(LineReader* r, int size, const char* stops, const char* const* forms,
                    const uint8_t* lengths, int count) {
    if (r->zero_seen || r->block.empty()) return 0;
    const uint8_t* b = r->block.data();
    // The first stop character ahead (the zero behind the data ends the
    // search at `fill`) and the first occurrence of each form.
    if (r->stop_gen != r->generation || r->stop_at < r->pos) {
        r->stop_at = r->pos + (uint32_t)strcspn((const char*)b + r->pos, stops);
        r->stop_gen = r->generation;
    }
    uint32_t limit = r->stop_at < r->fill ? r->stop_at : r->fill;
    for (int i = 0; i < count && i < LINE_SKIP_FORMS; ++i) {
        if (r->form_gen[i] != r->generation || r->form_at[i] < r->pos) {
            const void* at = memmem(b + r->pos, r->fill - r->pos, forms[i], lengths[i]);
            r->form_at[i] = at ? (uint32_t)((const uint8_t*)at - b) : r->fill;
            r->form_gen[i] = r->generation;
        }
        if (r->form_at[i] < limit) limit = r->form_at[i];
    }
    int lines = 0;
    while (r->pos < limit) {
        const uint8_t* start = b + r->pos;
        const uint8_t* nl = (const uint8_t*)memchr(start, '\n', limit - r->pos);
        if (!nl) break;
        uint32_t raw = (uint32_t)(nl - start);
        uint32_t chars = raw > 0 && start[raw - 1] == '\r' ? raw - 1 : raw;
        if (chars > (uint32_t)(size - 2)) break;  // left for line_read to refuse
        r->pos += raw + 1;
        ++lines;
    }
    return lines;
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

int line_count_plain(LineReader* r, int size, uint32_t bytes, uint32_t* lines) {
    const uint8_t* b = r->block.data();
    const uint32_t max_chars = (uint32_t)(size - 2);
    uint32_t end = r->fill - r->pos > bytes ? r->pos + bytes : r->fill;
    uint32_t pos = r->pos;
    uint32_t n = 0;
    int rc = 0;
    for (;;) {
        if (pos >= r->fill) {
            rc = 1;
            break;
        }
        if (pos >= end) break;
        const uint8_t* start = b + pos;
        const uint8_t* nl = (const uint8_t*)memchr(start, '\n', r->fill - pos);
        uint32_t raw = nl ? (uint32_t)(nl - start) : r->fill - pos;
        uint32_t chars = nl && raw > 0 && start[raw - 1] == '\r' ? raw - 1 : raw;
        if (chars > max_chars) {
            rc = -1;
            break;
        }
        pos += raw + (nl ? 1 : 0);
        ++n;
    }
    r->pos = pos;
    *lines = n;
    return rc;
}
