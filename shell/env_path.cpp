// Finding a file along a path variable, and the wildcard test.
#include "shell/env_path.h"

#include <cstring>
#include <string>

#include "platform/ascii_case.h"
#include "platform/dos_env.h"
#include "platform/dos_find.h"
#include "platform/dos_path.h"

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Copies the candidate into `result` and looks for it. A candidate that
// does not fit is neither copied nor tried.
bool try_candidate(const std::string& candidate, char* result, size_t size) {
    if (candidate.size() + 1 > size) return false;
    memcpy(result, candidate.c_str(), candidate.size() + 1);
    DosFindData dta{};
    return find_first(result, 0, &dta) == 1;
}

}  // namespace

int search_env_path(char* result, size_t size, const char* name, const char* variable) {
    if (size == 0) return 0;
    result[0] = 0;
    if (name[0] == 0) return 0;
    if (try_candidate(name, result, size)) return 1;

    std::string list = dos_getenv(variable);
    size_t start = 0;
    while (start <= list.size()) {
        size_t stop = list.find(';', start);
        if (stop == std::string::npos) stop = list.size();
        std::string entry = list.substr(start, stop - start);
        start = stop + 1;
        // An empty entry gets its '\' too: the root of the current drive.
        entry = ascii_upper(entry);
        if (entry.size() > ENV_ENTRY_MAX) entry.resize(ENV_ENTRY_MAX);
        if (entry.empty() || !is_separator(entry.back())) entry += '\\';
        if (try_candidate(entry + name, result, size)) return 1;
    }

    char dir[PATH_TEXT_SIZE] = {};
    program_directory(dir, sizeof dir);
    if (dir[0] && try_candidate(std::string(dir) + name, result, size)) return 1;
    return 0;
}

int has_wildcard_or_dir(const char* text) {
    for (; *text; ++text)
        if (*text == '*' || *text == '?' || is_separator(*text)) return 1;
    return 0;
}
