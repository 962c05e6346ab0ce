// Printing result records as FILE:LINE:TEXT lines and sets for inspection.
#include "programs/zav/record_print.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/data_scan.h"
#include "db/db.h"
#include "db/db_bytes.h"
#include "docjobs/analysis_records.h"
#include "platform/dos_drives.h"
#include "platform/host_fs.h"
#include "programs/zav/child_run.h"
#include "programs/zav/signals.h"
#include "screen/date.h"
#include "screen/value_types.h"
#include "search/summary_texts.h"
#include "shell/suite_records.h"

namespace {

enum {
    CELL_COUNT = OUTPUT_BLANK_CELLS,   // cells a line can reach; the rest carry nothing
};

const char kMatchOn[] = "\033[01;31m";
const char kMatchOff[] = "\033[m";

std::string field_text(const uint8_t* r, int offset, int width) {
    const char* p = reinterpret_cast<const char*>(r + offset);
    return std::string(p, strnlen(p, width));
}

// The characters of an output line into *out: the text field, continued from the
// cells when the text filled its field (lines are longer than 250 at most
// by the few characters the cells still hold).
void line_chars(const uint8_t* r, const OutputLayout& L, std::string* out) {
    std::string& s = *out;
    const char* text = reinterpret_cast<const char*>(r + L.text);
    s.assign(text, strnlen(text, OUTPUT_TEXT_SIZE));
    if (s.size() == OUTPUT_TEXT_SIZE) {
        for (int i = OUTPUT_TEXT_SIZE; i < CELL_COUNT; ++i) {
            uint8_t ch = r[L.cells + 2 * i];
            if (ch == 0 || ch == '\n' || ch == '\r') break;
            s += static_cast<char>(ch);
        }
    }
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
}

// Host paths of the files named in the records. A record names its file by
// a DOS directory and its DOS name (an alias where the host name needs
// one: a name alike but for case to another, or one a DOS path cannot
// carry); the platform resolves the pair to the file the module opened. Each file is resolved once in a row, each
// directory once: its files are then looked up in it alone.
struct FileNamer {
    std::string dos_file, dos_dir;  // the fields of the file named last
    bool named = false;
    std::string shown;
    std::unordered_map<std::string, std::string> host_dirs;  // DOS directory -> host ("" when none)

    // Whether the record names the file named last (its fields compared
    // as they stand).
    bool same_file(const uint8_t* r, const OutputLayout& L) const {
        const char* file = reinterpret_cast<const char*>(r + L.file_name);
        const char* dir = reinterpret_cast<const char*>(r + L.directory);
        return named && strnlen(file, L.file_name_size) == dos_file.size() &&
               strnlen(dir, L.directory_size) == dos_dir.size() &&
               memcmp(file, dos_file.data(), dos_file.size()) == 0 && memcmp(dir, dos_dir.data(), dos_dir.size()) == 0;
    }

    const std::string& name(const uint8_t* r, const OutputLayout& L) {
        if (same_file(r, L)) return shown;
        dos_file = field_text(r, L.file_name, L.file_name_size);
        dos_dir = field_text(r, L.directory, L.directory_size);
        named = true;
        const std::string& file = dos_file;
        const std::string& dir = dos_dir;
        size_t cut = file.find_last_of("\\/:");
        std::string base = cut == std::string::npos ? file : file.substr(cut + 1);
        auto at = host_dirs.find(dir);
        if (at == host_dirs.end()) {
            std::string host;
            if (dir.empty() || dos_resolve(dir.c_str(), true, &host) != 0) host.clear();
            at = host_dirs.emplace(dir, host).first;
        }
        std::string found;
        if (at->second.empty() || !host_lookup(at->second, base, &found)) shown = zav_host_name(dir + base, file);
        else shown = zav_shown_path(host_join(at->second, found));
        return shown;
    }
};

// On a terminal (`colour`) the matched characters are highlighted and
// control characters shown in caret form (a source line's bytes never act
// on the terminal); elsewhere the line goes out as it is, as grep has it.
void print_line_text(const uint8_t* r, const OutputLayout& L, const std::string& text, bool colour,
                     FILE* out) {
    if (!colour) {
        std::fwrite(text.data(), 1, text.size(), out);
        std::fputc('\n', out);
        return;
    }
    bool on = false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool matched = i < CELL_COUNT && r[L.cells + 2 * i + 1] == ATTR_MATCHED;
        if (matched != on) {
            std::fputs(matched ? kMatchOn : kMatchOff, out);
            on = matched;
        }
        std::fputs(zav_visible(std::string(1, text[i])).c_str(), out);
    }
    if (on) std::fputs(kMatchOff, out);
    std::fputc('\n', out);
}

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// ---- Sets field by field --------------------------------------------------

