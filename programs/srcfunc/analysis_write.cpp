// The records of one analysis run.
#include "programs/srcfunc/analysis_write.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <set>

#include "db/bulk_load.h"
#include "db/db.h"
#include "db/db_bytes.h"
#include "docjobs/analysis_records.h"
#include "screen/error_hook.h"
#include "shell/suite_files.h"

namespace {

constexpr long COUNT_MAX = 0xFFFF;

const int kSets[] = {SET_FUNCTIONS, SET_CALLS, SET_FUNCTION_DATA, SET_DEFINITIONS};

// The keys that hold a line, which the documentation job moves: their
// pages keep room (percent) for the entries that move past a page's end.
constexpr int kLineKeySpare = 25;
const int kCallsSpare[] = {kLineKeySpare, 0, 0};        // CALL_KEY_CALLER: analysis, caller, line
const int kDefinitionsSpare[] = {0, 0, kLineKeySpare, 0};  // DEF_KEY_WALK: analysis, module, line

// The pages of set 5's index (of 32 767) that a run's calls may take when
// written; the documentation job's moves of their lines take about a
// third more, and taking the boxes out again a little more still.
constexpr uint32_t kCallsPageBudget = 18000;

const int* spare_of(int set) {
    if (set == SET_CALLS) return kCallsSpare;
    if (set == SET_DEFINITIONS) return kDefinitionsSpare;
    return nullptr;
}

// A full index is caught (the trees stay as before the refused record)
// so that the run can be taken out whole; every other error ends the
// program as the database's hook does.
ErrorHook g_outer_hook = nullptr;
bool g_full = false;
std::string g_full_file;

void catch_full_index(int code, const char* detail) {
    if (code == DBE_INDEX_FULL) {
        if (!g_full) g_full_file = detail ? detail : "";
        g_full = true;
        return;
    }
    if (g_outer_hook) g_outer_hook(code, detail);
    fatal_error(code, detail);
}

// Adds the record of `set`; false once an index is full.
bool add(int set) {
    if (!g_full) rec_add(set);
    return !g_full;
}

void put_text(uint8_t* record, int offset, int width, const std::string& text) {
    memset(record + offset, 0, width);
    memcpy(record + offset, text.data(), text.size() < size_t(width) ? text.size() : size_t(width));
}

void put_line(uint8_t* record, int offset, uint32_t line) { put_le32(record + offset, line); }

uint16_t clamp_count(long n) { return static_cast<uint16_t>(n > COUNT_MAX ? COUNT_MAX : n); }

// The number of the run: one above the configuration record's (one above
// the run a cut-off analysis left under way); 0 when there is no
// configuration record.
int32_t next_analysis_number() {
    uint8_t* config = set_open(SET_CONFIG);
    if (!config) return 0;
    int32_t number = 0;
    if (rec_first(SET_CONFIG)) {
        int32_t old = static_cast<int32_t>(le32(config + CFG_ANALYSIS_NUMBER));
        if (old < 0) old = old == INT32_MIN ? 0 : -old;
        number = old == INT32_MAX ? 1 : old + 1;
    }
    set_close(SET_CONFIG);
    return number;
}

// Stores `number` as the configuration record's current analysis; the
// set's files are closed, so that it stands on the host before the next
// step.
void store_analysis_number(int32_t number) {
    uint8_t* config = set_open(SET_CONFIG);
    if (!config) return;
    if (rec_first(SET_CONFIG)) {
        put_le32(config + CFG_ANALYSIS_NUMBER, static_cast<uint32_t>(number));
        rec_update(SET_CONFIG);
    }
    set_close(SET_CONFIG);
}

// Starts a record of `set` for the run and module.
uint8_t* begin_record(int set, int32_t number, int module_at, int directory_at, const AnalysedModule& m) {
    uint8_t* r = set_buffer(set);
    rec_clear(set);
    put_le32(r + REC_ANALYSIS, static_cast<uint32_t>(number));
    put_text(r, module_at, ANALYSIS_MODULE_SIZE, m.module);
    put_text(r, directory_at, ANALYSIS_DIRECTORY_SIZE, m.directory);
    return r;
}

struct RunIndex {
    std::set<std::string> defined;          // every function defined in the run
    std::map<std::string, long> callers;    // calls of each name in the run
};

// The module's calls into set 5: every one, or (`all` false) those of the
// run's own functions.
void write_calls(const AnalysedModule& m, int32_t number, const RunIndex& index, bool all, AnalysisTotals* t) {
    for (const FunctionCall& c : m.scan.calls) {
        if (!all && !index.defined.count(c.called)) {
            t->calls_left_out++;
            continue;
        }
        uint8_t* r = begin_record(SET_CALLS, number, CALL_MODULE, CALL_DIRECTORY, m);
        put_text(r, CALL_CALLER, ANALYSIS_NAME_SIZE, c.caller);
        put_text(r, CALL_CALLED, ANALYSIS_NAME_SIZE, c.called);
        put_line(r, CALL_LINE, c.line);
        if (!add(SET_CALLS)) return;
        t->calls++;
    }
}

// The module's records of sets 7, 4 and 6.
void write_module(const AnalysedModule& m, int32_t number, const RunIndex& index, AnalysisTotals* t) {
    std::map<std::string, long> calls_made;
    std::map<std::string, uint32_t> first_external;  // called, not defined: first line
    for (const FunctionCall& c : m.scan.calls) {
        calls_made[c.caller]++;
        if (!index.defined.count(c.called) && !first_external.count(c.called)) first_external[c.called] = c.line;
    }
    for (const FunctionDef& d : m.scan.definitions) {
        uint8_t* r = begin_record(SET_DEFINITIONS, number, DEF_MODULE, DEF_DIRECTORY, m);
        put_text(r, DEF_FUNCTION, ANALYSIS_NAME_SIZE, d.name);
        put_line(r, DEF_LINE, d.line);
        if (!add(SET_DEFINITIONS)) return;

        r = begin_record(SET_FUNCTIONS, number, FUNC_MODULE, FUNC_DIRECTORY, m);
        put_le32(r + FUNC_SEQUENCE, static_cast<uint32_t>(++t->definitions));
        put_le16(r + FUNC_KIND, FUNC_KIND_DEFINED);
        put_line(r, FUNC_LINE, d.line);
        auto made = calls_made.find(d.name);
        put_le16(r + FUNC_CALLS, clamp_count(made == calls_made.end() ? 0 : made->second));
        auto in = index.callers.find(d.name);
        put_le16(r + FUNC_CALLERS, clamp_count(in == index.callers.end() ? 0 : in->second));
        put_text(r, FUNC_NAME, ANALYSIS_NAME_SIZE, d.name);
        if (!add(SET_FUNCTIONS)) return;
    }
    for (const auto& [name, line] : first_external) {
        uint8_t* r = begin_record(SET_FUNCTION_DATA, number, EXT_MODULE, EXT_DIRECTORY, m);
        put_text(r, EXT_FUNCTION, ANALYSIS_NAME_SIZE, name);
        put_line(r, EXT_LINE, line);
        if (!add(SET_FUNCTION_DATA)) return;
        t->external++;
    }
}

}  // namespace

