// Reading the kept searches of set 3.
#include "programs/zav/menu/kept_searches.h"

#include <cstdio>
#include <cstring>

#include "db/db.h"
#include "db/db_bytes.h"
#include "programs/zav/menu/search_notes.h"
#include "screen/date.h"
#include "shell/suite_records.h"

namespace {

// A search's summary is its identifier totals (ten at most), the totals
// line, the interruption notice and the blank lines between them: more
// records than that from its end are hits or headers.
enum { SUMMARY_RECORDS_MAX = 24 };

int32_t tag_of(const uint8_t* r) { return static_cast<int32_t>(le32(r + kHitLayout.result_tag)); }

std::string text_of(const uint8_t* r) {
    const char* p = reinterpret_cast<const char*>(r + kHitLayout.text);
    return std::string(p, strnlen(p, OUTPUT_TEXT_SIZE));
}

// Positions set 3 on the first record of `tag`, or the first after it.
int find_tag(uint8_t* r, int32_t tag) {
    rec_clear(SET_HITS);
    put_le32(r + kHitLayout.result_tag, static_cast<uint32_t>(tag));
    put_le32(r + kHitLayout.output_line, static_cast<uint32_t>(INT32_MIN));
    rec_set_position(SET_HITS, 0);
    return rec_find(SET_HITS);
}

// With the last record of a search in the buffer: its summary, read
// backwards. Leaves the position anywhere within the search.
void read_summary(uint8_t* r, KeptSearch* s) {
    s->last_line = static_cast<int32_t>(le32(r + kHitLayout.output_line));
    std::vector<SearchTotal> backwards;
    for (int n = 0; n < SUMMARY_RECORDS_MAX; ++n) {
        if (n > 0 && (!rec_prev(SET_HITS) || tag_of(r) != s->tag)) break;
        if (le32(r + kHitLayout.line_number) != 0) break;
        std::string text = text_of(r);
        SearchTotal t;
        if (summary_total(text, &t)) {
            backwards.push_back(t);
        } else if (summary_totals_line(text, &s->files, &s->lines)) {
            s->summed = true;
        } else if (summary_interrupted(text)) {
            s->interrupted = true;
        }
        if (s->summed && s->interrupted) break;
    }
    s->totals.assign(backwards.rbegin(), backwards.rend());
}

// The date and time of the newest search in the configuration record.
std::string config_when() {
    uint8_t* c = set_open(SET_CONFIG);
    std::string when;
    if (c && rec_first(SET_CONFIG)) {
        int day = le16(c + CFG_SEARCH_DATE);
        unsigned time = le16(c + CFG_SEARCH_TIME);
        if (day) {
            DateParts d = day_to_date(day);
            char text[32];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02u:%02u", d.year, d.month, d.day, time >> 11,
                          (time >> 5) & 63);
            when = text;
        }
    }
    if (c) set_close(SET_CONFIG);
    return when;
}

}  // namespace

std::vector<KeptSearch> kept_searches_read() {
    std::vector<KeptSearch> out;
    uint8_t* r = set_open(SET_HITS);
    if (!r) return out;
    set_select_key(SET_HITS, 0);
    for (int found = rec_last(SET_HITS); found;) {
        KeptSearch s;
        s.tag = tag_of(r);
        read_summary(r, &s);
        out.push_back(s);
        // The search before: the record before this one's first. Each step
        // must reach an older tag, or the walk would not end.
        if (!find_tag(r, s.tag) || !rec_prev(SET_HITS) || tag_of(r) >= s.tag) break;
    }
    set_close(SET_HITS);
    for (KeptSearch& s : out) {
        SearchNote note = search_note_read(s.tag);
        s.when = note.when;
        s.command = note.command;
    }
    if (!out.empty() && out[0].when.empty()) out[0].when = config_when();
    return out;
}

const char* kept_search_kind(const KeptSearch& s) {
    if (s.command.rfind("find", 0) == 0) return "identifier";
    if (s.command.rfind("text", 0) == 0) return "text";
    return "";
}

std::string kept_search_texts(const KeptSearch& s) {
    std::string out;
    for (const SearchTotal& t : s.totals) out += (out.empty() ? "[" : " [") + t.text + "]";
    if (s.summed) return out;
    // The note: "find -c LIST" or "text LIST".
    std::string list;
    size_t blank = s.command.find(' ');
    if (blank != std::string::npos) {
        list = s.command.substr(blank + 1);
        if (list.size() > 1 && list[0] == '-') list = list.find(' ') == std::string::npos ? "" : list.substr(list.find(' ') + 1);
    }
    return "(stopped) " + (out.empty() ? list : out);
}

long kept_search_occurrences(const KeptSearch& s) {
    long n = 0;
    for (const SearchTotal& t : s.totals) n += t.occurrences;
    return n;
}