// Names of the fields of sets 3 to 8 by set and offset, as the records
// are shown; the configuration record's fields go by their names in the
// dictionary source, other fields as field_N. A count of 0 leaves the field
// out, more than 1 shows that many occurrences.
struct FieldName {
    int set;
    int offset;
    const char* name;
    int count;
};

const FieldName kFieldNames[] = {
    {SET_CONFIG, CFG_DRIVE_SCENARIOS, "drive_scenarios", CFG_DRIVE_SCENARIO_COUNT},
    {SET_HITS, kHitLayout.result_tag, "tag", 1},
    {SET_HITS, kHitLayout.output_line, "output_line", 1},
    {SET_HITS, kHitLayout.file_name, "file_name", 1},
    {SET_HITS, kHitLayout.directory, "directory", 1},
    {SET_HITS, kHitLayout.line_number, "line", 1},
    {SET_HITS, kHitLayout.text, "text", 1},
    {SET_HITS, kHitLayout.cells, "cells", 0},
    {SET_REPLACE_HITS, kReplaceLayout.output_line, "output_line", 1},
    {SET_REPLACE_HITS, kReplaceLayout.file_name, "file_name", 1},
    {SET_REPLACE_HITS, kReplaceLayout.directory, "directory", 1},
    {SET_REPLACE_HITS, kReplaceLayout.line_number, "line", 1},
    {SET_REPLACE_HITS, kReplaceLayout.text, "text", 1},
    {SET_REPLACE_HITS, kReplaceLayout.cells, "cells", 0},
    {SET_REPLACE_HITS, kReplaceLayout.excluded, "excluded", 1},
    {SET_REPLACE_HITS, kReplaceLayout.columns, "columns", OUTPUT_COLUMN_COUNT},
    {SET_FUNCTIONS, REC_ANALYSIS, "analysis", 1}, {SET_FUNCTIONS, FUNC_SEQUENCE, "sequence", 1},
    {SET_FUNCTIONS, FUNC_KIND, "kind", 1}, {SET_FUNCTIONS, FUNC_MODULE, "module", 1},
    {SET_FUNCTIONS, FUNC_DIRECTORY, "directory", 1}, {SET_FUNCTIONS, FUNC_LINE, "line", 1},
    {SET_FUNCTIONS, FUNC_CALLS, "calls_made", 1}, {SET_FUNCTIONS, FUNC_CALLERS, "calls_of_it", 1},
    {SET_FUNCTIONS, FUNC_NAME, "function", 1},
    {SET_CALLS, REC_ANALYSIS, "analysis", 1}, {SET_CALLS, CALL_MODULE, "module", 1},
    {SET_CALLS, CALL_DIRECTORY, "directory", 1}, {SET_CALLS, CALL_CALLER, "caller", 1},
    {SET_CALLS, CALL_CALLED, "called", 1}, {SET_CALLS, CALL_LINE, "line", 1},
    {SET_FUNCTION_DATA, REC_ANALYSIS, "analysis", 1}, {SET_FUNCTION_DATA, EXT_MODULE, "module", 1},
    {SET_FUNCTION_DATA, EXT_DIRECTORY, "directory", 1}, {SET_FUNCTION_DATA, EXT_FUNCTION, "function", 1},
    {SET_FUNCTION_DATA, EXT_LINE, "line", 1},
    {SET_DEFINITIONS, REC_ANALYSIS, "analysis", 1}, {SET_DEFINITIONS, DEF_MODULE, "module", 1},
    {SET_DEFINITIONS, DEF_DIRECTORY, "directory", 1}, {SET_DEFINITIONS, DEF_FUNCTION, "function", 1},
    {SET_DEFINITIONS, DEF_LINE, "line", 1},
};

// The name and occurrence count of the field of `set` at `offset`: 1 with
// them, 0 when it has none.
int field_name(int set, int offset, std::string* name, int* count) {
    for (const FieldName& f : kFieldNames)
        if (f.set == set && f.offset == offset) {
            *name = f.name;
            *count = f.count;
            return 1;
        }
    if (set != SET_CONFIG) return 0;
    for (const DictFieldLayout& f : kDictFields)
        if (f.set == set && f.offset == offset) {
            *name = f.name;
            *count = 1;
            return 1;
        }
    return 0;
}

