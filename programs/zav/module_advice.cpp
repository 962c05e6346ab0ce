// Advice on the messages of the modules.
#include "programs/zav/module_advice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "db/db.h"
#include "platform/dos_drives.h"
#include "programs/zav/db_errors.h"
#include "programs/zav/places.h"
#include "programs/zav/record_print.h"

namespace {

const char kCantOpen[] = "Can't open input file: [";

bool starts_with(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The advice on a file the module could not open: `name` as the message
// shows it (a host path, or a DOS one).
std::string cant_open_advice(const std::string& name) {
    std::string host = name;
    struct stat st;
    bool found = (name[0] == '/' || dos_resolve(name.c_str(), true, &host) == 0) && stat(host.c_str(), &st) == 0;
    if (found && S_ISDIR(st.st_mode))
        return name + " is a directory: name its files (" + name + "/*.c) or list them in a @LISTFILE";
    if (found && access(host.c_str(), R_OK) != 0) return name + " cannot be read: " + std::strerror(errno);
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

std::string zav_module_advice(const std::string& message, int kept) {
    std::string full = db_format_error(DBE_INDEX_FULL, "");
    // The searches kept share ZAV03.IDX; any other set holds one run.
    if (starts_with(message, full))
        return "the records written before it are kept; " +
               zav_index_full_advice(message.find("ZAV03.IDX") != std::string::npos ? kept : 0);
    if (starts_with(message, kCantOpen) && message.back() == ']')
        return cant_open_advice(message.substr(sizeof kCantOpen - 1, message.size() - sizeof kCantOpen));
    return "";
}
