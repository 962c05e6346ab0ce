// zav's own drive map and the DOS form of file arguments.
#include "programs/zav/drive_map.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>
#include <system_error>

#include "platform/ascii_case.h"
#include "platform/dos_drives.h"
#include "platform/dos_names.h"
#include "platform/host_fs.h"
#include "runner/child_command.h"
#include "runner/command_text.h"

namespace fs = std::filesystem;

namespace {

// Whether the map is zav's own (ZAV_DRIVES was not set by the user).
bool g_own_map = false;
// zav's own map as zav_drives_init made it, and the entries added since
// by zav_drives_for.
std::string g_first_map;
std::string g_added;

// The letters zav gives further roots, in this order; those of its own map
// and any taken already are passed over.
const char kFurtherLetters[] = "EFGHIJKLMNOPQRTUVXYZAB";

std::string without_slash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// "X:DIR;" for the map, "" when the directory cannot be carried by it.
std::string entry(char letter, const std::string& dir) {
    if (dir.empty() || dir.find_first_of(";|") != std::string::npos) return "";
    return std::string(1, letter) + ":" + dir + ";";
}

bool has_dot_dot(const std::string& path) {
    for (const fs::path& part : fs::path(path))
        if (part == "..") return true;
    return false;
}

}  // namespace

int zav_drives_init(const std::string& data_dir, const std::string& suite_dir, std::string* message) {
    const char* user = std::getenv("ZAV_DRIVES");
    if (!(user && user[0])) {
        std::error_code ec;
        std::string cwd = fs::current_path(ec).string();
        if (ec) cwd.clear();
        // The working directory first: when two drives stand for the same
        // directory, the first one becomes the current drive.
        std::string map = entry(ZAV_DRIVE_WORK, cwd) + entry(ZAV_DRIVE_DATA, without_slash(data_dir)) +
                          entry(ZAV_DRIVE_SUITE, without_slash(suite_dir)) + entry(ZAV_DRIVE_ROOT, "/");
        setenv("ZAV_DRIVES", map.c_str(), 1);
        g_own_map = true;
        g_first_map = map;
        g_added.clear();
    }
    std::string err;
    if (!drives_init(&err)) {
        *message = err;
        return 1;
    }
    return 0;
}

bool zav_dos_path_names(const std::string& dos_path, const std::string& host_path) {
    if (dos_path.find_first_of("*?") != std::string::npos) return false;
    std::string host;
    struct stat as_dos, as_host;
    return dos_resolve(dos_path.c_str(), true, &host) == 0 && stat(host.c_str(), &as_dos) == 0 &&
           stat(host_path.c_str(), &as_host) == 0 && as_dos.st_dev == as_host.st_dev &&
           as_dos.st_ino == as_host.st_ino;
}

bool zav_may_need_dos_names(const std::string& path) {
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || std::strchr("\":*<>?\\|", c)) return true;
    size_t cut = path.find_last_of('/');
    return dos_device_name(cut == std::string::npos ? path : path.substr(cut + 1));
}

bool zav_read_as_written(const std::string& path) {
    return !zav_may_need_dos_names(path) || zav_dos_path_names(path, path);
}

namespace {

// A DOS path as a line of a module's list: relative to the current drive's
// root when it lies on that drive.
std::string entry_of_path(const std::string& dos) {
    char current = static_cast<char>('A' + drive_current() - 1);
    // A line that begins with ';' or a blank would not name the file.
    if (dos.size() > 3 && dos[0] == current && dos[2] == '\\' && dos.find_first_of("; \t", 3) != 3)
        return dos.substr(3);
    return dos;
}

// The lines of many files, each directory's DOS path and DOS names taken
// once: a name a DOS path carries as it is, and alike to no other of its
// directory but for case, in the host's own case, any other by its DOS name.
struct EntryMaker {
    struct Dir {
        bool read = false;
        std::string dos;                                   // its DOS path, in the host's case where it can be
        std::unordered_map<std::string, std::string> names;   // host name -> its name in a line
    };
    std::unordered_map<std::string, Dir> dirs;

