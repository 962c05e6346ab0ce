// The data directory and the suite directory.
#include "programs/zav/data_dir.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "db/db.h"
#include "docjobs/analysis_check.h"
#include "platform/dos_drives.h"
#include "platform/host_fs.h"
#include "programs/zav/db_access.h"
#include "programs/zav/db_errors.h"
#include "programs/zav/launch_defaults.h"
#include "programs/zav/places.h"
#include "programs/zav/repair_command.h"
#include "programs/zav/result_keep.h"
#include "programs/zav/zav_say.h"
#include "shell/suite_files.h"

namespace fs = std::filesystem;

const char kDocumentMarker[] = "zav-document.run";

namespace {

enum {
    DB_DIRECTORY_MAX = 66,         // the database layer keeps 66 characters
    FULL_DISK_BYTES = 1 << 20,     // less room than this counts as a full disk
};

const char kDictionary[] = "ZAV.DB";

// The entry of `dir` that the DOS layer finds for `name` (an exact name
// first, else a case-insensitive match), or "" when there is none.
std::string find_entry(const std::string& dir, const char* name) {
    std::string found;
    if (!host_lookup(dir, name, &found)) return "";
    return host_join(dir, found);
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Creates and removes a small file in `dir`: whether a file can be made
// and written there (*why says why not).
bool probe_write(const std::string& dir, std::string* why) {
    std::string probe = dir + "/zav-init.probe";
    unlink(probe.c_str());   // one left by an init that was killed
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    char block[4096] = {};
    bool ok = write(fd, block, sizeof block) == static_cast<ssize_t>(sizeof block) && fsync(fd) == 0;
    if (!ok) *why = std::strerror(errno);
    close(fd);
    unlink(probe.c_str());
    return ok;
}

// Opens the database of the DOS directory with zav's error hook, with a
// user number of its own (programs/zav/db_access.h). Returns db_open's
// code, or -1 with *message when a wait for another program ended.
int open_db(const std::string& dos_dir, const std::string& data_dir, std::string* message) {
    suite_record_checks_install();
    analysis_record_checks_install();
    int rc = zav_db_open_with_user(dos_dir + "\\ZAV", data_dir, ZAV_LOCK_WAIT_S, message);
    if (rc == 0 || rc == DBE_CORRUPT) zav_db_errors_install();
    return rc;
}

}  // namespace

// Every name of the data directory that stands for the dictionary in some
// case goes: the fresh copy must be the one that every lookup finds.
int zav_replace_dictionary(const std::string& data_dir, std::string* message) {
    std::string source = find_entry(zav_suite_dir(), kDictionary);
    if (source.empty()) {
        *message = "the suite's " + std::string(kDictionary) + " is missing from " + zav_suite_dir();
        return 1;
    }
    std::vector<std::string> names;
    host_entries_named(data_dir, kDictionary, &names);
    std::error_code ec;
    for (const std::string& n : names) fs::remove(host_join(data_dir, n), ec);
    host_listing_forget(data_dir);
    std::string target = host_join(data_dir, kDictionary);
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        *message = "cannot copy " + source + " to " + data_dir + ": " + ec.message();
        return 1;
    }
    return 0;
}


std::string zav_suite_dir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    return exe.parent_path().string() + "/";
}

int zav_data_dir(std::string* dir, std::string* message) {
    std::string d = env("ZAV_DATA");
    if (d.empty() && !env("XDG_DATA_HOME").empty()) d = env("XDG_DATA_HOME") + "/zav";
    if (d.empty() && !env("HOME").empty()) d = env("HOME") + "/.local/share/zav";
    if (d.empty()) {
        *message = "no data directory: set ZAV_DATA (or HOME)";
        return 1;
    }
    std::error_code ec;
    fs::path abs = fs::absolute(d, ec);
    if (ec) {
        *message = "data directory " + d + ": " + ec.message();
        return 1;
    }
    std::string s = abs.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    *dir = s;
    return 0;
}

int zav_dos_dir(const std::string& host_dir, std::string* dos_dir, std::string* message) {
    std::string dos = dos_from_host(host_dir);
    if (dos.empty()) {
        *message = "data directory " + host_dir + " lies on no drive of ZAV_DRIVES";
        return 1;
    }
    // The modules find the database along DBPATH, a list split at ';'.
    if (dos.find(';') != std::string::npos) {
        *message = "data directory " + host_dir + " holds a ';', which DBPATH cannot carry; set ZAV_DATA to another "
                   "directory";
        return 1;
    }
    if (dos.size() > DB_DIRECTORY_MAX) {
        *message = "data directory " + dos + " is longer than " + std::to_string(DB_DIRECTORY_MAX) +
                   " characters in DOS form; map a drive to it in ZAV_DRIVES, or leave ZAV_DRIVES unset";
        return 1;
    }
    *dos_dir = dos;
    return 0;
}