// A text field in double quotes; a double quote inside is written \" and a
// byte outside printable ASCII as \xHH (backslashes stay as they are: the
// fields hold DOS paths).
std::string quoted(const uint8_t* p, int width) {
    std::string s = "\"";
    for (int i = 0; i < width && p[i]; ++i) {
        uint8_t c = p[i];
        if (c == '"') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s + "\"";
}

std::string value_text(const uint8_t* p, int type, int width) {
    char buf[64];
    switch (type) {
    case VT_UINT8: std::snprintf(buf, sizeof buf, "%u", p[0]); break;
    case VT_UINT16: std::snprintf(buf, sizeof buf, "%u", le16(p)); break;
    case VT_INT16: std::snprintf(buf, sizeof buf, "%d", static_cast<int16_t>(le16(p))); break;
    case VT_INT32: std::snprintf(buf, sizeof buf, "%d", static_cast<int32_t>(le32(p))); break;
    case VT_BIT: std::snprintf(buf, sizeof buf, "0x%04X", le16(p)); break;
    case VT_DATE: {
        int day = le16(p);
        std::snprintf(buf, sizeof buf, "%s", day ? date_text(day) : "none");
        break;
    }
    case VT_TIME: {
        int t = le16(p);
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t >> 11, (t >> 5) & 63, (t & 31) * 2);
        break;
    }
    default: return quoted(p, width);
    }
    return buf;
}

// The fields of the current record as (name, value) pairs.
std::vector<std::pair<std::string, std::string>> record_fields(int set) {
    std::vector<std::pair<std::string, std::string>> out;
    const uint8_t* r = set_buffer(set);
    int length = set_record_length(set);
    int count = set_field_count(set);
    for (int k = 0; k < count && r; ++k) {
        uint16_t id = static_cast<uint16_t>(set * 256 + k);
        int offset = field_offset(id), width = field_length(id), type = field_type(id);
        std::string name;
        int occurrences = 1;
        if (!field_name(set, offset, &name, &occurrences)) name = "field_" + std::to_string(k);
        std::string value;
        for (int n = 0; n < occurrences; ++n) {
            if (offset + (n + 1) * width > length) break;
            if (n) value += ',';
            value += value_text(r + offset + n * width, type, width);
        }
        if (occurrences > 0) out.emplace_back(name, value);
    }
    return out;
}

}  // namespace

std::string zav_host_name(const std::string& dos_path, const std::string& fallback) {
    std::string host;
    if (dos_path.empty() || dos_resolve(dos_path.c_str(), true, &host) != 0) return fallback;
    return zav_shown_path(host);
}

std::string zav_shown_path(const std::string& host) {
    // zav never changes its working directory: it is asked once.
    static const std::string cwd = [] {
        char buf[4096];
        return std::string(getcwd(buf, sizeof buf) ? buf : "");
    }();
    if (!cwd.empty() && cwd != "/" && host.compare(0, cwd.size(), cwd) == 0 && host.size() > cwd.size() &&
        host[cwd.size()] == '/')
        return host.substr(cwd.size() + 1);
    return host;
}

namespace {

// Prints the output lines of one run as they come in output order: every
// hit as FILE:LINE:TEXT, and the summary lines after the last hit.
struct HitPrinter {
    const OutputLayout& layout;
    bool colour;
    FILE* out;
    HitsPrinted printed;
    FileNamer namer;
    std::string text, head;             // the line's text, its FILE:LINE: (kept for the next)
    std::vector<std::string> pending;   // headers, or the summary after the last hit

    // Streaming (HitStream): the file of the hits printed last (as
    // printed) and their lines, and the same of the run before, whose last
    // file the next run may search again.
    bool skip_printed = false;
    std::string file_key, previous_key;
    std::unordered_set<uint32_t> file_lines, previous_lines;

    HitPrinter(const OutputLayout& l, bool c, FILE* o) : layout(l), colour(c), out(o) {}

    // Whether the hit was printed in the run before (its file searched
    // again); else notes it.
    bool printed_before(const std::string& key, uint32_t line) {
        if (key == previous_key && previous_lines.count(line)) return true;
        if (key != file_key) {
            file_key = key;
            file_lines.clear();
        }
        file_lines.insert(line);
        return false;
    }

