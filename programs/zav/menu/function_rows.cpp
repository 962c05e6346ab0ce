// Rows over sets 4, 5 and 6.
#include "programs/zav/menu/function_rows.h"

#include <cstring>

#include "db/db.h"
#include "db/db_bytes.h"
#include "docjobs/analysis_records.h"
#include "shell/suite_records.h"

namespace {

// Keys of the dictionary (data/zav.dict) the lists walk.
enum {
    FUNC_KEY_NAME = 1,     // set 4: analysis, function
    CALL_KEY_CALLER = 0,   // set 5: analysis, caller, line
    EXT_KEY_NAME = 0,      // set 6: analysis, function
};

// A name that fills its field has no NUL after it, so the length is bounded by the width.
std::string text(const uint8_t* r, int offset, int width) {
    const char* p = reinterpret_cast<const char*>(r + offset);
    return std::string(p, strnlen(p, static_cast<size_t>(width)));
}

// The field is zeroed first, so no byte of a longer name stays behind to spoil a search key. A
// name too long is cut at the width and then has no NUL.
void put_text(uint8_t* r, int offset, int width, const std::string& s) {
    std::memset(r + offset, 0, static_cast<size_t>(width));
    std::memcpy(r + offset, s.data(), s.size() < size_t(width) ? s.size() : size_t(width));
}

// Signed on purpose: the number of an analysis still being written is negative, and
// function_data_open depends on seeing it so.
int32_t number(const uint8_t* r, int offset) { return static_cast<int32_t>(le32(r + offset)); }

// Where a list lives: its set, its key, and the field that names its function.
struct ListPlace {
    int set;
    int key;
    int name_field;
};

// The two lists of set 4 share one walk, and `belongs` tells them apart. For the call lists the
// name field holds the function whose calls are wanted, not the one a row shows.
ListPlace place_of(FunctionList list) {
    switch (list) {
    case FUNCTIONS_ALL:
    case FUNCTIONS_NOT_CALLED: return {SET_FUNCTIONS, FUNC_KEY_NAME, FUNC_NAME};
    case FUNCTIONS_ELSEWHERE: return {SET_FUNCTION_DATA, EXT_KEY_NAME, EXT_FUNCTION};
    case FUNCTIONS_CALLERS: return {SET_CALLS, CALL_KEY_CALLED, CALL_CALLED};
    case FUNCTIONS_CALLEES: return {SET_CALLS, CALL_KEY_CALLER, CALL_CALLER};
    }
    return {SET_FUNCTIONS, FUNC_KEY_NAME, FUNC_NAME};
}

FunctionRows* rows_of(void* c) { return static_cast<FunctionRows*>(c); }

// Whether the record in the buffer belongs to the list.
bool belongs(const FunctionRows& r, const uint8_t* rec) {
    // Needed above all for FUNCTIONS_CALLERS, whose search does not include the analysis: calls of
    // the same name from another analysis turn up in that walk and are passed over here.
    if (number(rec, REC_ANALYSIS) != r.data->analysis) return false;
    switch (r.list) {
    case FUNCTIONS_ALL: return le16(rec + FUNC_KIND) == FUNC_KIND_DEFINED;
    case FUNCTIONS_NOT_CALLED: return le16(rec + FUNC_KIND) == FUNC_KIND_DEFINED && le16(rec + FUNC_CALLERS) == 0;
    case FUNCTIONS_ELSEWHERE: return true;
    case FUNCTIONS_CALLERS: return text(rec, CALL_CALLED, ANALYSIS_NAME_SIZE) == r.name;
    case FUNCTIONS_CALLEES: return text(rec, CALL_CALLER, ANALYSIS_NAME_SIZE) == r.name;
    }
    return false;
}

// Whether the walk in key order has left the records the list may hold
// (a list that filters goes on past records that are not its own).
bool beyond(const FunctionRows& r, const uint8_t* rec, int direction) {
    int32_t a = number(rec, REC_ANALYSIS);
    switch (r.list) {
    // Only another called name ends this walk. Stopping at a record of another analysis could miss
    // calls of the current one further on.
    case FUNCTIONS_CALLERS: return text(rec, CALL_CALLED, ANALYSIS_NAME_SIZE) != r.name;
    case FUNCTIONS_CALLEES:
        return a != r.data->analysis || text(rec, CALL_CALLER, ANALYSIS_NAME_SIZE) != r.name;
    // Tested by direction: for analysis 7, a walk forward ends at 8 and a walk back ends at 6.
    default: return direction > 0 ? a > r.data->analysis : a < r.data->analysis;
    }
}

// Positions on the list's first record at or after the name (all of the
// list for an empty name): the buffer holds a record when it returns true.
bool seek(FunctionRows* r, const std::string& name) {
    ListPlace p = place_of(r->list);
    // One buffer serves twice: it holds the key to look for, and then the record found. The key
    // fields must be filled after rec_clear and before rec_find.
    uint8_t* rec = set_buffer(p.set);
    set_select_key(p.set, p.key);
    rec_clear(p.set);
    if (r->list != FUNCTIONS_CALLERS) put_le32(rec + REC_ANALYSIS, static_cast<uint32_t>(r->data->analysis));
    // For the two call lists the `name` argument plays no part; the function in r->name is looked
    // for.
    if (r->list == FUNCTIONS_CALLERS || r->list == FUNCTIONS_CALLEES) put_text(rec, p.name_field, ANALYSIS_NAME_SIZE, r->name);
    else put_text(rec, p.name_field, ANALYSIS_NAME_SIZE, name);
    // The lowest line number there is puts the search ahead of the function's first call, whatever
    // its line.
    if (r->list == FUNCTIONS_CALLEES) put_le32(rec + CALL_LINE, static_cast<uint32_t>(INT32_MIN));
    rec_set_position(p.set, 0);
    return rec_find(p.set) != 0;
}

// From the record in the buffer, the first of the list in `direction`
// (the record itself when it belongs): its row, or 0.
uint32_t settle(FunctionRows* r, int direction, bool found) {
    ListPlace p = place_of(r->list);
    uint8_t* rec = set_buffer(p.set);
    // With FUNCTIONS_NOT_CALLED, a walk that lands on a function with two callers and then meets
    // one with none returns the second. It ends with 0 when the set runs out or `beyond` says so.
    while (found) {
        if (beyond(*r, rec, direction)) return 0;
        if (belongs(*r, rec)) return rec_position(p.set);
        found = (direction > 0 ? rec_next(p.set) : rec_prev(p.set)) != 0;
    }
    return 0;
}

uint32_t first_row(void* c) {
    FunctionRows* r = rows_of(c);
    if (!r->data->analysis) return 0;
    return settle(r, +1, seek(r, ""));
}

uint32_t last_row(void* c) {
    FunctionRows* r = rows_of(c);
    if (!r->data->analysis) return 0;
    ListPlace p = place_of(r->list);
    uint8_t* rec = set_buffer(p.set);
    // The first record past the list, then back.
    set_select_key(p.set, p.key);
    rec_clear(p.set);
    bool found = false;
    if (r->list == FUNCTIONS_CALLERS) {
        std::string after = r->name;
        // The byte 1 sorts after the zero fill of the name itself and before any printable
        // character: for "run" the key falls behind every "run" and ahead of "run2".
        after.push_back('\x01');
        put_text(rec, p.name_field, ANALYSIS_NAME_SIZE, after);
        rec_set_position(p.set, 0);
        found = rec_find(p.set) != 0;
    } else if (r->list == FUNCTIONS_CALLEES) {
        put_le32(rec + REC_ANALYSIS, static_cast<uint32_t>(r->data->analysis));
        put_text(rec, p.name_field, ANALYSIS_NAME_SIZE, r->name);
        // The highest line number is the counterpart of INT32_MIN in seek, and lands behind the
        // function's calls.
        put_le32(rec + CALL_LINE, static_cast<uint32_t>(INT32_MAX));
        rec_set_position(p.set, 0);
        found = rec_find(p.set) != 0;
        // A call at the line INT32_MAX itself is the list's last.
        if (found && belongs(*r, rec)) return settle(r, -1, true);
    } else if (r->data->analysis != INT32_MAX) {
        // For analysis 7 the search starts at 8 with no name. INT32_MAX is left out because adding
        // 1 would overflow; `found` then stays false and the walk starts from the last record of
        // the set.
        put_le32(rec + REC_ANALYSIS, static_cast<uint32_t>(r->data->analysis + 1));
        rec_set_position(p.set, 0);
        found = rec_find(p.set) != 0;
    }
    // When nothing lies past the list, it can only end with the last record under this key;
    // otherwise the record before the one found is the candidate.
    bool read = found ? rec_prev(p.set) != 0 : rec_last(p.set) != 0;
    return settle(r, -1, read);
}

uint32_t step_row(void* c, uint32_t row, int direction) {
    FunctionRows* r = rows_of(c);
    ListPlace p = place_of(r->list);
    set_select_key(p.set, p.key);
    // Going to the row first makes the step independent of whatever was read from the set in
    // between; the callers' and callees' panes share set 5 under different keys. The key is
    // selected beforehand because the step follows it.
    if (rec_goto(p.set, row) != 1) return 0;
    bool read = (direction > 0 ? rec_next(p.set) : rec_prev(p.set)) != 0;
    return settle(r, direction, read);
}

}  // namespace