    std::string entry(const std::string& host) {
        size_t cut = host.rfind('/');
        if (cut == std::string::npos || cut + 1 >= host.size()) return zav_dos_entry(host);
        std::string dir = cut == 0 ? "/" : host.substr(0, cut);
        Dir& d = dirs[dir];
        if (!d.read) {
            d.read = true;
            d.dos = zav_dos_path(dir);
            // The listing the platform keeps: the names' lookups after the
            // search (the hits named by their host paths) find it again.
            std::vector<std::string> hosts, dos;
            if (!d.dos.empty() && host_dos_names(dir, &hosts, &dos)) {
                for (size_t i = 0; i < hosts.size() && i < dos.size(); ++i)
                    d.names.emplace(hosts[i], dos[i] == ascii_upper(hosts[i]) ? hosts[i] : dos[i]);
            }
        }
        auto name = d.names.find(host.substr(cut + 1));
        if (d.dos.empty() || name == d.names.end()) return zav_dos_entry(host);
        return entry_of_path(d.dos + (d.dos.back() == '\\' ? "" : "\\") + name->second);
    }
};

}  // namespace

namespace {

int depth_of(const std::string& path) {
    int d = 0;
    for (char c : path) d += c == '/';
    return d;
}

std::string base_name(const std::string& host) {
    size_t cut = host.rfind('/');
    return cut == std::string::npos ? host : host.substr(cut + 1);
}

// The highest directory above `host` (its path, "" when none) through
// which the file's DOS path "X:\REST" serves `use`. A directory that the
// map or a note of it (drive_notes.h) cannot carry is passed over.
std::string highest_root(const std::string& host, ZavPathUse use) {
    const std::string name = base_name(host);
    for (size_t cut = host.find('/', 1); cut != std::string::npos; cut = host.find('/', cut + 1)) {
        std::string root = host.substr(0, cut);
        if (root.find_first_of(";|\n") != std::string::npos) continue;
        std::string rest = "X:\\" + host.substr(cut + 1);
        std::replace(rest.begin() + 3, rest.end(), '/', '\\');
        if (zav_path_fits(rest, name, use)) return root;
    }
    return "";
}

// Appends to *roots (and *taken) the directories that serve the files
// `files` of `hosts` for `use`, fewest for them: each file needs a root
// between the highest one that makes it fit and its own directory; taking
// the highest of the file whose highest lies deepest first, while no root
// taken (this call's or one before) serves it, takes the fewest.
void choose_roots(const std::vector<std::string>& hosts, const std::vector<size_t>& files, ZavPathUse use,
                  std::set<std::string>* taken, std::vector<std::string>* roots) {
    struct Need {
        size_t index;
        std::string root;
    };
    std::vector<Need> needs;
    for (size_t i : files) needs.push_back({i, highest_root(hosts[i], use)});
    std::stable_sort(needs.begin(), needs.end(),
                     [](const Need& a, const Need& b) { return depth_of(a.root) > depth_of(b.root); });
    for (const Need& n : needs) {
        if (n.root.empty()) continue;
        const std::string& host = hosts[n.index];
        bool served = false;
        for (size_t cut = host.rfind('/'); cut != std::string::npos && cut >= n.root.size();) {
            if (taken->count(host.substr(0, cut))) {
                served = true;
                break;
            }
            if (cut == 0) break;
            cut = host.rfind('/', cut - 1);
        }
        if (served) continue;
        taken->insert(n.root);
        roots->push_back(n.root);
    }
}

// Appends to *roots (and *taken) at most `count` directories for the files
// `files` of `hosts` that no root taken serves for `use`: each time the
// one that serves the most of those left (a root serves a file when it
// lies between the highest one that makes the file fit and the file's own
// directory), so that the letters left go as far as they can.
void choose_serving_most(const std::vector<std::string>& hosts, const std::vector<size_t>& files, ZavPathUse use,
                         size_t count, std::set<std::string>* taken, std::vector<std::string>* roots) {
    // Each candidate root with the files it serves; each file with its
    // candidates.
    std::map<std::string, std::vector<size_t>> serves;
    std::vector<std::vector<std::string>> candidates(hosts.size());
    std::vector<bool> left(hosts.size(), false);
    for (size_t i : files) {
        std::string highest = highest_root(hosts[i], use);
        if (highest.empty()) continue;
        const std::string& host = hosts[i];
        bool served = false;
        std::vector<std::string> mine;
        for (size_t cut = host.rfind('/'); cut != std::string::npos && cut >= highest.size();) {
            std::string root = host.substr(0, cut);
            served = served || taken->count(root) > 0;
            mine.push_back(root);
            if (cut == 0) break;
            cut = host.rfind('/', cut - 1);
        }
        if (served) continue;
        left[i] = true;
        for (const std::string& root : mine) serves[root].push_back(i);
        candidates[i] = std::move(mine);
    }
    std::map<std::string, size_t> open_count;
    for (const auto& [root, list] : serves) open_count[root] = list.size();
    while (count-- > 0) {
        auto best = open_count.end();
        for (auto it = open_count.begin(); it != open_count.end(); ++it)
            if (it->second > 0 && (best == open_count.end() || it->second > best->second)) best = it;
        if (best == open_count.end()) return;
        std::string root = best->first;
        taken->insert(root);
        roots->push_back(root);
        for (size_t i : serves[root]) {
            if (!left[i]) continue;
            left[i] = false;
            for (const std::string& other : candidates[i]) --open_count[other];
        }
    }
}

}  // namespace