    void take(const uint8_t* r) {
        const OutputLayout& L = layout;
        line_chars(r, L, &text);
        uint32_t line = le32(r + L.line_number);
        if (line == 0) {
            if (!blank(text)) pending.push_back(text);
            return;
        }
        pending.clear();
        const std::string& file = namer.name(r, L);
        if (skip_printed && printed_before(file, line)) return;
        // FILE:LINE: in one write.
        head.assign(file);
        char number[16];
        int digits = std::snprintf(number, sizeof number, ":%u:", line);
        head.append(number, static_cast<size_t>(digits));
        std::fwrite(head.data(), 1, head.size(), out);
        print_line_text(r, L, text, colour, out);
        ++printed.hits;
    }

    // `stopped_by`: the message that stopped the run, "" when none.
    void finish(const std::string& stopped_by) {
        for (std::string& s : pending) {
            if (printed.cut_short) break;
            while (!s.empty() && s.back() == ' ') s.pop_back();
            // The module writes the same notice when a message stopped it:
            // the user is told what happened, not of an interruption.
            if (s == SUMMARY_INTERRUPTED && !stopped_by.empty()) s = "** SCAN STOPPED: " + stopped_by + " **";
            else if (s == SUMMARY_INTERRUPTED) printed.interrupted = true;
            std::fprintf(out, "%s\n", s.c_str());
            ++printed.summary_lines;
        }
    }
};

bool selected(const HitSelection& sel, const OutputLayout& L, const uint8_t* r) {
    return !sel.by_tag || L.result_tag < 0 || static_cast<int32_t>(le32(r + L.result_tag)) == sel.result_tag;
}

}  // namespace

HitsPrinted zav_print_hits(const HitSelection& sel, bool colour, FILE* out, const std::string& stopped_by) {
    const OutputLayout& L = sel.set_number == SET_HITS ? kHitLayout : kReplaceLayout;
    HitPrinter printer(L, colour, out);
    uint8_t* r = set_open(sel.set_number);
    if (!r) return printer.printed;
    int found = 0;
    if (sel.by_tag && L.result_tag >= 0) {
        std::memset(r, 0, set_record_length(sel.set_number));
        put_le32(r + L.result_tag, static_cast<uint32_t>(sel.result_tag));
        rec_set_position(sel.set_number, 0);
        found = rec_find(sel.set_number);
    } else {
        found = rec_first(sel.set_number);
    }
    for (; found; found = rec_next(sel.set_number)) {
        if (zav_signal_noted()) {
            printer.printed.cut_short = true;
            break;
        }
        if (!selected(sel, L, r)) break;
        printer.take(r);
    }
    printer.finish(stopped_by);
    set_close(sel.set_number);
    return printer.printed;
}

struct HitStream {
    HitPrinter printer;
    uint8_t set_number;
    bool broken = false;
    bool pipe = false;  // the output is a pipe: ready when it has room
    std::vector<uint8_t> copy;
    HitStream(const OutputLayout& L, int set, bool colour, FILE* out)
        : printer(L, colour, out), set_number(static_cast<uint8_t>(set)) {
        printer.skip_printed = true;
    }
};

HitStream* zav_hit_stream_new(int set_number, bool colour, FILE* out) {
    const OutputLayout& L = set_number == SET_HITS ? kHitLayout : kReplaceLayout;
    HitStream* s = new HitStream(L, set_number, colour, out);
    struct stat st;
    s->pipe = fstat(fileno(out), &st) == 0 && S_ISFIFO(st.st_mode);
    // A buffer of PIPE_BUF bytes: what a pipe with room takes at once.
    if (s->pipe) std::setvbuf(out, nullptr, _IOFBF, PIPE_BUF);
    return s;
}

void zav_hit_stream_free(HitStream* s) { delete s; }

bool zav_hit_stream_take(HitStream* s, const uint8_t* record, const std::vector<RecordRename>& renames) {
    if (s->broken) return false;
    const uint8_t* r = record;
    if (!renames.empty()) {
        const size_t length = static_cast<size_t>(set_record_length(s->set_number));
        s->copy.assign(record, record + length);
        zav_merge_rename(s->copy.data(), s->printer.layout, renames);
        r = s->copy.data();
    }
    s->printer.take(r);
    if (std::ferror(s->printer.out)) s->broken = true;
    return !s->broken;
}

bool zav_hit_stream_flush(HitStream* s) {
    if (!s->broken && std::fflush(s->printer.out) != 0) s->broken = true;
    return !s->broken;
}

