// Writing and printing the reports.
#include "programs/zav/menu/reports.h"

#include <unistd.h>

#include <cstring>
#include <set>
#include <vector>

#include "db/db.h"
#include "db/db_bytes.h"
#include "platform/host_read.h"
#include "platform/host_write.h"
#include "programs/zav/child_run.h"
#include "programs/zav/menu/function_rows.h"
#include "programs/zav/menu/host_names.h"
#include "programs/zav/menu/kept_searches.h"
#include "programs/zav/menu/output_lines.h"
#include "programs/zav/menu/replace_preview.h"
#include "programs/zav/menu/report_device.h"
#include "programs/zav/menu/report_pages.h"
#include "screen/date.h"
#include "screen/message_line.h"
#include "shell/suite_records.h"

namespace {

// Builds the three reports and delivers them to a device. report_print settles the device, has
// report_write put the report into a scratch file and then copies that file or feeds it to a
// program. report_write reads the settings and passes them to write_search, write_functions or
// write_replace, which lay out their lines through one PageWriter. The writers return the number
// of lines, REPORT_NOTHING when there is nothing to report, or -1 for an error, with a message in
// the last two cases.
enum {
    SEARCH_EVERY_PAGE_BIT = 0x01,
    PART_CALLEES = 0x01,
    PART_TREE = 0x04,
    PART_CALLERS = 0x20,
    PART_NOT_CALLED = 0x40,
    PART_ELSEWHERE = 0x80,
    TREE_DEPTH_MAX = 20,
};

// The settings of one report. The page settings and the device serve each kind; depth, root and
// parts are filled for the function report, identifier and replacement for the replace report, and
// keep their defaults otherwise.
struct ReportConfig {
    PageSettings page;
    std::string device;
    int depth = 0;
    std::string root;
    unsigned parts = 0;
    std::string identifier, replacement;
};

// A field filled to its last byte has no zero after it, so the width bounds the search for the
// end.
std::string text(const uint8_t* r, int offset, int width) {
    const char* p = reinterpret_cast<const char*>(r + offset);
    return std::string(p, strnlen(p, static_cast<size_t>(width)));
}

std::string now_text() {
    DateParts d = day_to_date(today());
    TimeParts t = time_parts();
    char s[32];
    std::snprintf(s, sizeof s, "%04d-%02d-%02d %02d:%02d", d.year, d.month, d.day, t.hours, t.minutes);
    return s;
}

// Returns false when the set or its first record cannot be had. Apart from the date, c may then
// still hold its defaults.
bool read_config(ReportKind kind, ReportConfig* c) {
    uint8_t* r = set_open(SET_CONFIG);
    if (!r) return false;
    bool ok = rec_first(SET_CONFIG) != 0;
    if (ok) {
        switch (kind) {
        case REPORT_SEARCH:
            c->page.title = text(r, CFG_SEARCH_TITLE, CFG_SEARCH_TITLE_SIZE);
            c->device = text(r, CFG_SEARCH_DEVICE, CFG_SEARCH_DEVICE_SIZE);
            c->page.lines_per_page = le16(r + CFG_SEARCH_LINES);
            c->page.margin = le16(r + CFG_SEARCH_MARGIN);
            c->page.header_every_page = (r[CFG_SEARCH_OPTIONS] & SEARCH_EVERY_PAGE_BIT) != 0;
            break;
        case REPORT_FUNCTIONS:
            c->page.title = text(r, CFG_FUNCTION_TITLE, CFG_FUNCTION_TITLE_SIZE);
            c->device = text(r, CFG_FUNCTION_DEVICE, CFG_FUNCTION_DEVICE_SIZE);
            c->page.lines_per_page = le16(r + CFG_FUNCTION_LINES);
            c->page.margin = le16(r + CFG_FUNCTION_MARGIN);
            c->page.header_every_page = r[CFG_FUNCTION_OPTION] != 0;
            c->depth = le16(r + CFG_FUNCTION_DEPTH);
            c->root = text(r, CFG_ROOT_FUNCTION, CFG_ROOT_FUNCTION_SIZE);
            c->parts = r[CFG_FUNCTION_OPTIONS];
            break;
        case REPORT_REPLACE:
            c->page.title = text(r, CFG_REPLACE_TITLE, CFG_REPLACE_TITLE_SIZE);
            c->device = text(r, CFG_REPLACE_DEVICE, CFG_REPLACE_DEVICE_SIZE);
            c->page.lines_per_page = le16(r + CFG_REPLACE_LINES);
            c->page.margin = le16(r + CFG_REPLACE_MARGIN);
            // This kind reads no option for it: its header stands on each page.
            c->page.header_every_page = true;
            c->identifier = text(r, CFG_REPLACE_IDENTIFIER, CFG_REPLACE_IDENTIFIER_SIZE);
            c->replacement = text(r, CFG_REPLACEMENT, CFG_REPLACEMENT_SIZE);
            break;
        }
    }
    set_close(SET_CONFIG);
    // The time is taken once, so the pages of one report show the same date even if writing it
    // takes a while.
    c->page.date = now_text();
    return ok;
}

// ---- the search report --------------------------------------------------------

long write_search(int32_t tag, const ReportConfig& c, FILE* out, std::string* message) {
    // search will point into this list, so the list has to live until the heading is written. With
    // tag 0 the first kept search is taken, unless one carries tag 0 itself.
    std::vector<KeptSearch> kept = kept_searches_read();
    const KeptSearch* search = nullptr;
    for (const KeptSearch& s : kept)
        if (s.tag == tag || (tag == 0 && !search)) search = &s;
    if (!search) {
        *message = tag ? "that search is no longer kept" : "no search is kept: run zav find or zav text first";
        return REPORT_NOTHING;
    }
    OutputLines o;
    // Opened with the tag of the search found and not with the parameter, which may be 0.
    if (!output_open(&o, SET_HITS, search->tag)) {
        *message = "the hits cannot be read";
        return -1;
    }
    PageWriter w;
    page_start(&w, c.page, out);
    std::string kind = kept_search_kind(*search);
    // The time and the kind are put in only where they are known, so the heading never shows empty
    // brackets.
    page_line(&w, "Search" + (search->when.empty() ? "" : " of " + search->when) +
                      (kind.empty() ? "" : " (" + kind + ")") + ": " + kept_search_texts(*search));
    page_line(&w, "");
    RowSource rows = output_rows(&o);
    for (uint32_t row = rows.first(rows.context); row; row = rows.step(rows.context, row, +1)) {
        if (!output_read(&o, row)) break;
        int32_t line = output_hit_line(o);
        std::string t = output_text(o);
        if (line) {
            char head[16];
            std::snprintf(head, sizeof head, "%6ld  ", static_cast<long>(line));
            page_line(&w, head + t);
        } else {
            page_line(&w, t);
        }
    }
    output_close(&o);
    if (!page_end(&w)) {
        *message = "the report could not be written whole";
        return -1;
    }
    // The count includes the headers and is the one shown to the user as the report's lines.
    return w.lines;
}

// ---- the function report ------------------------------------------------------

std::string place(const FunctionRow& f) { return menu_host_path(function_dos_path(f)) + ":" + std::to_string(f.line); }

// The calls `name` makes, in line order.
std::vector<FunctionRow> callees(FunctionData* d, const std::string& name) {
    // The rows are gathered before any is used, so tree_line can start further walks over the same
    // data while it goes through the list.
    std::vector<FunctionRow> out;
    FunctionRows rows{d, FUNCTIONS_CALLEES, name};
    RowSource s = function_rows(&rows);
    for (uint32_t row = s.first(s.context); row; row = s.step(s.context, row, +1)) {
        FunctionRow f;
        if (function_row_read(&rows, row, &f)) out.push_back(f);
    }
    return out;
}

// What the recursion of tree_line shares. shown only grows, over the whole tree, while path gains
// a name on the way down and loses it on the way back. The data and the page writer belong to
// write_functions.
struct Tree {
    FunctionData* data;
    PageWriter* w;
    int depth;
    std::set<std::string> shown;     // expanded once already
    std::vector<std::string> path;   // the calls leading here
};

// Writes one function and then, indented by 4 more blanks, the functions it calls. If main calls a
// and b and both call c, which has calls of its own, these are listed under a; under b the line
// for c says that they are shown above.
void tree_line(Tree* t, const std::string& name, int level) {
    FunctionRow def;
    bool defined = function_find(t->data, name, &def);
    std::string line = std::string(static_cast<size_t>(4 * level), ' ') + name;
    std::string where = defined ? place(def) : "(defined elsewhere)";
    bool recursive = false;
    // A name already on the path leads back to itself. One that was merely expanded in another
    // branch is not recursive, which is why path and shown are kept apart.
    for (const std::string& p : t->path) recursive = recursive || p == name;
    if (recursive) where += "  (recursive)";
    else if (defined && t->shown.count(name) && level < t->depth) where += "  (calls shown above)";
    // Places start in column 44 counted from 0, or two blanks after a name that reaches further.
    size_t pad = line.size() < 44 ? 44 - line.size() : 2;
    page_line(t->w, line + std::string(pad, ' ') + where);
    // The line is already written at this point, so a call that is not followed still appears.
    // These tests also make the recursion end: no name is expanded twice and no level passes the
    // depth. With depth 1 the root's calls are named but not opened.
    if (!defined || recursive || t->shown.count(name) || level >= t->depth) return;
    // Marked before the descent, so that a call back to this function further down finds it both
    // shown and on the path.
    t->shown.insert(name);
    t->path.push_back(name);
    // A function called several times from the same caller gets one line below it, at its first
    // call.
    std::set<std::string> listed;
    for (const FunctionRow& call : callees(t->data, name))
        if (listed.insert(call.name).second) tree_line(t, call.name, level + 1);
    t->path.pop_back();
}

// Writes one of the lists. Only FUNCTIONS_ALL gets the call counts, the callers and, with
// with_calls, the calls made; the others stay at one line for each row.
void write_function_list(FunctionData* d, PageWriter* w, FunctionList list, bool with_calls) {
    FunctionRows rows{d, list, ""};
    RowSource s = function_rows(&rows);
    for (uint32_t row = s.first(s.context); row; row = s.step(s.context, row, +1)) {
        FunctionRow f;
        if (!function_row_read(&rows, row, &f)) break;
        // For these rows the place is introduced as that of a call, as the definition lies
        // elsewhere, and no further walk is made.
        if (list == FUNCTIONS_ELSEWHERE) {
            page_line(w, f.name + std::string(f.name.size() < 32 ? 32 - f.name.size() : 2, ' ') + "called in " + place(f));
            continue;
        }
        // Names are padded to 32 characters; longer ones still get two blanks before the place.
        std::string head = f.name + std::string(f.name.size() < 32 ? 32 - f.name.size() : 2, ' ') + place(f);
        if (list == FUNCTIONS_ALL)
            head += "   calls: " + std::to_string(f.calls) + ", called: " + std::to_string(f.callers);
        page_line(w, head);
        if (list != FUNCTIONS_ALL) continue;
        // The callers are walked with a FunctionRows of their own, so the list and the position of
        // the outer walk stay apart from them.
        FunctionRows callers{d, FUNCTIONS_CALLERS, f.name};
        RowSource cs = function_rows(&callers);
        for (uint32_t c = cs.first(cs.context); c; c = cs.step(cs.context, c, +1)) {
            FunctionRow by;
            if (function_row_read(&callers, c, &by)) page_line(w, "    called by " + by.name + " in " + place(by));
        }
        if (with_calls)
            for (const FunctionRow& call : callees(d, f.name)) page_line(w, "    calls " + call.name + " at line " + std::to_string(call.line));
        // The walk of the callers moved set 4's buffer no further: the
        // next row is found again from its position.
    }
}

long write_functions(const ReportConfig& c, FILE* out, std::string* message) {
    FunctionData d;
    if (!function_data_open(&d)) {
        *message = "the analysis cannot be read";
        return -1;
    }
    // Checked before page_start, so that nothing is written when there is no analysis. The data
    // was opened and has to be closed on this way out too.
    if (!d.analysis || function_count(d) == 0) {
        function_data_close(&d);
        *message = "there is no analysis: run zav analyse FILE... first";
        return REPORT_NOTHING;
    }
    PageWriter w;
    page_start(&w, c.page, out);
    page_line(&w, "Analysis " + std::to_string(d.analysis) + ": " + std::to_string(function_count(d)) + " functions");
    if (c.parts & PART_TREE) {
        page_line(&w, "");
        // The tree starts at main unless the settings name another function.
        std::string root = c.root.empty() ? "main" : c.root;
        page_line(&w, "Call tree from " + root + (c.depth ? ", " + std::to_string(c.depth) + " levels deep" : ""));
        page_line(&w, "");
        // A depth from 1 to 20 is taken as it is; 0 means no limit of the user's own and gives
        // TREE_DEPTH_MAX.
        Tree t{&d, &w, c.depth > 0 && c.depth <= TREE_DEPTH_MAX ? c.depth : TREE_DEPTH_MAX, {}, {}};
        tree_line(&t, root, 0);
    }
    // The table fixes the order of the lists in the report, whatever the order of their bits.
    const struct {
        unsigned bit;
        const char* heading;
        FunctionList list;
    } parts[] = {
        {PART_CALLERS, "Functions, their places and their callers", FUNCTIONS_ALL},
        {PART_NOT_CALLED, "Functions not called", FUNCTIONS_NOT_CALLED},
        {PART_ELSEWHERE, "Functions called but defined elsewhere", FUNCTIONS_ELSEWHERE},
    };
    for (const auto& p : parts) {
        // The calls have no list of their own but appear within the full one. Parts 0x20 writes
        // that list with callers, 0x01 or 0x21 with callers and calls.
        if (!(c.parts & p.bit) && !(p.list == FUNCTIONS_ALL && (c.parts & PART_CALLEES))) continue;
        page_line(&w, "");
        page_line(&w, p.heading);
        page_line(&w, "");
        write_function_list(&d, &w, p.list, (c.parts & PART_CALLEES) != 0);
    }
    function_data_close(&d);
    if (!page_end(&w)) {
        *message = "the report could not be written whole";
        return -1;
    }
    return w.lines;
}

// ---- the search-and-replace report ----------------------------------------------

std::vector<uint16_t> columns_of(const uint8_t* r) {
    // The recorded columns up to the first zero, or OUTPUT_COLUMN_COUNT of them when none is zero.
    std::vector<uint16_t> cols;
    for (int i = 0; i < OUTPUT_COLUMN_COUNT; ++i) {
        uint16_t col = le16(r + kReplaceLayout.columns + 2 * i);
        if (!col) break;
        cols.push_back(col);
    }
    return cols;
}

long write_replace(const ReportConfig& c, FILE* out, std::string* message) {
    OutputLines o;
    if (!output_open(&o, SET_REPLACE_HITS, 0)) {
        *message = "the hits cannot be read";
        return -1;
    }
    RowSource rows = output_rows(&o);
    // The first row is fetched before page_start, so that an empty set is reported without a
    // header having been written. The loop below starts from the same row.
    uint32_t first = rows.first(rows.context);
    if (!first) {
        output_close(&o);
        *message = "set 8 holds no hits: run zav replace-search first";
        return REPORT_NOTHING;
    }
    // The replacement is the one the review set for this search's identifier.
    std::string identifier = replace_searched_identifier(&o);
    std::string replacement = identifier == c.identifier ? c.replacement : "";
    PageWriter w;
    page_start(&w, c.page, out);
    page_line(&w, "Replace " + identifier + " by " + (replacement.empty() ? "(no replacement set yet)" : replacement));
    page_line(&w, "");
    long excluded = 0, hits = 0;
    for (uint32_t row = first; row; row = rows.step(rows.context, row, +1)) {
        if (!output_read(&o, row)) break;
        int32_t line = output_hit_line(o);
        std::string t = output_text(o);
        // Lines without a hit number are passed on as they are and do not count as hits.
        if (!line) {
            page_line(&w, t);
            continue;
        }
        ++hits;
        char head[16];
        std::snprintf(head, sizeof head, "%6ld  ", static_cast<long>(line));
        bool out_of_it = le16(o.record + kReplaceLayout.excluded) != 0;
        // A line left out is still printed and counted among the hits, with a note in place of the
        // preview.
        if (out_of_it) {
            ++excluded;
            page_line(&w, std::string(head) + t);
            page_line(&w, "        (left as it is)");
        } else {
            page_line(&w, std::string(head) + t);
            // Until a replacement is set the source line stands alone.
            if (!replacement.empty())
                page_line(&w, "     -> " + replace_preview(t, columns_of(o.record), identifier.size(), replacement).text);
        }
    }
    output_close(&o);
    page_line(&w, "");
    page_line(&w, std::to_string(hits) + " hit lines, " + std::to_string(excluded) + " of them left as they are");
    if (!page_end(&w)) {
        *message = "the report could not be written whole";
        return -1;
    }
    return w.lines;
}

// Copies the file into `out`: true when all of it got there.
bool copy_file(const std::string& path, FILE* out) {
    // The input must be a regular file. out is flushed but not closed, since it may be standard
    // output.
    FILE* in = nullptr;
    if (host_open_regular(path, &in) != HOST_READ_OK) return false;
    char block[16384];
    size_t n = 0;
    bool ok = true;
    while (ok && (n = std::fread(block, 1, sizeof block, in)) > 0) ok = std::fwrite(block, 1, n, out) == n;
    // fread returns 0 at the end and on an error alike, so ferror has to tell them apart. The
    // flush brings out write errors still held back by buffering.
    ok = ok && !std::ferror(in) && std::fflush(out) == 0;
    std::fclose(in);
    return ok;
}

const char* report_name(ReportKind kind) {
    switch (kind) {
    case REPORT_SEARCH: return "search report";
    case REPORT_FUNCTIONS: return "function report";
    case REPORT_REPLACE: return "search and replace report";
    }
    return "report";
}

// Prints from the menu with the device of the settings, and leaves the outcome as a pending
// message instead of returning it.
void show_outcome(ReportKind kind, int32_t tag) {
    // Static because pending_error and pending_info keep a pointer to its characters after the
    // return. The next report overwrites them.
    static std::string text;
    std::string done, message;
    msg_show(("Printing the " + std::string(report_name(kind)) + " ...").c_str());
    int rc = report_print(kind, tag, "", &done, &message);
    msg_clear();
    text = rc ? "The " + std::string(report_name(kind)) + " was not printed: " + message : done;
    // Longer texts are cut to 75 characters and three dots, 78 in all.
    if (text.size() > 78) text = text.substr(0, 75) + "...";
    if (rc) pending_error = text.c_str();
    else pending_info = text.c_str();
}

}  // namespace