std::string zav_data_write_problem(const std::string& data_dir) {
    struct stat st = {};
    if (stat(data_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
    std::string what;
    if (access(data_dir.c_str(), W_OK) != 0) {
        what = "the directory is read-only";
    } else {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(data_dir, ec)) {
            std::string name = e.path().filename().string();
            if (name.size() < 3 || strncasecmp(name.c_str(), "zav", 3) != 0) continue;
            struct stat fst = {};
            if (stat(e.path().c_str(), &fst) == 0 && S_ISREG(fst.st_mode) && host_read_only(e.path().string(), fst))
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        if (names.size() == 1) what = names[0] + " is read-only";
        else if (names.size() == 2) what = names[0] + " and " + names[1] + " are read-only";
        else if (names.size() > 2)
            what = names[0] + ", " + names[1] + " and " + std::to_string(names.size() - 2) + " more files are read-only";
    }
    if (what.empty()) return "";
    return "the data directory " + data_dir + " cannot be written (" + what +
           "): make it and its files writable (chmod -R u+w " + data_dir +
           ") or set ZAV_DATA to a directory of your own; zav init would not help, it has to write there too";
}

int zav_init(const std::string& data_dir, std::string* message) {
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    if (ec) {
        *message = "cannot create data directory " + data_dir + ": " + ec.message();
        return 1;
    }
    // Nothing is deleted before the fresh files are known to go in.
    std::string problem = zav_data_write_problem(data_dir);
    if (problem.empty() && !probe_write(data_dir, &problem))
        problem = "cannot write into the data directory " + data_dir + ": " + problem;
    if (!problem.empty()) {
        *message = problem + "; nothing was changed";
        return 1;
    }
    std::string dos;
    if (zav_replace_dictionary(data_dir, message) || zav_dos_dir(data_dir, &dos, message)) return 1;
    zav_keep_discard(data_dir);
    zav_journals_remove(data_dir);
    fs::remove(fs::path(data_dir) / kDocumentMarker, ec);
    int rc = open_db(dos, data_dir, message);
    if (rc != 0) {
        if (rc > 0)
            *message = std::string("cannot open the fresh database in ") + data_dir + ": " +
                       db_format_error(rc, kDictionary);
        return 1;
    }
    reset_suite_data();
    zav_launch_defaults();
    zav_db_close();
    return 0;
}

int zav_db_open_as_found(const std::string& data_dir, int* open_code, std::string* message) {
    // A directory without a dictionary or sets is new: it gets a fresh
    // database. A dictionary lost or damaged beside the sets is put back
    // from the suite, marked for the repair, so that no record is lost.
    bool fresh = find_entry(data_dir, kDictionary).empty() && !zav_holds_sets(data_dir);
    if (fresh ? zav_init(data_dir, message) : zav_dictionary_restore(data_dir, message)) return 1;
    std::string dos;
    if (zav_dos_dir(data_dir, &dos, message)) return 1;
    int rc = open_db(dos, data_dir, message);
    *open_code = rc;
    if (rc < 0) return 1;
    if (rc != 0 && rc != DBE_CORRUPT) {
        std::string problem = zav_data_write_problem(data_dir);
        *message = std::string("cannot open the database in ") + data_dir + ": " + db_format_error(rc, kDictionary);
        *message += problem.empty() ? " (zav init makes a fresh database; it deletes all results)" : "; " + problem;
        return 1;
    }
    return 0;
}

int zav_db_open(const std::string& data_dir, std::string* message) {
    int rc = 0;
    if (zav_db_open_as_found(data_dir, &rc, message)) return 1;
    return zav_db_ready(data_dir, rc, message);
}

int zav_db_ready(const std::string& data_dir, int rc, std::string* message) {
    // A database left by a killed command, or found damaged, is repaired
    // before it is used.
    std::string reason = zav_repair_reason(data_dir, rc);
    if (!reason.empty() && zav_repair_database(reason, message)) return 1;
    zav_config_record_check();
    if (zav_keep_finish(data_dir, message)) {
        zav_db_close();
        return 1;
    }
    return 0;
}

void zav_db_close() {
    db_close();
    zav_db_errors_remove();
}

int zav_check_working_dir(const std::string& data_dir, std::string* message) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) return 0;
    std::string other = find_entry(cwd.string(), kDictionary);
    if (other.empty() || fs::equivalent(cwd, data_dir, ec)) return 0;
    *message = "the working directory holds " + other +
               ", which srcfind would use in place of the database in " + data_dir +
               "; run zav from another directory";
    return 1;
}

bool zav_full_disk_tell(const std::string& data_dir) {
    static bool told = false;
    if (told) return true;
    std::string note = zav_full_disk_note(data_dir);
    if (note.empty()) return false;
    std::fflush(stdout);
    zav_say(note);
    told = true;
    return true;
}

std::string zav_full_disk_note(const std::string& data_dir) {
    struct statvfs vfs = {};
    if (data_dir.empty() || statvfs(data_dir.c_str(), &vfs) != 0) return "";
    unsigned long long free_bytes = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
    if (free_bytes >= FULL_DISK_BYTES) return "";
    return "the file system of " + data_dir + " is full (" + std::to_string(free_bytes) +
           " bytes free): make room there and run the command again; the repair it runs first keeps the records "
           "(zav init is not needed)";
}
