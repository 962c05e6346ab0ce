// The backups that go by an alias.
#include "programs/zav/alias_backups.h"

#include <sys/stat.h>

#include <cstring>

#include "db/db.h"
#include "db/db_bytes.h"
#include "docjobs/analysis_records.h"
#include "platform/ascii_case.h"
#include "platform/dos_drives.h"
#include "platform/host_fs.h"
#include "programs/zav/record_print.h"
#include "shell/backup_names.h"
#include "shell/suite_records.h"

namespace {

enum { EXTENSION_SIZE = 3 };

std::string field(const uint8_t* r, int offset, int width) {
    const char* p = reinterpret_cast<const char*>(r + offset);
    return std::string(p, strnlen(p, static_cast<size_t>(width)));
}

std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Whether the backup's name is made of the source's host name: its base
// (before the backup's extension and a number put before it) is the host
// name, or the host name without its extension, in capitals.
bool named_after(const std::string& host_source, const std::string& host_backup) {
    std::string name = ascii_upper(host_source.substr(host_source.find_last_of('/') + 1));
    std::string backup = ascii_upper(host_backup.substr(host_backup.find_last_of('/') + 1));
    size_t own_dot = name.rfind('.');
    std::string stem = own_dot == std::string::npos ? name : name.substr(0, own_dot);
    size_t dot = backup.rfind('.');
    std::string base = dot == std::string::npos ? backup : backup.substr(0, dot);
    if (base == name || base == stem) return true;
    size_t number = base.rfind('.');
    if (number == std::string::npos || number + 1 >= base.size() ||
        base.find_first_not_of("0123456789", number + 1) != std::string::npos)
        return false;
    base.erase(number);
    return base == name || base == stem;
}

// The backup the job wrote for the planned name `planned`: of the planned
// name and the numbered ones beside it (backup_choose), the one whose
// status changed last, at `since` or after (the copy put it in place),
// else the planned name where it stands.
bool written_backup(const std::string& planned, const struct timespec& since, std::string* host) {
    std::string standing, newest;
    struct timespec newest_at = since;
    for (int k = 0;; ++k) {
        std::string name = k == 0 ? planned : numbered_backup_name(planned, k);
        std::string found;
        struct stat st;
        if (dos_resolve(name.c_str(), true, &found) != 0 || stat(found.c_str(), &st) != 0) break;
        if (k == 0) standing = found;
        const struct timespec& at = st.st_ctim;
        if (at.tv_sec > newest_at.tv_sec || (at.tv_sec == newest_at.tv_sec && at.tv_nsec >= newest_at.tv_nsec)) {
            newest = found;
            newest_at = at;
        }
    }
    *host = newest.empty() ? standing : newest;
    return !host->empty();
}

}  // namespace

std::vector<AliasBackup> zav_alias_backups(const struct timespec& since) {
    std::vector<AliasBackup> out;
    uint8_t* config = set_open(SET_CONFIG);
    if (!config) return out;
    int32_t run = 0;
    std::string extension;
    if (rec_first(SET_CONFIG)) {
        run = static_cast<int32_t>(le32(config + CFG_ANALYSIS_NUMBER));
        extension = field(config, CFG_DOC_BACKUP_EXT, EXTENSION_SIZE);  // as the job takes it
    }
    set_close(SET_CONFIG);
    uint8_t* defs = set_open(SET_DEFINITIONS);
    if (!defs) return out;
    set_select_key(SET_DEFINITIONS, DEF_KEY_WALK);
    std::vector<std::string> sources;
    std::string module;
    for (int ok = rec_first(SET_DEFINITIONS); ok; ok = rec_next(SET_DEFINITIONS)) {
        int32_t number = static_cast<int32_t>(le32(defs + REC_ANALYSIS));
        if (number < run) continue;
        if (number > run) break;
        std::string m = field(defs, DEF_MODULE, ANALYSIS_MODULE_SIZE);
        if (!sources.empty() && m == module) continue;
        module = m;
        sources.push_back(trimmed(field(defs, DEF_DIRECTORY, ANALYSIS_DIRECTORY_SIZE)) + m);
    }
    set_close(SET_DEFINITIONS);
    std::vector<std::string> backups = run_backup_names(sources, extension);
    for (size_t i = 0; i < sources.size(); ++i) {
        std::string host_source, host_backup;
        if (backups[i].empty() || dos_resolve(sources[i].c_str(), true, &host_source) != 0 ||
            !written_backup(backups[i], since, &host_backup) || named_after(host_source, host_backup))
            continue;
        out.push_back({zav_shown_path(host_source), zav_shown_path(host_backup)});
    }
    return out;
}
