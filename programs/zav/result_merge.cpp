// A search of several runs as one in its result set.
#include "programs/zav/result_merge.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "db/db.h"
#include "db/db_bytes.h"
#include "programs/zav/child_run.h"

namespace {

enum { BLANK_LINE_WIDTH = 80 };

// A name that fills its whole field has no terminating zero, so the length is bounded by the
// field's width; a shorter one ends at its first zero byte.
std::string field_text(const uint8_t* r, int offset, int width) {
    const char* p = reinterpret_cast<const char*>(r + offset);
    return std::string(p, strnlen(p, static_cast<size_t>(width)));
}

// The whole field is zeroed first, so that no tail of a longer earlier text stays behind a shorter
// one. Text longer than the field is cut and then has no terminating zero, which field_text allows
// for.
void put_field(uint8_t* r, int offset, int width, const std::string& text) {
    std::memset(r + offset, 0, static_cast<size_t>(width));
    std::memcpy(r + offset, text.data(), std::min<size_t>(text.size(), static_cast<size_t>(width)));
}

// The text and cells of an output line, as srcfind builds them: the text
// over blank cells of attribute 31, each character with `attr`.
void put_line(uint8_t* r, const OutputLayout& L, const std::string& text, uint8_t attr) {
    put_field(r, L.text, OUTPUT_TEXT_SIZE, text);
    uint8_t* cells = r + L.cells;
    std::memset(cells, 0, OUTPUT_CELLS_SIZE);
    // A cell is two bytes, the character and then its attribute: cell 3 lies at bytes 6 and 7.
    for (int i = 0; i < OUTPUT_BLANK_CELLS; ++i) {
        cells[2 * i] = ' ';
        cells[2 * i + 1] = ATTR_NORMAL;
    }
    for (size_t i = 0; i < text.size() && i < static_cast<size_t>(OUTPUT_BLANK_CELLS); ++i) {
        cells[2 * i] = static_cast<uint8_t>(text[i]);
        cells[2 * i + 1] = attr;
    }
}

void rename(uint8_t* r, const OutputLayout& L, const std::vector<RecordRename>& renames) {
    if (renames.empty()) return;
    // Name and text are read once, before the loop changes the record, so every entry is compared
    // with the record as it came and a name just put in is not renamed again by a later entry.
    std::string name = field_text(r, L.file_name, L.file_name_size);
    // Line number 0 also marks blank and summary lines; the comparison of the text with the copy's
    // name picks out the header. A hit's text is never compared, since it is a source line.
    bool header = le32(r + L.line_number) == 0;
    std::string text = header ? field_text(r, L.text, OUTPUT_TEXT_SIZE) : "";
    for (const RecordRename& n : renames) {
        if (name == n.copy_name) {
            put_field(r, L.file_name, L.file_name_size, n.name);
            put_field(r, L.directory, L.directory_size, n.directory);
        }
        if (header && text == n.copy_name) put_line(r, L, n.name, ATTR_HEADER);
    }
}

// Writes the buffer as the merged search's next line (set 3 under its
// tag; set 8 into the scratch file). 0, or 1.
int write_line(SearchMerge* m, uint8_t* r, bool update, std::string* message) {
    const OutputLayout& L = *m->layout;
    // The number is used up even when the write fails, so callers stop at the first failure.
    put_le32(r + L.output_line, m->next_line++);
    if (L.result_tag >= 0) {
        put_le32(r + L.result_tag, static_cast<uint32_t>(m->tag));
        // An update changes the record the caller has just gone to; an add is for lines no run
        // wrote, the blank line between runs and the summary.
        return update ? (rec_update(L.set) ? 0 : 1) : (rec_add(L.set) ? 0 : 1);
    }
    size_t length = static_cast<size_t>(set_record_length(L.set));
    // The file is made with the first record kept and opened for reading too, because
    // zav_merge_finish reads it back. The path stays in the merge so that zav_merge_end can remove
    // the file.
    if (!m->saved) {
        m->saved_path = zav_scratch_file("set8");
        m->saved = m->saved_path.empty() ? nullptr : std::fopen(m->saved_path.c_str(), "w+b");
    }
    if (!m->saved || std::fwrite(r, 1, length, m->saved) != length) {
        *message = "cannot keep the hits of set 8 in a scratch file: " + std::string(std::strerror(errno));
        return 1;
    }
    return 0;
}

// A line that is no hit carries no columns (set 8), as srcfind writes it.
void no_hit(uint8_t* r, const OutputLayout& L) {
    // The buffer may still hold a hit, whose line number would make zav_summary_start and the
    // others take this line for one.
    put_le32(r + L.line_number, 0);
    if (L.columns >= 0) std::memset(r + L.columns, 0, 2 * OUTPUT_COLUMN_COUNT);
}

void blank_line(uint8_t* r, const OutputLayout& L) {
    put_line(r, L, std::string(BLANK_LINE_WIDTH, ' '), ATTR_NORMAL);
    no_hit(r, L);
}

}  // namespace