void zav_hit_stream_run_ends(HitStream* s) {
    HitPrinter& p = s->printer;
    p.previous_key = p.file_key;
    p.previous_lines = std::move(p.file_lines);
    p.file_lines.clear();
    p.file_key.clear();
    p.pending.clear();
}

bool zav_hit_stream_ready(HitStream* s) {
    if (!s->pipe) return true;
    // A pipe with room for what the buffer holds (its size, PIPE_BUF): that
    // goes out at once, and so does the next line. A closed pipe is ready
    // too: the write that fails tells.
    struct pollfd p = {fileno(s->printer.out), POLLOUT, 0};
    if (poll(&p, 1, 0) != 1 || !(p.revents & (POLLOUT | POLLERR | POLLHUP))) return false;
    zav_hit_stream_flush(s);
    return true;
}

HitsPrinted zav_hit_stream_finish(HitStream* s, const HitSelection& sel, uint32_t printed_to,
                                  const std::string& stopped_by) {
    HitPrinter& p = s->printer;
    p.pending.clear();
    if (s->broken) return p.printed;
    const OutputLayout& L = p.layout;
    uint8_t* r = set_open(sel.set_number);
    if (!r) return p.printed;
    std::memset(r, 0, set_record_length(sel.set_number));
    put_le32(r + L.result_tag, static_cast<uint32_t>(sel.result_tag));
    rec_set_position(sel.set_number, 0);
    // The hits not printed yet, then the summary: the lines after the
    // last hit.
    for (int found = rec_find(sel.set_number); found && selected(sel, L, r); found = rec_next(sel.set_number)) {
        if (zav_signal_noted()) {
            p.printed.cut_short = true;
            break;
        }
        if (le32(r + L.line_number) != 0) {
            p.pending.clear();
            if (le32(r + L.output_line) > printed_to) p.take(r);
            continue;
        }
        line_chars(r, L, &p.text);
        if (!blank(p.text)) p.pending.push_back(p.text);
    }
    set_close(sel.set_number);
    p.finish(stopped_by);
    zav_hit_stream_flush(s);
    return p.printed;
}

HitsPrinted zav_hit_stream_printed(const HitStream* s) { return s->printer.printed; }

HitsPrinted zav_print_stored_hits(const HitSelection& sel, bool colour, FILE* out, const std::string& stopped_by,
                                  uint32_t printed_to, long already) {
    const OutputLayout& L = sel.set_number == SET_HITS ? kHitLayout : kReplaceLayout;
    HitPrinter printer(L, colour, out);
    printer.printed.hits = already;
    DataScan scan;
    const size_t needed = static_cast<size_t>(L.cells + OUTPUT_CELLS_SIZE);
    if (data_scan_open(&scan, sel.set_number) && scan.record.size() >= needed) {
        // The slots of the run, in output order (a slot freed by an older
        // search and used again lies anywhere in the file).
        std::vector<std::pair<uint32_t, uint32_t>> order;   // output line, slot
        for (uint32_t slot = 0; slot < scan.slots; ++slot)
            if (data_scan_read(&scan, slot) == 1 && selected(sel, L, scan.record.data()) &&
                (le32(scan.record.data() + L.line_number) == 0 || le32(scan.record.data() + L.output_line) > printed_to))
                order.emplace_back(le32(scan.record.data() + L.output_line), slot);
        std::sort(order.begin(), order.end());
        for (const auto& [line, slot] : order) {
            if (zav_signal_noted()) {
                printer.printed.cut_short = true;
                break;
            }
            if (data_scan_read(&scan, slot) == 1) printer.take(scan.record.data());
        }
        printer.finish(stopped_by);
    }
    data_scan_close(&scan);
    return printer.printed;
}

long zav_print_set(int set, FILE* out) {
    if (!set_open(set)) return 0;
    long records = 0;
    for (int found = rec_first(set); found && !zav_signal_noted(); found = rec_next(set)) {
        ++records;
        auto fields = record_fields(set);
        if (set == SET_CONFIG) {
            for (const auto& [name, value] : fields) std::fprintf(out, "%s = %s\n", name.c_str(), value.c_str());
            continue;
        }
        std::string line;
        for (const auto& [name, value] : fields) line += (line.empty() ? "" : " ") + name + "=" + value;
        std::fprintf(out, "%s\n", line.c_str());
    }
    set_close(set);
    return records;
}
