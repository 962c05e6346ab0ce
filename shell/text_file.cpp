// Text files through DOS handles, the line reader that refuses over-long
// lines, and opening a file with a message.
#include "shell/text_file.h"

#include <cstdio>
#include <cstring>

#include "platform/dos_files.h"
#include "shell/error_box.h"

namespace {

enum { CTRL_Z = 0x1A, LINE_DETAIL_CUT = 254 };

// The next byte of the file, or -1 at its end or after a read failure
// (f->read_failed set).
int next_byte(TextFile* f) {
    if (f->pos >= f->fill) {
        // Once the end is reached the handle is not read again, so data behind a Ctrl-Z stays
        // unread.
        if (f->at_end || f->handle < 0) return -1;
        int32_t n = dos_read(f->handle, f->block, sizeof f->block);
        if (n <= 0) {
            f->at_end = true;
            f->read_failed = n < 0;
            return -1;
        }
        f->pos = 0;
        f->fill = n;
    }
    int c = f->block[f->pos++];
    if (c == CTRL_Z && !f->keep_ctrl_z) {
        f->at_end = true;
        // Drops the rest of the block; otherwise the next call would return the bytes after the
        // Ctrl-Z.
        f->pos = f->fill;
        return -1;
    }
    return c;
}

int peek_byte(TextFile* f) {
    int c = next_byte(f);
    // Stepping back is possible even after a refill, because the byte just returned is still in
    // the block.
    if (c >= 0) f->pos--;
    return c;
}

}  // namespace

int text_file_open(TextFile* f, const char* name) {
    *f = TextFile{};
    f->handle = dos_open(name, 0);
    return f->handle >= 0 ? 1 : 0;
}

void text_file_close(TextFile* f) {
    if (f->handle >= 0) dos_close(f->handle);
    f->handle = -1;
}

char* read_line(char* buffer, int size, TextFile* file) {
    memset(buffer, 0, size);
    int n = 0;
    file->line_crlf = false;
    file->line_length = 0;
    while (n < size - 1) {
        int c = next_byte(file);
        if (c < 0) break;
        // The peek may load the next block, so a CR LF split across two blocks is still joined; a
        // CR without LF stays in the line as a character.
        if (c == '\r' && peek_byte(file) == '\n') {
            c = next_byte(file);
            file->line_crlf = true;
        }
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (file->read_failed) {
        memset(buffer, 0, size);
        return nullptr;
    }
    if (n == 0) return nullptr;
    // With size 256, 254 characters and a newline fit. 255 characters without one are refused,
    // even when the file ends right there.
    if (n == size - 1 && buffer[n - 1] != '\n') {
        if (size - 1 > LINE_DETAIL_CUT) buffer[LINE_DETAIL_CUT] = 0;
        error_set(buffer, "Can't process line with more than %d characters.", size);
        error_box_exit();
    }
    file->line_length = n;
    return buffer;
}

// Consumes nothing: the peek only makes sure a block is held, and the search starts at the next
// unread byte, so the following read_line still gets the whole line.
bool text_file_crlf_ahead(TextFile* f) {
    if (peek_byte(f) < 0) return false;
    const uint8_t* start = f->block + f->pos;
    const void* nl = memchr(start, '\n', static_cast<size_t>(f->fill - f->pos));
    if (!nl) return false;
    const uint8_t* at = static_cast<const uint8_t*>(nl);
    return at > start && at[-1] == '\r';
}

int open_with_message(TextFile* f, const char* name) {
    if (text_file_open(f, name)) return 1;
    error_set(name, "Can't open %s", name);
    error_box();
    return 0;
}
