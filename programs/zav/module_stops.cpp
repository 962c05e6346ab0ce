#include "programs/zav/module_stops.h"

#include "platform/message_log.h"
#include "search/search_result.h"

namespace {

// The kind of stop of a search result code (search_result.h).
int stop_kind(long code) {
    switch (code) {
    case SEARCH_CANT_FIND_INPUT:
    case SEARCH_CANT_OPEN_INPUT:
    case SEARCH_PATH_TOO_LONG: return STOP_NOT_OPENED;
    case SEARCH_LINE_TOO_LONG: return STOP_LINE_TOO_LONG;
    case SEARCH_INVALID_DELIMITER: return STOP_BAD_INCLUDE;
    case SEARCH_READ_ERROR: return STOP_READ_ERROR;
    default: return STOP_OTHER;
    }
}

}  // namespace

ModuleStop zav_module_stop(const std::vector<std::string>& messages, const std::vector<ModuleFact>& facts) {
    ModuleStop stop;
    if (messages.empty()) return stop;
    stop.message = messages[0];
    stop.kind = STOP_OTHER;
    const ModuleFact* said = nullptr;
    int stops = 0;
    for (const ModuleFact& f : facts) {
        if (f.code == FACT_SEARCH_STOP) {
            said = &f;
            ++stops;
        } else if (f.code == FACT_SEARCH_FILE) {
            stop.file = f.text;
        } else if (f.code == FACT_FATAL || f.code == FACT_DB_ERROR) {
            // A database or screen error after a stop: the search cannot go on.
            return stop;
        }
    }
    if (stops != 1 || said->message != 0) return stop;
    stop.kind = stop_kind(said->number);
    if (stop.kind == STOP_NOT_OPENED || stop.kind == STOP_READ_ERROR) stop.path = said->text;
    // The line too long comes with its text as a second line; anything
    // after that is another message.
    size_t expected = stop.kind == STOP_LINE_TOO_LONG ? 2 : 1;
    if (stop.kind != STOP_OTHER && messages.size() > expected) stop.kind = STOP_OTHER;
    return stop;
}
