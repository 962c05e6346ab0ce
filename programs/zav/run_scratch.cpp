#include "programs/zav/run_scratch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/ascii_case.h"
#include "platform/dos_drives.h"
#include "platform/host_walk.h"
#include "programs/zav/drive_map.h"
#include "programs/zav/places.h"

namespace {

const char kScratchDir[] = "zav-run";

std::string scratch_host() { return zav_places().data_dir + "/" + kScratchDir; }

}  // namespace

void zav_run_scratch_clear() {
    std::string dir = scratch_host();
    std::vector<HostDirEntry> entries;
    if (host_read_dir(dir, &entries) == 0)
        for (const HostDirEntry& e : entries) unlink((dir + "/" + e.name).c_str());
    rmdir(dir.c_str());
}

int zav_run_scratch_make(std::string* host, std::string* dos, std::string* message) {
    *host = scratch_host();
    zav_run_scratch_clear();
    if (mkdir(host->c_str(), 0700) != 0 && errno != EEXIST) {
        *message = "cannot make " + *host + ": " + std::strerror(errno);
        return 1;
    }
    // A drive of its own, so that the lists' names are looked for there at
    // once.
    *dos = zav_drive_rooted_at(*host);
    if (dos->empty()) *dos = dos_from_host(*host);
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
    list.close();
    if (!list || dos.empty()) {
        *message = "cannot write the list of files in " + host + ": " + std::strerror(errno);
        return "";
    }
    return dos + "\\" + ascii_upper(name);
}