// Collects the positions first and closes the set again, so that zav_merge_keep can change or
// delete records without disturbing a walk through them.
std::vector<RunRecord> zav_run_records(const OutputLayout& L, int32_t run_tag) {
    std::vector<RunRecord> out;
    uint8_t* r = set_open(L.set);
    if (!r) return out;
    int found = 0;
    if (L.result_tag >= 0) {
        // A zeroed record with only the tag filled in is the key that is searched for, which puts
        // the walk at the start of the run.
        std::memset(r, 0, static_cast<size_t>(set_record_length(L.set)));
        put_le32(r + L.result_tag, static_cast<uint32_t>(run_tag));
        rec_set_position(L.set, 0);
        found = rec_find(L.set);
    } else {
        found = rec_first(L.set);
    }
    for (; found; found = rec_next(L.set)) {
        // Records of one tag stand together in the set's order, so the first one with another tag
        // ends the run.
        if (L.result_tag >= 0 && static_cast<int32_t>(le32(r + L.result_tag)) != run_tag) break;
        RunRecord rec;
        rec.position = rec_position(L.set);
        rec.line = le32(r + L.line_number);
        rec.file_name = field_text(r, L.file_name, L.file_name_size);
        // Only lines that are no hits are told apart by their text later; for hits it stays empty.
        if (rec.line == 0) rec.text = field_text(r, L.text, OUTPUT_TEXT_SIZE);
        out.push_back(std::move(rec));
    }
    set_close(L.set);
    return out;
}

// Walks back to the last hit and returns the index after it: line numbers 0, 0, 12, 15, 0, 0 give
// 4.
size_t zav_summary_start(const std::vector<RunRecord>& records) {
    for (size_t i = records.size(); i > 0; --i)
        if (records[i - 1].line != 0) return i;
    return 0;
}

// Works back from the file's first hit. With blank, header, hit of another file at 0 to 2 and then
// blank, header, hit of this one at 3 to 5, it steps from 5 to the header at 4 and the blank line
// at 3, and returns 3.
size_t zav_file_lines_start(const std::vector<RunRecord>& records, const std::string& file_name) {
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].line == 0 || records[i].file_name != file_name) continue;
        // The file's header comes before its first hit, and a blank line
        // before the header unless it is the run's first.
        size_t at = i;
        if (at > 0 && records[at - 1].line == 0) --at;
        if (at > 0 && records[at - 1].line == 0 && records[at - 1].text.find_first_not_of(' ') == std::string::npos)
            --at;
        return at;
    }
    return records.size();
}