bool function_data_open(FunctionData* d) {
    // Reset before anything can fail, so that function_data_close does nothing after a failed
    // open.
    d->analysis = 0;
    d->open = false;
    uint8_t* config = set_open(SET_CONFIG);
    if (config && rec_first(SET_CONFIG)) {
        int32_t n = number(config, CFG_ANALYSIS_NUMBER);
        // A stored 12 gives 12; a stored -12 gives 0, and every list is then empty.
        d->analysis = n > 0 ? n : 0;
    }
    if (config) set_close(SET_CONFIG);
    if (!set_open(SET_FUNCTIONS)) return false;
    if (!set_open(SET_CALLS)) {
        set_close(SET_FUNCTIONS);
        return false;
    }
    if (!set_open(SET_FUNCTION_DATA)) {
        set_close(SET_CALLS);
        set_close(SET_FUNCTIONS);
        return false;
    }
    d->open = true;
    return true;
}

void function_data_close(FunctionData* d) {
    if (!d->open) return;
    set_close(SET_FUNCTION_DATA);
    set_close(SET_CALLS);
    set_close(SET_FUNCTIONS);
    d->open = false;
}

uint32_t function_count(const FunctionData& d) { return d.analysis ? set_record_count(SET_FUNCTIONS) : 0; }

// The source holds the pointer, not a copy: `rows` must outlive it and stay at its address.
RowSource function_rows(FunctionRows* rows) {
    RowSource s;
    s.context = rows;
    s.first = first_row;
    s.last = last_row;
    s.step = step_row;
    return s;
}

