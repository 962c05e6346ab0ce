/*
 * Replays the reading of one source through a shared reader and records how far it gets. The
 * reader is set up afresh and attached to the opened file, and the first line is read on its own
 * to tell an empty file from a failed one. The rest is then read either line by line or token by
 * token, the latter gathering include names. Because the reader is shared, replays must not
 * overlap.
 */
#include "programs/zav/source_replay.h"

#include <cstring>

#include "platform/disk_buffer.h"
#include "platform/dos_files.h"
#include "search/source_reader.h"

namespace {

bool is_include_keyword(const char* token, int length) { return length == 8 && std::strcmp(token, "#include") == 0; }

// The reader is large: one serves every replay.
SourceReader g_reader;

void stopped(SourceReplay* out, const SourceReader& r, int code) {
    if (code == SEARCH_LINE_TOO_LONG) {
        out->outcome = REPLAY_LINE_TOO_LONG;
        out->stop_line = r.line_number + 1;
        out->lines = r.line_number;
    } else {
        out->outcome = REPLAY_READ_ERROR;
        out->stop_line = r.line_number + 1;
        out->lines = r.line_number;
    }
}

}  // namespace

void zav_replay_source(const std::string& dos_path, bool words, bool qualified, SourceReplay* out) {
    *out = SourceReplay{};
    const int blocks = disk_buffer_blocks();
    (void)disk_buffer_set_blocks(0);
    // The block setting is 0 only during the open and is restored before the handle is checked, so
    // a failed open leaves it unchanged too.
    int handle = dos_open(dos_path.c_str(), DOS_READ);
    (void)disk_buffer_set_blocks(blocks);
    if (handle < 0) {
        out->outcome = REPLAY_CANT_OPEN;
        return;
    }
    SourceReader& r = g_reader;
    r.qualified = qualified;
    r.trim = true;
    r.normalise = true;
    r.case_option = false;
    reader_watch_clear(&r);
    r.watch_auto = false;
    reader_attach(&r, handle, dos_path.c_str());
    r.line_number = 0;
    r.total_lines = 0;
    int rc = reader_read_line(&r);
    if (rc == LINE_END) {
        out->outcome = REPLAY_EMPTY;
    } else if (rc == LINE_ERROR) {
        stopped(out, r, r.status.code);
    } else if (!words) {
        // The first line is already read, so counting starts at 1 and rises after each further
        // success: a file of three lines ends with 3.
        for (r.line_number = 1; (rc = reader_read_line(&r)) == LINE_READ;) ++r.line_number;
        if (rc == LINE_ERROR) stopped(out, r, r.status.code);
        else out->lines = r.line_number;
    } else {
        prepare_line(&r);
        r.line_number = 1;
        char token[TOKEN_SIZE];
        for (;;) {
            int length = 0;
            bool eof = false;
            int got = next_token(&r, token, &length, &eof);
            if (got < 0) {
                stopped(out, r, r.status.code);
                break;
            }
            if (got == 0) {
                out->lines = r.line_number;
                break;
            }
            if (got == 2) continue;
            if (is_include_keyword(token, length)) {
                SearchStatus status;
                // The name is written over the keyword in the token buffer, which is what gets
                // stored below.
                if (include_name(&r, token, sizeof token, &status) != SEARCH_OK) {
                    out->outcome = REPLAY_BAD_INCLUDE;
                    out->stop_line = r.line_number;
                    out->lines = r.line_number;
                    break;
                }
                out->includes.push_back(token);
            }
            // The end can be reported together with a last token, so it is tested only after that
            // token is handled.
            if (eof) {
                out->lines = r.line_number;
                break;
            }
        }
    }
    dos_close(handle);
}