bool zav_path_fits(const std::string& entry, const std::string& name, ZavPathUse use) {
    if (entry.empty() || entry.size() > ZAV_DOS_PATH_MAX) return false;
    if (use == ZavPathUse::opened) return true;
    size_t cut = entry.find_last_of("\\:");
    std::string dir = cut == std::string::npos ? "" : entry.substr(0, cut + 1);
    std::string own = entry.substr(dir.size());
    // The source as the job names it: set 8 keeps the path as opened; the
    // analysis its directory and a module name of up to 12 characters.
    enum { MODULE_NAME_MAX = 12 };
    std::string source = entry;
    if (use == ZavPathUse::documented) {
        own.resize(std::max<size_t>(own.size(), MODULE_NAME_MAX), 'X');
        source = dir + std::string(MODULE_NAME_MAX, 'X');
    }
    // The longest backup a job plans: the file's whole name (its own DOS
    // name may be the host's) and the extension.
    std::string longest = own.size() >= name.size() ? own : name;
    std::string backup = dir + longest + ".BAK";
    std::string first = "COPY " + command_quote(source) + " " + command_quote(backup) + " > NUL";
    std::string second = "COPY ZAV.RPL " + command_quote(source) + " > NUL";
    return runner_command_fits(first.c_str()) && runner_command_fits(second.c_str());
}

std::vector<size_t> zav_drives_for(const std::vector<std::string>& hosts, ZavPathUse use,
                                   std::vector<std::string>* entries) {
    std::vector<size_t> long_ones;
    entries->assign(hosts.size(), "");
    EntryMaker maker;
    for (size_t i = 0; i < hosts.size(); ++i) {
        if (hosts[i].empty()) continue;
        (*entries)[i] = maker.entry(hosts[i]);
        if (!zav_path_fits((*entries)[i], base_name(hosts[i]), use)) long_ones.push_back(i);
    }
    if (long_ones.empty() || !g_own_map) return long_ones;

    std::string letters;
    for (const char* l = kFurtherLetters; *l; ++l)
        if (!drive_mapped(*l - 'A' + 1)) letters += *l;
    std::set<std::string> taken;
    std::vector<std::string> roots;
    choose_roots(hosts, long_ones, use, &taken, &roots);
    if (roots.size() > letters.size() && use != ZavPathUse::opened) {
        // Too few letters for every rewrite: first every file a module could
        // not open otherwise, then the rewrites, as far as letters are left.
        std::vector<size_t> unopened;
        for (size_t i : long_ones)
            if (!zav_path_fits((*entries)[i], base_name(hosts[i]), ZavPathUse::opened)) unopened.push_back(i);
        std::vector<std::string> first, more;
        std::set<std::string> first_taken;
        choose_roots(hosts, unopened, ZavPathUse::opened, &first_taken, &first);
        for (;;) {
            std::set<std::string> all(first.begin(), first.end());
            more.clear();
            if (first.size() < letters.size())
                choose_serving_most(hosts, long_ones, use, letters.size() - first.size(), &all, &more);
            // A root taken for rewrites opens the files below it too: fewer
            // of the first ones may then do, and leave a letter more.
            std::set<std::string> rewrites(more.begin(), more.end());
            std::vector<std::string> fewer;
            choose_roots(hosts, unopened, ZavPathUse::opened, &rewrites, &fewer);
            if (fewer.size() >= first.size()) break;
            first.swap(fewer);
        }
        roots = first;
        roots.insert(roots.end(), more.begin(), more.end());
    }
    if (roots.size() > letters.size()) roots.resize(letters.size());
    const char* map = std::getenv("ZAV_DRIVES");
    std::string drives = map ? map : "";
    for (size_t k = 0; k < roots.size(); ++k) {
        std::string added = std::string(1, letters[k]) + ":" + roots[k] + ";";
        drives += added;
        g_added += added;
    }
    if (roots.empty()) return long_ones;
    setenv("ZAV_DRIVES", drives.c_str(), 1);
    std::string err;
    if (!drives_init(&err)) return long_ones;
    // The files that fitted keep their lines: a drive added above one of
    // them does not change where its old line leads.
    std::vector<size_t> left;
    for (size_t i : long_ones) {
        (*entries)[i] = zav_dos_entry(hosts[i]);
        if (!zav_path_fits((*entries)[i], base_name(hosts[i]), use)) left.push_back(i);
    }
    return left;
}