// The row must come from the same list, as membership is not tested here. On failure *out is left
// as it was.
bool function_row_read(FunctionRows* r, uint32_t row, FunctionRow* out) {
    ListPlace p = place_of(r->list);
    set_select_key(p.set, p.key);
    if (!row || rec_goto(p.set, row) != 1) return false;
    const uint8_t* rec = set_buffer(p.set);
    FunctionRow f;
    switch (r->list) {
    case FUNCTIONS_ALL:
    case FUNCTIONS_NOT_CALLED:
        f.name = text(rec, FUNC_NAME, ANALYSIS_NAME_SIZE);
        f.module = text(rec, FUNC_MODULE, ANALYSIS_MODULE_SIZE);
        f.directory = text(rec, FUNC_DIRECTORY, ANALYSIS_DIRECTORY_SIZE);
        f.line = number(rec, FUNC_LINE);
        // Only these two lists fill the counts; for the others they stay 0.
        f.calls = le16(rec + FUNC_CALLS);
        f.callers = le16(rec + FUNC_CALLERS);
        break;
    case FUNCTIONS_ELSEWHERE:
        f.name = text(rec, EXT_FUNCTION, ANALYSIS_NAME_SIZE);
        f.module = text(rec, EXT_MODULE, ANALYSIS_MODULE_SIZE);
        f.directory = text(rec, EXT_DIRECTORY, ANALYSIS_DIRECTORY_SIZE);
        f.line = number(rec, EXT_LINE);
        break;
    case FUNCTIONS_CALLERS:
    case FUNCTIONS_CALLEES:
        // A row shows the other end of the call: the caller when the callers are listed, the
        // called function when the callees are.
        f.name = text(rec, r->list == FUNCTIONS_CALLERS ? CALL_CALLER : CALL_CALLED, ANALYSIS_NAME_SIZE);
        f.module = text(rec, CALL_MODULE, ANALYSIS_MODULE_SIZE);
        f.directory = text(rec, CALL_DIRECTORY, ANALYSIS_DIRECTORY_SIZE);
        f.line = number(rec, CALL_LINE);
        break;
    }
    *out = f;
    return true;
}

uint32_t function_row_of(FunctionRows* r, const std::string& name) {
    if (!r->data->analysis) return 0;
    return settle(r, +1, seek(r, name));
}

bool function_find(FunctionData* d, const std::string& name, FunctionRow* out) {
    FunctionRows all;
    all.data = d;
    all.list = FUNCTIONS_ALL;
    uint32_t row = function_row_of(&all, name);
    // The search stops at the first name not before the one wanted, hence the last comparison:
    // looking for "lex" where only "lexer" exists reads "lexer" and returns false, with *out
    // already overwritten.
    return row && function_row_read(&all, row, out) && out->name == name;
}

std::string function_dos_path(const FunctionRow& row) {
    std::string dir = row.directory;
    size_t first = dir.find_first_not_of(' ');
    // Blanks are cut from both ends, and a directory of blanks alone becomes empty, so the module
    // is then the whole path.
    dir = first == std::string::npos ? "" : dir.substr(first, dir.find_last_not_of(' ') - first + 1);
    return dir + row.module;
}
