// zav repair, and the repair that any command runs when it finds the
// database needing recovery.
#include "programs/zav/repair_command.h"

#include <cstdio>
#include <string>

#include "db/change_mark.h"
#include "db/db.h"
#include "db/file_names.h"
#include "platform/host_fs.h"
#include "programs/zav/command_line.h"
#include "programs/zav/data_dir.h"
#include "programs/zav/db_errors.h"
#include "programs/zav/launch_defaults.h"
#include "programs/zav/places.h"
#include "shell/suite_files.h"

namespace {

const char kConfigData[] = "ZAV00.DAT";

void say(const std::string& line) {
    std::fflush(stdout);
    std::fprintf(stderr, "zav: %s\n", line.c_str());
}

std::string data_file_of(int set_number) {
    char name[DB_FILE_NAME_MAX + 1] = {};
    db_file_name(name, sizeof name, "ZAV", set_number, 0, '@', DB_EXT_DATA);
    return name;
}

std::string records_text(uint32_t n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }

// One line for a set the repair changed, "" for a sound one.
std::string set_line(const SetRepair& r) {
    std::string set = "set " + std::to_string(r.set_number) + " (" + data_file_of(r.set_number) + ")";
    std::string found =
        r.code ? " after " + std::string(db_format_error(r.code, data_file_of(r.set_number).c_str())) : "";
    switch (r.outcome) {
    case REPAIR_MENDED: {
        std::string what;
        if (r.cut_bytes) what += "a torn last record cut off, ";
        if (r.data_mended && !r.cut_bytes) what += "its data file mended, ";
        if (r.index_rebuilt) what += "its index rebuilt, ";
        if (what.empty()) what = "its mark of an unfinished change cleared, ";
        return set + ": " + what + records_text(r.records) + " kept";
    }
    case REPAIR_EMPTIED: return set + " could not be saved" + found + ": it is empty now";
    case REPAIR_FAILED: return set + " could not be repaired" + found;
    default: return "";
    }
}

}  // namespace

std::string zav_repair_reason(const std::string& data_dir, int open_code) {
    if (open_code == DBE_CORRUPT) {
        if (db_dictionary_flag(db_current()) == DB_FLAG_CHANGING)
            return "a command ended without closing the database (it was killed, or the machine stopped)";
        return "the database was found damaged";
    }
    std::string found;
    if (!host_lookup(data_dir, kConfigData, &found))
        return "its configuration file " + std::string(kConfigData) + " is missing";
    return "";
}

int zav_repair_database(const std::string& reason, std::string* message) {
    if (!reason.empty()) say(reason + ": repairing it, keeping every record that can be kept");
    RepairReport report;
    int rc = db_repair(&report);
    for (const SetRepair& r : report.sets) {
        std::string line = set_line(r);
        if (!line.empty()) say(line);
    }
    if (report.journals) say(std::to_string(report.journals) + " unfinished transaction journal(s) undone");
    if (rc != 0) {
        *message = "the database could not be repaired; zav init makes a fresh one (it deletes all results)";
        zav_db_close();
        return 1;
    }
    return 0;
}

void zav_config_record_check() {
    if (!config_record_ensure()) return;
    zav_launch_defaults();  // as zav init leaves them
    say("the configuration record was missing: it has its defaults again");
}

int zav_run_repair(const ZavArgs&) {
    const std::string& dir = zav_places().data_dir;
    std::string message;
    int code = 0;
    if (zav_db_open_as_found(dir, &code, &message)) {
        say(message);
        return ZAV_EXIT_ERROR;
    }
    std::string reason = zav_repair_reason(dir, code);
    if (zav_repair_database(reason, &message)) {
        say(message);
        return ZAV_EXIT_ERROR;
    }
    zav_config_record_check();
    std::printf("zav: the database in %s is sound\n", dir.c_str());
    zav_db_close();
    return ZAV_EXIT_OK;
}