// The positions in `records` must still be those of the set, so this runs before anything else
// changes it, and `keep` must not exceed the number of records. Runs are to be handed over in
// search order, because next_line carries the numbering from one to the next.
int zav_merge_keep(SearchMerge* m, const std::vector<RunRecord>& records, size_t keep, int32_t run_tag,
                   const std::vector<RecordRename>& renames, std::string* message) {
    const OutputLayout& L = *m->layout;
    uint8_t* r = set_open(L.set);
    if (!r) {
        *message = "cannot open set " + std::to_string(L.set) + " to keep the search's lines";
        return 1;
    }
    int rc = 0;
    bool set3 = L.result_tag >= 0;
    // The first run's lines stand where they are: under the search's tag,
    // from line 1, with nothing of another file among them.
    bool in_place = set3 && run_tag == m->tag && m->next_line == 1 && renames.empty();
    if (keep < records.size()) m->merged = true;
    if (keep > 0 && m->any_header) {
        rec_clear(L.set);
        blank_line(r, L);
        rc = write_line(m, r, false, message);
    }
    for (size_t i = 0; i < keep && rc == 0; ++i) {
        // Blank lines are no headers, so they do not call for a separator before the next run.
        if (records[i].line == 0 && !records[i].text.empty() && records[i].text.find_first_not_of(' ') != std::string::npos)
            m->any_header = true;
        // Only the numbering advances, so that the lines added later follow on from the records
        // left untouched.
        if (in_place) {
            ++m->next_line;
            continue;
        }
        // Going to the record also brings it into the buffer r, where the rename and the new tag
        // and line number are then put.
        if (rec_goto(L.set, records[i].position) != 1) {
            rc = 1;
            *message = "a line of the search is gone from set " + std::to_string(L.set);
            break;
        }
        rename(r, L, renames);
        // For set 3 the update moves the record from the run's tag to the search's; for set 8 the
        // flag has no effect, as the record goes to the scratch file.
        rc = write_line(m, r, set3, message);
    }
    if (!in_place) m->merged = true;
    // Set 8 is written anew at the end; set 3 loses what is not kept.
    for (size_t i = keep; set3 && rc == 0 && i < records.size(); ++i)
        if (rec_goto(L.set, records[i].position) == 1) rec_delete(L.set);
    set_close(L.set);
    return rc;
}

int zav_merge_finish(SearchMerge* m, const std::vector<std::string>& lines, int clear_before, std::string* message) {
    const OutputLayout& L = *m->layout;
    bool set3 = L.result_tag >= 0;
    uint8_t* r = nullptr;
    std::vector<uint8_t> record;
    if (set3) {
        r = set_open(L.set);
    } else {
        // Set 8 anew: the lines kept, then the summary.
        r = set_create(L.set);
        size_t length = r ? static_cast<size_t>(set_record_length(L.set)) : 0;
        record.resize(length);
        if (r && m->saved) {
            // Besides going back to the start, this is the repositioning that C requires between
            // writing a stream and reading it.
            std::rewind(m->saved);
            while (std::fread(record.data(), 1, length, m->saved) == length) {
                // The records already carry the line numbers write_line gave them, so they are
                // added as they are.
                std::memcpy(r, record.data(), length);
                if (!rec_add(L.set)) break;
            }
        }
    }
    if (!r) {
        *message = "cannot open set " + std::to_string(L.set) + " for the search's summary";
        return 1;
    }
    int rc = 0;
    // The buffer holds what the last line written left, as srcfind's does.
    for (size_t i = 0; i < lines.size() && rc == 0; ++i) {
        if (static_cast<int>(i) == clear_before) rec_clear(L.set);
        if (lines[i].empty()) blank_line(r, L);
        else put_line(r, L, lines[i], ATTR_HEADER);
        no_hit(r, L);
        // Set 8's summary goes straight into the set: write_line would append it to the scratch
        // file, which has already been read back.
        rc = set3 ? write_line(m, r, false, message) : (put_le32(r + L.output_line, m->next_line++), rec_add(L.set) ? 0 : 1);
    }
    set_close(L.set);
    // A failed add to the set leaves no message of its own, unlike a failed scratch file.
    if (rc && message->empty()) *message = "cannot write the search's summary into set " + std::to_string(L.set);
    return rc;
}

// The path is removed even when the file could not be opened. Both fields are reset, so a second
// call does nothing.
void zav_merge_end(SearchMerge* m) {
    if (m->saved) std::fclose(m->saved);
    m->saved = nullptr;
    if (!m->saved_path.empty()) unlink(m->saved_path.c_str());
    m->saved_path.clear();
}

void zav_merge_rename(uint8_t* r, const OutputLayout& L, const std::vector<RecordRename>& renames) {
    rename(r, L, renames);
}
