// zav repair, and the repair that any command runs when it finds the
// database needing recovery.
#include "programs/zav/repair_command.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "db/change_mark.h"
#include "db/db.h"
#include "db/file_names.h"
#include "platform/ascii_case.h"
#include "platform/host_fs.h"
#include "platform/host_read.h"
#include "programs/zav/command_line.h"
#include "programs/zav/data_dir.h"
#include "programs/zav/db_errors.h"
#include "programs/zav/launch_defaults.h"
#include "programs/zav/places.h"
#include "programs/zav/zav_say.h"
#include "shell/suite_files.h"

namespace {

const char kConfigData[] = "ZAV00.DAT";
const char kDictionary[] = "ZAV.DB";

enum { DICTIONARY_FLAG = 10 };  // the flag word, the one part that changes

enum { DICTIONARY_READ_MAX = 1 << 20 };  // far above any dictionary

// The bytes of a dictionary file; empty when it is no regular file, cannot
// be read, or is far larger than a dictionary can be (so never a wait on a
// pipe, nor a read without end of a device).
std::vector<char> file_bytes(const std::string& path) {
    std::string bytes;
    if (host_read_file(path, DICTIONARY_READ_MAX, &bytes)) return {};
    return std::vector<char>(bytes.begin(), bytes.end());
}

// What the repair told on standard error so far: `zav repair` calls the
// database sound only when it had nothing to tell.
int g_told = 0;

// Whether two dictionaries are the same but for the flag word.
bool same_dictionary(std::vector<char> a, std::vector<char> b) {
    // Both must be of one size and reach past the flag word, at least 12 bytes, or the loop below
    // would write outside the vectors. They are passed by value, so zeroing the word touches only
    // copies.
    if (a.size() != b.size() || a.size() < DICTIONARY_FLAG + 2) return false;
    for (int i = DICTIONARY_FLAG; i < DICTIONARY_FLAG + 2; ++i) a[i] = b[i] = 0;
    return a == b;
}

// Sets the flag word of the dictionary at `path` to "corrupt". False when
// it cannot be written.
bool mark_for_repair(const std::string& path) {
    // Opened for reading and writing together: the rest of the dictionary stays, where writing
    // alone would truncate it, and a missing file is not created.
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    const char corrupt[2] = {1, 0};
    f.seekp(DICTIONARY_FLAG);
    f.write(corrupt, 2);
    // Flushed before the state is tested, so that a write error still held back by the buffer
    // counts as a failure.
    f.flush();
    return static_cast<bool>(f);
}

void say(const std::string& line) {
    ++g_told;
    std::fflush(stdout);
    zav_say(line);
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
        std::string doubtful = r.doubtful ? " (" + std::to_string(r.doubtful) +
                                                " of them from slots whose status word was damaged: their "
                                                "contents may be wrong too)"
                                          : "";
        std::string unmatched = r.unmatched ? "; " + records_text(r.unmatched) +
                                                  " did not match the index (a key field damaged in one of "
                                                  "the two files): kept as the data file holds them"
                                            : "";
        std::string dropped = r.dropped ? "; " + records_text(r.dropped) +
                                              " damaged beyond use (fields the set cannot hold) are lost"
                                        : "";
        return set + ": " + what + records_text(r.records) + " kept" + doubtful + unmatched + dropped;
    }
    case REPAIR_EMPTIED: return set + " could not be saved" + found + ": it is empty now";
    case REPAIR_FAILED: return set + " could not be repaired" + found;
    default: return "";
    }
}

}  // namespace

// The entries of the data directory whose names, in upper case, `wanted`
// accepts.
std::vector<std::filesystem::path> entries_where(const std::string& data_dir, bool (*wanted)(const std::string&)) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir, ec)) {
        std::string n = ascii_upper(entry.path().filename().string());
        if (wanted(n)) out.push_back(entry.path());
    }
    return out;
}