bool zav_drive_map_is_own() { return g_own_map; }

std::string zav_drives_added() { return g_added; }

int zav_drives_restore(const std::string& added, std::string* message) {
    if (g_own_map) {
        setenv("ZAV_DRIVES", (g_first_map + added).c_str(), 1);
        g_added = added;
        std::string err;
        if (!drives_init(&err)) {
            *message = "the drive map of the records cannot be set up again: " + err;
            return 1;
        }
        return 0;
    }
    // The user's map: the records' letters must lead where they led.
    for (size_t at = 0; at + 2 < added.size();) {
        size_t end = added.find(';', at);
        if (end == std::string::npos) end = added.size();
        char letter = ascii_upper(added[at]);
        std::string root = added.substr(at + 2, end - at - 2);
        if (without_slash(drive_host_root(letter - 'A' + 1)) != without_slash(root)) {
            *message = std::string("the records name their files through drive ") + letter + ": for " + root +
                       ", which zav gave it; ZAV_DRIVES is set now and maps " + letter +
                       ": otherwise: unset ZAV_DRIVES, or map " + letter + ": to " + root + " in it";
            return 1;
        }
        at = end + 1;
    }
    return 0;
}

std::string zav_drive_rooted_at(const std::string& dir) {
    for (int d = 1; d <= 26; ++d)
        if (drive_mapped(d) && without_slash(drive_host_root(d)) == dir) return std::string(1, static_cast<char>('A' + d - 1)) + ":";
    if (dir.find_first_of(";|") != std::string::npos) return "";
    std::string order = std::string("R") + kFurtherLetters;
    for (char letter : order) {
        if (drive_mapped(letter - 'A' + 1)) continue;
        const char* map = std::getenv("ZAV_DRIVES");
        std::string entries = map ? map : "";
        if (!entries.empty() && entries.back() != ';') entries += ';';
        entries += std::string(1, letter) + ":" + dir + ";";
        setenv("ZAV_DRIVES", entries.c_str(), 1);
        std::string err;
        if (!drives_init(&err)) return "";
        return std::string(1, letter) + ":";
    }
    return "";
}

std::string zav_dos_path(const std::string& host) {
    std::string dos = dos_from_host(host);
    if (dos.size() < 3 || host.size() < dos.size() - 3) return dos;
    std::string tail = host.substr(host.size() - (dos.size() - 3));
    std::string own = dos.substr(0, 3);
    for (char c : tail) own += c == '/' ? '\\' : c;
    return ascii_upper(own) == dos ? own : dos;
}

std::string zav_dos_entry(const std::string& host) { return entry_of_path(zav_dos_path(host)); }

std::string zav_dos_argument(const std::string& arg) {
    bool list = !arg.empty() && arg[0] == '@';
    std::string path = list ? arg.substr(1) : arg;
    if (path.empty()) return arg;
    struct stat st;
    // A host file whose name a DOS path cannot carry as it is (a ':', a
    // '\', a wildcard character, a device name such as nul) goes by the DOS
    // names of its path.
    const bool named_as_is = path[0] == '/' || !zav_may_need_dos_names(path) || lstat(path.c_str(), &st) != 0 ||
                             zav_dos_path_names(path, path);
    if (path[0] != '/') {
        if (named_as_is && !has_dot_dot(path)) return arg;
        std::error_code ec;
        fs::path abs = fs::current_path(ec) / path;
        if (ec) return arg;
        path = abs.string();
    }
    std::string dos = dos_from_host(path);
    if (dos.empty()) return arg;
    return list ? "@" + dos : dos;
}
