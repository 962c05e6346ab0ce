#include "programs/zav/module_stops.h"

#include <cstring>

namespace {

struct Known {
    const char* head;   // the text up to its first %
    int kind;
};

// srcfind's messages about a file (search/search_result.cpp), up to their
// first field.
const Known kKnown[] = {
    {"Can't find input file: [", STOP_NOT_OPENED},
    {"Can't open input file with a path of more than ", STOP_NOT_OPENED},
    {"Can't open input file: [", STOP_NOT_OPENED},
    {"Can't process line with more than ", STOP_LINE_TOO_LONG},
    {"Invalid delimiter (", STOP_BAD_INCLUDE},
    {"Can't read ", STOP_READ_ERROR},
};

bool starts_with(const std::string& s, const char* head) { return s.compare(0, std::strlen(head), head) == 0; }

}  // namespace

ModuleStop zav_module_stop(const std::vector<std::string>& messages) {
    ModuleStop stop;
    if (messages.empty()) return stop;
    stop.message = messages[0];
    stop.kind = STOP_OTHER;
    // A message of the database or the screen file may follow a stop only
    // if something else went wrong too: then the search cannot go on.
    for (const Known& k : kKnown) {
        if (!starts_with(stop.message, k.head)) continue;
        stop.kind = k.kind;
        break;
    }
    const std::string& m = stop.message;
    if (stop.kind == STOP_NOT_OPENED) {
        size_t open = m.find('[');
        if (open != std::string::npos && m.back() == ']') stop.path = m.substr(open + 1, m.size() - open - 2);
    } else if (stop.kind == STOP_READ_ERROR) {
        stop.path = m.substr(std::strlen("Can't read "));
    }
    // The line too long comes with its text as a second line; anything
    // after that is another message.
    size_t expected = stop.kind == STOP_LINE_TOO_LONG ? 2 : 1;
    if (stop.kind != STOP_OTHER && messages.size() > expected) stop.kind = STOP_OTHER;
    return stop;
}