bool zav_holds_sets(const std::string& data_dir) {
    return !entries_where(data_dir, [](const std::string& n) {
                // The length is tested first, because compare throws when its start lies past the
                // end of the name. ZAV03.DAT fits: three letters, two characters for the set and
                // four for the extension.
                return n.size() == 9 && n.compare(0, 3, "ZAV") == 0 &&
                       (n.compare(5, 4, ".DAT") == 0 || n.compare(5, 4, ".IDX") == 0) && n.compare(3, 2, "99") != 0;
            }).empty();
}

void zav_journals_remove(const std::string& data_dir) {
    // The list is complete before the first removal, so the directory does not change while it is
    // being read.
    for (const auto& p : entries_where(data_dir, [](const std::string& n) {
             return n.size() == 10 && n.compare(0, 5, "ZAV99") == 0 && n.compare(6, 4, ".DAT") == 0;
         })) {
        // A journal that cannot be removed is passed over without a word, and the others are still
        // tried.
        std::error_code ec;
        std::filesystem::remove(p, ec);
    }
}

int zav_dictionary_restore(const std::string& data_dir, std::string* message) {
    std::string suite, ours;
    if (!host_lookup(zav_suite_dir(), kDictionary, &suite)) return 0;
    bool found = host_lookup(data_dir, kDictionary, &ours);
    if (found && same_dictionary(file_bytes(host_join(zav_suite_dir(), suite)), file_bytes(host_join(data_dir, ours))))
        return 0;
    say(std::string("the dictionary ") + kDictionary + (found ? " is damaged" : " is missing") +
        ": the suite's copy takes its place, and every set is checked");
    if (zav_replace_dictionary(data_dir, message)) return 1;
    // Marked after the copy, which brings the suite's own flag word with it; a mark set earlier
    // would be overwritten.
    if (!mark_for_repair(host_join(data_dir, kDictionary))) {
        *message = "cannot write " + host_join(data_dir, kDictionary);
        return 1;
    }
    return 0;
}

std::string zav_repair_reason(const std::string& data_dir, int open_code) {
    if (open_code == DBE_CORRUPT) {
        // Both cases come with the same open code; only the dictionary's flag tells an unfinished
        // change from damage found.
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
    if (report.journal_code)
        say("a transaction journal left in the data directory could not be undone (" +
            std::string(db_format_error(report.journal_code, report.journal_file.c_str())) +
            "): it is removed, and its transaction stays as far as it was applied");
    else if (report.journals)
        say(std::to_string(report.journals) + " unfinished transaction journal(s) undone");
    if (rc != 0) {
        // On a full disk the repair needs room, not zav init: the note on
        // the full disk that ends the command says so.
        // A read-only file needs its permissions back, not zav init either.
        bool full = !zav_full_disk_note(zav_places().data_dir).empty();
        std::string unwritable = zav_data_write_problem(zav_places().data_dir);
        *message = full                 ? "the database could not be repaired"
                   : !unwritable.empty() ? "the database could not be repaired: " + unwritable
                                        : "the database could not be repaired; zav init makes a fresh one (it deletes "
                                          "all results)";
        zav_db_close();
        return 1;
    }
    return 0;
}

void zav_config_record_check() {
    // The launch defaults are set only when the record had to be added; an existing record keeps
    // the user's viewer and editor.
    if (!config_record_ensure()) return;
    zav_launch_defaults();  // as zav init leaves them
    say("the configuration record was missing: it has its defaults again");
}

int zav_run_repair(const ZavArgs&) {
    const std::string& dir = zav_places().data_dir;
    std::string message;
    int code = 0;
    int told = g_told;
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
    if (g_told == told)
        std::printf("zav: the database in %s is sound\n", dir.c_str());
    else
        std::printf("zav: the database in %s is repaired\n", dir.c_str());
    zav_db_close();
    return ZAV_EXIT_OK;
}