std::string report_device_text(ReportKind kind) {
    // A configuration that cannot be read gives an empty device here, which report_print then
    // refuses as no device.
    ReportConfig c;
    read_config(kind, &c);
    return c.device;
}

// Writes to a stream the caller has opened and will close; a tag matters only to the search
// report.
long report_write(ReportKind kind, int32_t tag, FILE* out, std::string* message) {
    ReportConfig c;
    if (!read_config(kind, &c)) {
        *message = "the configuration record is missing";
        return -1;
    }
    switch (kind) {
    case REPORT_SEARCH: return write_search(tag, c, out, message);
    case REPORT_FUNCTIONS: return write_functions(c, out, message);
    case REPORT_REPLACE: return write_replace(c, out, message);
    }
    return -1;
}

// Returns 0 when the report was delivered, 2 when there is nothing to report and 1 for an error.
// done is meant for the first case, message for the others.
int report_print(ReportKind kind, int32_t tag, const std::string& device_text, std::string* done, std::string* message) {
    std::string text = device_text.empty() ? report_device_text(kind) : device_text;
    ReportDevice device;
    if (!report_device_parse(text, &device, message)) return 1;
    if (device.kind == DEVICE_NONE) {
        *message = std::string("the ") + report_name(kind) + " has no device: set one in the set-up";
        return 1;
    }
    std::vector<std::string> argv;
    std::string host;
    // Program and path are settled before the report is made, so an unusable device is told at
    // once and leaves no scratch file.
    if ((device.kind == DEVICE_PRINTER || device.kind == DEVICE_COMMAND) && !report_device_program(device, &argv, message))
        return 1;
    if (device.kind == DEVICE_FILE && !report_device_file(device, &host, message)) return 1;

    // The report is written whole before it goes anywhere: a device is
    // never emptied for a report that could not be made.
    std::string scratch = zav_scratch_file("report");
    FILE* f = nullptr;
    if (scratch.empty() || host_create_regular(scratch, &f) != HOST_WRITE_OK) {
        // The name may exist although it could not be opened, so it is removed here too.
        if (!scratch.empty()) unlink(scratch.c_str());
        *message = "no scratch file for the report in the temporary directory";
        return 1;
    }
    long lines = report_write(kind, tag, f, message);
    // Closing can be the moment a full disk shows. If the report had already failed, the earlier
    // message is kept.
    if (std::fclose(f) != 0 && lines >= 0) {
        *message = "the scratch file of the report could not be written whole";
        lines = -1;
    }
    // REPORT_NOTHING is tested ahead of the negative values, so an empty set never passes for an
    // error.
    int rc = lines == REPORT_NOTHING ? 2 : lines < 0 ? 1 : 0;
    std::string count = std::to_string(lines) + " lines";
    if (rc == 0) {
        switch (device.kind) {
        case DEVICE_STDOUT:
            rc = copy_file(scratch, stdout) ? 0 : 1;
            if (rc) *message = "the report could not be written to standard output";
            *done = count;
            break;
        case DEVICE_FILE: {
            // The target is created only now, with the finished report in the scratch file.
            FILE* out = nullptr;
            int opened = host_create_regular(host, &out);
            if (opened != HOST_WRITE_OK) {
                *message = host + ": " + host_write_text(opened);
                rc = 1;
                break;
            }
            bool copied = copy_file(scratch, out);
            // fclose stands first in the condition so that the file is closed even when the copy
            // failed.
            if (std::fclose(out) != 0 || !copied) {
                *message = host + ": the report could not be written whole";
                rc = 1;
                break;
            }
            *done = "The " + std::string(report_name(kind)) + " was written to " + host + " (" + count + ")";
            break;
        }
        default:
            // Printers and commands are left for this case, as DEVICE_NONE was refused above. The
            // program reads the scratch file, so the file must exist until it has ended.
            rc = report_device_run(argv, scratch, message);
            *done = "The " + std::string(report_name(kind)) + " went to " +
                    (device.kind == DEVICE_PRINTER ? "the printer, " : "") + argv[0] + " (" + count + ")";
            break;
        }
    }
    // The cases end with break and not with return, so the scratch file is removed on failure as
    // well.
    unlink(scratch.c_str());
    return rc;
}

void search_report_print(int32_t tag) { show_outcome(REPORT_SEARCH, tag); }
void function_report_print() { show_outcome(REPORT_FUNCTIONS, 0); }
void replace_report_print() { show_outcome(REPORT_REPLACE, 0); }
