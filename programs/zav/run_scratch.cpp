/*
 * Names, makes, fills and removes a scratch directory that belongs to the running process, and
 * sweeps up those of processes that have ended. The name is derived from the process id each time,
 * so making, listing and clearing agree on it without stored state. Making clears first, then
 * creates the directory, then finds its DOS path; writing a list makes the directory only when it
 * is not there.
 */
#include "programs/zav/run_scratch.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/ascii_case.h"
#include "platform/dos_drives.h"
#include "platform/host_walk.h"
#include "programs/zav/drive_map.h"
#include "programs/zav/places.h"

namespace {

const char kScratchPrefix[] = "zr";

std::string scratch_name(long pid) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%lx", kScratchPrefix, pid);
    return name;
}

std::string scratch_host() { return zav_places().data_dir + "/" + scratch_name(static_cast<long>(getpid())); }

void remove_dir(const std::string& dir) {
    std::vector<HostDirEntry> entries;
    if (host_read_dir(dir, &entries) == 0)
        for (const HostDirEntry& e : entries) unlink((dir + "/" + e.name).c_str());
    rmdir(dir.c_str());
}

// The scratch directories of commands that are gone (killed): a name of
// the form whose process no longer runs.
void remove_left_over() {
    const std::string& data = zav_places().data_dir;
    std::vector<HostDirEntry> entries;
    if (host_read_dir(data, &entries) != 0) return;
    for (const HostDirEntry& e : entries) {
        // The prefix and one to six hex digits.
        if (e.name.compare(0, 2, kScratchPrefix) != 0 || e.name.size() < 3 || e.name.size() > 8) continue;
        char* end = nullptr;
        long pid = std::strtol(e.name.c_str() + 2, &end, 16);
        // The name must be exactly what scratch_name makes of the number: "zr0012" reads as 18,
        // whose name is "zr12", so it is left alone.
        if (*end || pid <= 0 || scratch_name(pid) != e.name) continue;
        // Signal 0 only asks whether the process exists. A refusal for lack of permission means
        // that it does, so only ESRCH lets the directory go.
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) remove_dir(data + "/" + e.name);
    }
}

}  // namespace

void zav_run_scratch_clear() { remove_dir(scratch_host()); }

int zav_run_scratch_make(std::string* host, std::string* dos, std::string* message) {
    *host = scratch_host();
    // An earlier process may have had the same id; remove_left_over would take its directory for
    // that of a running one.
    zav_run_scratch_clear();
    remove_left_over();
    if (mkdir(host->c_str(), 0700) != 0 && errno != EEXIST) {
        *message = "cannot make " + *host + ": " + std::strerror(errno);
        return 1;
    }
    // A drive of its own, so that the lists' names are looked for there at
    // once.
    *dos = zav_drive_rooted_at(*host);
    if (dos->empty()) *dos = dos_from_host(*host);
    // The list's path adds its own backslash: "D:\" becomes "D:", which gives "D:\FILES.LST".
    if (dos->size() > 2 && dos->back() == '\\') dos->pop_back();
    if (dos->empty()) {
        *message = "the data directory " + zav_places().data_dir + " cannot be reached through the drive map";
        return 1;
    }
    return 0;
}

std::string zav_run_scratch_list(const std::string& name, const std::vector<std::string>& lines,
                                 std::string* message) {
    std::string host = scratch_host();
    std::string dos = dos_from_host(host);
    if (dos.size() > 2 && dos.back() == '\\') dos.pop_back();
    if (host_path_kind(host, false) != HOST_KIND_DIR && zav_run_scratch_make(&host, &dos, message)) return "";
    std::ofstream list(host + "/" + name, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) list << line << '\n';
    // Closing writes out what is buffered, so a full disk shows in the stream's state before the
    // test.
    list.close();
    if (!list || dos.empty()) {
        *message = "cannot write the list of files in " + host + ": " + std::strerror(errno);
        return "";
    }
    return dos + "\\" + ascii_upper(name);
}
