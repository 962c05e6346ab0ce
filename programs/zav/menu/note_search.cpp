// Noting each search that a find or text command made.
#include "programs/zav/menu/note_search.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "db/db.h"
#include "db/db_bytes.h"
#include "platform/ascii_case.h"
#include "programs/zav/db_errors.h"
#include "programs/zav/menu/search_notes.h"
#include "screen/date.h"
#include "shell/suite_records.h"

void zav_note_search(const ZavArgs& args) {
    const char* word = args.command ? args.command->word : "";
    if (std::strcmp(word, "find") != 0 && std::strcmp(word, "text") != 0) return;
    // A database error here is no reason to fail the search that ran.
    zav_db_errors_catch(true);
    int32_t tag = 0, oldest = 0;
    if (uint8_t* config = set_open(SET_CONFIG)) {
        if (rec_first(SET_CONFIG)) tag = static_cast<int32_t>(le32(config + CFG_RESULT_TAG));
        set_close(SET_CONFIG);
    }
    bool kept = false;
    if (uint8_t* hits = set_open(SET_HITS)) {
        set_select_key(SET_HITS, 0);
        if (rec_first(SET_HITS)) oldest = static_cast<int32_t>(le32(hits + kHitLayout.result_tag));
        rec_clear(SET_HITS);
        put_le32(hits + kHitLayout.result_tag, static_cast<uint32_t>(tag));
        put_le32(hits + kHitLayout.output_line, static_cast<uint32_t>(INT32_MIN));
        rec_set_position(SET_HITS, 0);
        kept = rec_find(SET_HITS) && static_cast<int32_t>(le32(hits + kHitLayout.result_tag)) == tag;
        set_close(SET_HITS);
    }
    if (kept) {
        DateParts d = day_to_date(today());
        TimeParts t = time_parts();
        char when[32];
        std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d", d.year, d.month, d.day, t.hours, t.minutes);
        SearchNote note;
        note.when = when;
        note.command = word;
        if (!args.options.empty()) {
            note.command += " -";
            note.command += ascii_lower(args.options);
        }
        // What it looked for, as far as the note holds it: a search that
        // stopped has no summary to say it.
        if (!args.operands.empty()) note.command += " " + args.operands[0];
        search_note_write(tag, note, oldest);
    }
    zav_db_errors_catch(false);
}