int write_analysis(const std::vector<AnalysedModule>& modules, AnalysisTotals* totals, std::string* full_file) {
    *totals = AnalysisTotals{};
    int32_t number = next_analysis_number();
    if (number == 0) return ANALYSIS_NO_CONFIG;
    totals->number = number;
    // The run counts as under way (its number negated) until its last
    // record is written: an analysis cut off by a failed write or a kill
    // leaves the configuration naming no complete run, and the
    // documentation job refuses it, where it took the records written so
    // far for the whole project.
    store_analysis_number(-number);

    RunIndex index;
    for (const AnalysedModule& m : modules) {
        for (const FunctionDef& d : m.scan.definitions) index.defined.insert(d.name);
        for (const FunctionCall& c : m.scan.calls) index.callers[c.called]++;
    }
    // The records go in first and each set's keys after them, in key
    // order (a bulk load): so the indexes hold a run such as Linux fs/
    // whole, which added record by record would fill set 5's index with
    // half-full pages long before its end.
    for (int set : kSets) {
        empty_set(set);
        set_open(set);
        set_bulk_begin(set);
    }
    g_outer_hook = get_error_hook();
    g_full = false;
    set_error_hook(catch_full_index);
    for (const AnalysedModule& m : modules) {
        write_calls(m, number, index, true, totals);
        write_module(m, number, index, totals);
        if (g_full) break;
    }
    for (int set : kSets)
        if (set != SET_CALLS && !g_full && set_bulk_end(set, spare_of(set)) != BULK_DONE) g_full = true;
    // The documentation job moves the calls' lines, which costs their
    // index pages (a page is never given back): a run whose calls take
    // more than the share kept for them (or more than the index holds)
    // keeps the calls of its own functions alone, those its boxes list.
    const bool others_full = g_full;
    bool all_fit = !others_full && set_bulk_end(SET_CALLS, spare_of(SET_CALLS)) == BULK_DONE &&
                   set_index_page_count(SET_CALLS) <= kCallsPageBudget;
    if (!others_full && !all_fit) {
        g_full = false;
        g_full_file.clear();
        set_close(SET_CALLS);
        empty_set(SET_CALLS);
        set_open(SET_CALLS);
        set_bulk_begin(SET_CALLS);
        totals->calls = 0;
        totals->calls_left_out = 0;
        for (const AnalysedModule& m : modules) {
            write_calls(m, number, index, false, totals);
            if (g_full) break;
        }
        if (!g_full && set_bulk_end(SET_CALLS, spare_of(SET_CALLS)) != BULK_DONE) g_full = true;
    }
    set_error_hook(g_outer_hook);
    for (int set : kSets) set_close(set);
    // Part of a run would give the documentation job callers that are
    // missing and functions without boxes: none of it stays.
    if (g_full)
        for (int set : kSets) empty_set(set);
    store_analysis_number(number);
    if (!g_full) return ANALYSIS_WRITTEN;
    *full_file = g_full_file;
    return ANALYSIS_INDEX_FULL;
}
