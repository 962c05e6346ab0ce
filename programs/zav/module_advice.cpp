// Advice on the messages of the modules.
#include "programs/zav/module_advice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "db/db.h"
#include "platform/dos_drives.h"
#include "platform/message_log.h"
#include "programs/zav/db_errors.h"
#include "programs/zav/drive_map.h"
#include "programs/zav/places.h"
#include "programs/zav/record_print.h"
#include "programs/zav/zav_say.h"
#include "search/search_result.h"

namespace {

bool starts_with(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// What keeps a file that exists from being opened, after its name ("is
// a directory: ...", "cannot be read: ..."), or "" when nothing does:
// `host` its host path, `name` as the user is told it. *exists whether
// there is anything at `host`.
std::string unopened_host_file(const std::string& host, const std::string& name, bool* exists) {
    struct stat st;
    *exists = !host.empty() && stat(host.c_str(), &st) == 0;
    if (!*exists) return "";
    if (S_ISDIR(st.st_mode)) return "is a directory: name its files (" + name + "/*.c) or list them in a @LISTFILE";
    if (access(host.c_str(), R_OK) != 0) return std::string("cannot be read: ") + std::strerror(errno);
    return "";
}

// The advice on a file the module could not open: `name` as the message
// shows it (a host path, or a DOS one).
std::string cant_open_advice(const std::string& name) {
    std::string host = name;
    bool resolved = name[0] == '/' || dos_resolve(name.c_str(), true, &host) == 0;
    bool exists = false;
    std::string why = resolved ? unopened_host_file(host, name, &exists) : "";
    if (!why.empty()) return name + " " + why;
    // An included file is looked for along INCLUDE and last in the suite
    // directory, which the message then names.
    std::string suite = dos_from_host(zav_places().suite_dir);
    if (!suite.empty() && starts_with(name, suite)) {
        return name.substr(suite.size()) + " is included but was found neither along INCLUDE nor in the suite "
                                           "directory: set INCLUDE to the directories that hold it";
    }
    return "";
}

}  // namespace

std::string zav_module_advice(const ModuleFact& fact, const std::vector<std::string>& given, int kept) {
    // The searches kept share ZAV03.IDX; any other set holds one run.
    if (fact.code == FACT_DB_ERROR && fact.number == DBE_INDEX_FULL)
        return "the records written before it are kept; " +
               zav_index_full_advice(fact.text.find("ZAV03.IDX") != std::string::npos ? kept : 0);
    if (fact.code == FACT_SEARCH_STOP && fact.number == SEARCH_CANT_OPEN_INPUT && !fact.text.empty()) {
        // The file as the message names it.
        std::vector<std::string> named = {"[" + fact.text + "]"};
        zav_name_arguments_as_given(&named, given);
        return cant_open_advice(named[0].substr(1, named[0].size() - 2));
    }
    return "";
}

std::string zav_not_opened_reason(const ModuleFact& stop, const std::string& host, const std::string& name) {
    bool exists = false;
    std::string why = unopened_host_file(host, name, &exists);
    if (!why.empty()) return "it " + why;
    if (!exists) return "it does not exist";
    if (stop.number == SEARCH_PATH_TOO_LONG) {
        bool directory = !stop.text.empty() && stop.text.back() == '\\';
        if (directory) return "its DOS directory " + stop.text + " is longer than a search record holds";
        return "its DOS path " + stop.text + " is longer than the " + std::to_string(ZAV_DOS_PATH_MAX) +
               " characters a source path may hold";
    }
    return "srcfind could not open it";
}

void zav_tell_module_messages(const char* program, const std::vector<std::string>& messages,
                              const std::vector<ModuleFact>& facts, const std::vector<std::string>& given,
                              int kept) {
    for (size_t i = 0; i < messages.size(); ++i) {
        std::fprintf(stderr, "zav: %s: %s\n", program, messages[i].c_str());
        for (const ModuleFact& f : facts) {
            if (f.message != i) continue;
            std::string advice = zav_module_advice(f, given, kept);
            if (!advice.empty()) zav_say(advice);
        }
    }
}
