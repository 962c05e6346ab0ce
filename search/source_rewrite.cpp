// The column replacement and the line copier.
#include "search/source_rewrite.h"

#include <algorithm>

#include "platform/dos_files.h"

namespace {

// LINE_MAX_CHARS comes to 253, the limit on a line's text without its end.
enum { READ_BLOCK = 32768, WRITE_BLOCK = 16384, LINE_MAX_CHARS = REWRITE_LINE_SIZE - 2 };

// Reads the next block of the source; false at its end or on an error
// (*error set).
bool fill(SourceCopy* c, bool* error) {
    if (c->at_end) return false;
    char buf[READ_BLOCK];
    int32_t n = dos_read(c->source, buf, sizeof buf);
    if (n < 0) {
        *error = true;
        return false;
    }
    if (n == 0) {
        c->at_end = true;
        return false;
    }
    // Bytes before pos were already handed out. Dropping them keeps the block from growing to the
    // size of the file, and pos must go back to 0 with them because it indexes the block.
    c->block.erase(0, c->pos);
    c->pos = 0;
    c->block.append(buf, static_cast<size_t>(n));
    return true;
}

}  // namespace

void replace_columns(std::string* line, const uint16_t* columns, size_t old_length, const std::string& replacement) {
    long shift = 0;
    long difference = static_cast<long>(replacement.size()) - static_cast<long>(old_length);
    for (int i = 0; i < REWRITE_COLUMNS && columns[i] != 0; ++i) {
        // With columns 3 and 7, an old length of 2 and a four-character replacement, the first
        // goes in at index 2 and the shift becomes 2, so the second goes in at 7 + 2 - 1 = 8.
        long pos = static_cast<long>(columns[i]) + shift - 1;
        if (pos < 0) pos = 0;
        size_t at = static_cast<size_t>(pos) < line->size() ? static_cast<size_t>(pos) : line->size();
        line->erase(at, old_length);
        line->insert(at, replacement);
        shift += difference;
    }
}

int copy_read_line(SourceCopy* c, std::string* text, std::string* end) {
    bool error = false;
    size_t nl;
    while ((nl = c->block.find('\n', c->pos)) == std::string::npos) {
        // One character beyond the limit is tolerated because it may be the '\r' of an end whose
        // '\n' is in the next block.
        if (c->block.size() - c->pos > LINE_MAX_CHARS + 1) break;   // too long already
        if (!fill(c, &error)) break;
    }
    if (error) return -1;
    size_t stop = nl == std::string::npos ? c->block.size() : nl;
    if (nl == std::string::npos && stop == c->pos) return 0;
    // A '\r' belongs to the end only directly before a '\n'; on an unfinished last line it stays
    // in the text.
    size_t text_end = stop > c->pos && c->block[stop - 1] == '\r' && nl != std::string::npos ? stop - 1 : stop;
    if (text_end - c->pos > LINE_MAX_CHARS) {
        // The start of the long line, as the line reader's message shows it.
        text->assign(c->block, c->pos, std::min<size_t>(text_end - c->pos, REWRITE_LINE_SIZE - 1));
        end->clear();
        // Neither pos nor next_line has moved, so next_line still numbers the refused line.
        return -2;
    }
    text->assign(c->block, c->pos, text_end - c->pos);
    end->assign(c->block, text_end, nl == std::string::npos ? stop - text_end : stop + 1 - text_end);
    c->pos = nl == std::string::npos ? stop : nl + 1;
    c->next_line++;
    return 1;
}

bool copy_write(SourceCopy* c, const std::string& bytes) {
    if (c->write_failed) return false;
    c->out += bytes;
    if (c->out.size() >= WRITE_BLOCK) return copy_flush(c);
    return true;
}

bool copy_flush(SourceCopy* c) {
    if (c->write_failed) return false;
    if (c->out.empty()) return true;
    int32_t n = dos_write(c->temp, c->out.data(), static_cast<uint32_t>(c->out.size()));
    // A short write counts as a failure too. The flag is not reset here, so later writes are
    // refused.
    if (n != static_cast<int32_t>(c->out.size())) c->write_failed = true;
    c->out.clear();
    return !c->write_failed;
}
