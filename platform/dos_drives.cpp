// Drives and DOS paths over host directories.
//
// The drive map holds, for each letter, the host directory it stands for
// (as given and with symbolic links resolved, so that host paths of either
// form map back), its volume label and its current directory. The current
// directory is kept as the host names of its components, so that DOS names
// typed in another case keep working after a chdir.
#include "platform/dos_drives.h"

#include "platform/ascii_case.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/dos_resolve.h"
#include "platform/host_fs.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Drive {
    bool mapped = false;
    std::vector<std::string> root;        // host root components, as given
    std::vector<std::string> real_root;   // the same with links resolved
    std::string root_path;                // host root path
    std::string label;
    std::vector<std::string> cwd;         // host names below the root
    std::string cwd_dos;                  // their DOS names, as dos_get_cwd gives them
};

struct DriveMap {
    bool ready = false;
    Drive drives[27];                     // index 1..26
    int order[26] = {};                   // drive numbers in map order
    int count = 0;
    int current = 0;
};

DriveMap g_map;

bool valid_drive(int drive) { return drive >= 1 && drive <= 26 && g_map.drives[drive].mapped; }

std::string path_of_components(const std::vector<std::string>& parts) {
    std::string path = "/";
    for (const std::string& p : parts) path = host_join(path, p);
    return path;
}

// Length of `prefix` when it is a component prefix of `path`, else -1.
int prefix_length(const std::vector<std::string>& prefix, const std::vector<std::string>& path) {
    if (prefix.size() > path.size()) return -1;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (prefix[i] != path[i]) return -1;
    }
    return static_cast<int>(prefix.size());
}

// The drive whose root is the longest prefix of the host path, with the
// components below the root; 0 when none.
int drive_of_host(const std::string& host_path, std::vector<std::string>* rest) {
    std::vector<std::string> parts = host_components(host_path);
    int best = 0;
    int best_len = -1;
    for (int i = 0; i < g_map.count; ++i) {
        const Drive& d = g_map.drives[g_map.order[i]];
        int len = prefix_length(d.root, parts);
        int real_len = prefix_length(d.real_root, parts);
        int use = len > real_len ? len : real_len;
        if (use > best_len) {
            best_len = use;
            best = g_map.order[i];
        }
    }
    if (best && rest) rest->assign(parts.begin() + best_len, parts.end());
    return best;
}

// Parses one "X:HOSTDIR" or "X:HOSTDIR|LABEL" entry into the map.
bool add_entry(const std::string& entry, std::string* err) {
    if (entry.size() < 3 || entry[1] != ':' ||
        !((entry[0] >= 'A' && entry[0] <= 'Z') || (entry[0] >= 'a' && entry[0] <= 'z'))) {
        *err = "ZAV_DRIVES: malformed entry \"" + entry + "\" (expected X:HOSTDIR or X:HOSTDIR|LABEL)";
        return false;
    }
    int drive = ascii_upper(entry.substr(0, 1))[0] - 'A' + 1;
    std::string dir = entry.substr(2);
    std::string label;
    size_t bar = dir.find('|');
    if (bar != std::string::npos) {
        label = ascii_upper(dir.substr(bar + 1));
        dir = dir.substr(0, bar);
    }
    if (dir.empty()) {
        *err = "ZAV_DRIVES: malformed entry \"" + entry + "\" (no host directory)";
        return false;
    }
    if (label.size() > 11) {
        *err = "ZAV_DRIVES: volume label of drive " + entry.substr(0, 1) + ": longer than 11 characters";
        return false;
    }
    if (g_map.drives[drive].mapped) {
        *err = "ZAV_DRIVES: drive " + entry.substr(0, 1) + ": mapped twice";
        return false;
    }
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *err = "ZAV_DRIVES: directory of drive " + entry.substr(0, 1) + ": not found: " + dir;
        return false;
    }
    Drive& d = g_map.drives[drive];
    d.mapped = true;
    d.root = host_components(dir);
    d.root_path = path_of_components(d.root);
    char real[PATH_MAX];
    d.real_root = realpath(dir.c_str(), real) ? host_components(real) : d.root;
    d.label = label;
    d.cwd.clear();
    g_map.order[g_map.count++] = drive;
    return true;
}

bool parse_map(const std::string& value, std::string* err) {
    size_t pos = 0;
    while (pos <= value.size()) {
        size_t end = value.find(';', pos);
        if (end == std::string::npos) end = value.size();
        std::string entry = value.substr(pos, end - pos);
        if (!entry.empty() && !add_entry(entry, err)) return false;
        pos = end + 1;
    }
    if (g_map.count == 0) {
        *err = "ZAV_DRIVES: no drive mapped";
        return false;
    }
    return true;
}

// The DOS names of host components below a host root, joined by '\': each
// the DOS name of its entry in the directory above it (a name that is not
// there, in capitals).
std::string dos_names_below(const std::string& root, const std::vector<std::string>& parts) {
    std::string text, dir = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string dos;
        if (!host_dos_name(dir, parts[i], &dos)) dos = ascii_upper(parts[i]);
        if (i) text += '\\';
        text += dos;
        dir = host_join(dir, parts[i]);
    }
    return text;
}

void set_cwd(Drive* d, const std::vector<std::string>& parts) {
    d->cwd = parts;
    d->cwd_dos = dos_names_below(d->root_path, parts);
}

// Sets the current drive and its directory from the host working directory.
void start_from_host_cwd() {
    char buf[PATH_MAX];
    std::vector<std::string> rest;
    int drive = getcwd(buf, sizeof buf) ? drive_of_host(buf, &rest) : 0;
    if (drive) {
        g_map.current = drive;
        set_cwd(&g_map.drives[drive], rest);
    } else {
        g_map.current = g_map.order[0];
    }
}

// The status of the directory a component walk stands in, when it was
// taken on the way (so that a kept listing of it is checked without asking
// again).
struct WalkDir {
    bool known = false;
    struct stat st = {};
};

// The entry of `dir` that `name` names, from the listing kept of it when
// that listing is current: 1 found, 0 not there, -1 no current listing.
int lookup_kept(const std::string& dir, WalkDir* at, const std::string& name, std::string* found) {
    if (!host_listing_kept(dir)) return -1;
    if (!at->known) {
        if (stat(dir.c_str(), &at->st) != 0 || !S_ISDIR(at->st.st_mode)) return -1;
        at->known = true;
    }
    return host_lookup_kept(dir, at->st, name, found);
}

// Applies one DOS path component to the host names in *parts. `last`
// allows a missing name. Returns 0, or 3 for a missing directory on the
// way; *missing is set when the last component does not exist, *found_entry
// when the component named an existing entry. *at is the status of the
// directory the walk stands in, and then of the directory it steps into.
int step(const std::string& root, std::vector<std::string>* parts, const std::string& name, bool last,
         bool* missing, bool* found_entry, WalkDir* at) {
    *found_entry = false;
    if (name == "." || name == "..") {
        if (name == ".." && !parts->empty()) parts->pop_back();
        at->known = false;
        return 0;
    }
    std::string dir = host_path_of(root, *parts);
    WalkDir next;
    std::string found;
    int kept = lookup_kept(dir, at, name, &found);
    if (kept < 0 && !last && stat(host_join(dir, name).c_str(), &next.st) == 0) {
        // A directory on the way that exists as written: the exact name is
        // what the lookup would take.
        if (!S_ISDIR(next.st.st_mode)) return DOS_PATH_NOT_FOUND;
        parts->push_back(name);
        *found_entry = true;
        next.known = true;
        *at = next;
        return 0;
    }
    if (kept == 0 || (kept < 0 && !host_lookup(dir, name, &found))) {
        if (!last) return DOS_PATH_NOT_FOUND;
        *missing = true;
        parts->push_back(name);
        return 0;
    }
    if (!last) {
        if (stat(host_join(dir, found).c_str(), &next.st) != 0 || !S_ISDIR(next.st.st_mode)) {
            return DOS_PATH_NOT_FOUND;
        }
        next.known = true;
    }
    parts->push_back(found);
    *found_entry = true;
    *at = next;
    return 0;
}

// The whole path at once: when every component is a plain name and the
// host path they make exists as written, each step would have taken the
// exact name, so the resolution is that path, with its status. false when it does not
// apply; then the components are resolved one by one.
bool resolve_exact(int drive, const std::string& root, const std::vector<std::string>& start,
                   const std::vector<std::string>& names, DosResolved* out) {
    for (const std::string& n : names)
        if (n == "." || n == "..") return false;
    std::vector<std::string> parts = start;
    parts.insert(parts.end(), names.begin(), names.end());
    std::string host = host_path_of(root, parts);
    // A link to nothing is left to the component walk, which finds it.
    if (stat(host.c_str(), &out->st) != 0) return false;
    out->stat_known = true;
    out->drive = drive;
    out->host = std::move(host);
    out->parts = std::move(parts);
    out->exists = true;
    return true;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Resolves a directory path that must exist (chdir, rmdir).
int resolve_directory(const char* path, DosResolved* r) {
    int rc = dos_resolve_path(path, true, r);
    if (rc == DOS_FILE_NOT_FOUND) return DOS_PATH_NOT_FOUND;
    if (rc) return rc;
    struct stat st;
    if (stat(r->host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DOS_PATH_NOT_FOUND;
    return 0;
}

int fail(int code) {
    dos_set_error(code);
    return code;
}

// After this process added or removed a name, the listing of the directory
// holding it is read anew at the next lookup.
void forget_parent_listing(const DosResolved& r) {
    if (r.parts.empty()) return;
    std::vector<std::string> parent(r.parts.begin(), r.parts.end() - 1);
    host_listing_forget(host_path_of(g_map.drives[r.drive].root_path, parent));
}

}  // namespace

void drives_ensure() {
    if (g_map.ready) return;
    std::string err;
    drives_init(&err);
}

bool drives_init(std::string* err) {
    g_map = DriveMap{};
    g_map.ready = true;
    const char* env = getenv("ZAV_DRIVES");
    std::string value = env && *env ? env : "C:/";
    std::string message;
    if (!parse_map(value, &message)) {
        if (err) *err = message;
        g_map = DriveMap{};
        g_map.ready = true;
        return false;
    }
    start_from_host_cwd();
    return true;
}

bool drive_mapped(int drive) {
    drives_ensure();
    if (drive == 0) drive = g_map.current;
    return valid_drive(drive);
}

std::string drive_host_root(int drive) {
    drives_ensure();
    if (drive == 0) drive = g_map.current;
    return valid_drive(drive) ? g_map.drives[drive].root_path : "";
}

std::string drive_label(int drive) {
    drives_ensure();
    if (drive == 0) drive = g_map.current;
    return valid_drive(drive) ? g_map.drives[drive].label : "";
}

int drive_current() {
    drives_ensure();
    return g_map.current;
}

int drive_select(int drive) {
    drives_ensure();
    if (valid_drive(drive)) g_map.current = drive;
    return 26;
}

int dos_get_cwd(int drive, std::string* out) {
    drives_ensure();
    if (drive == 0) drive = g_map.current;
    if (!valid_drive(drive)) return fail(DOS_INVALID_DRIVE);
    *out = g_map.drives[drive].cwd_dos;
    return 0;
}

int dos_resolve_path(const char* path, bool must_exist, DosResolved* out) {
    drives_ensure();
    *out = DosResolved{};
    if (!path || !*path) return fail(DOS_PATH_NOT_FOUND);
    const char* p = path;
    int drive = g_map.current;
    if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') {
        drive = ascii_upper(std::string(1, p[0]))[0] - 'A' + 1;
        p += 2;
    }
    if (!valid_drive(drive)) return fail(DOS_INVALID_DRIVE);
    const Drive& d = g_map.drives[drive];
    std::vector<std::string> parts;
    if (is_separator(*p)) {
        while (is_separator(*p)) ++p;
    } else {
        parts = d.cwd;
    }
    // Components in order; an empty one (doubled or trailing separator) is
    // skipped.
    std::vector<std::string> names;
    std::string name;
    for (; *p; ++p) {
        if (is_separator(*p)) {
            if (!name.empty()) names.push_back(name);
            name.clear();
        } else {
            name += *p;
        }
    }
    if (!name.empty()) names.push_back(name);
    // NUL is the null device in every directory: a host file of that name
    // is reached by its alias alone.
    const bool null_last = !names.empty() && dos_is_null_device(names.back().c_str());
    if (!null_last && resolve_exact(drive, d.root_path, parts, names, out)) return 0;
    bool missing = false;
    bool found_entry = false;
    WalkDir at;
    for (size_t i = 0; i < names.size(); ++i) {
        if (null_last && i + 1 == names.size()) {
            missing = true;
            parts.push_back(names[i]);
            break;
        }
        int rc = step(d.root_path, &parts, names[i], i + 1 == names.size(), &missing, &found_entry, &at);
        if (rc) return fail(rc);
    }
    out->drive = drive;
    out->host = host_path_of(d.root_path, parts);
    out->parts = parts;
    if (!missing && !found_entry) {
        // The directory reached by "." or ".." alone (or the current
        // directory) must still be there.
        struct stat st;
        if (stat(out->host.c_str(), &st) != 0 && lstat(out->host.c_str(), &st) != 0) {
            return fail(names.empty() ? DOS_PATH_NOT_FOUND : DOS_FILE_NOT_FOUND);
        }
    }
    out->exists = !missing;
    if (missing && must_exist) return fail(DOS_FILE_NOT_FOUND);
    return 0;
}

bool dos_exact_host(const char* path, std::string* host) {
    drives_ensure();
    if (!path || !*path) return false;
    const char* p = path;
    int drive = g_map.current;
    if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') {
        drive = ascii_upper(p[0]) - 'A' + 1;
        p += 2;
    }
    if (!valid_drive(drive)) return false;
    const Drive& d = g_map.drives[drive];
    *host = d.root_path;
    if (is_separator(*p)) {
        while (is_separator(*p)) ++p;
    } else {
        for (const std::string& part : d.cwd) {
            if (host->back() != '/') *host += '/';
            *host += part;
        }
    }
    bool any = false;
    while (*p) {
        const char* start = p;
        while (*p && !is_separator(*p)) ++p;
        size_t n = static_cast<size_t>(p - start);
        while (is_separator(*p)) ++p;
        if (n == 0) continue;
        if ((n == 1 && start[0] == '.') || (n == 2 && start[0] == '.' && start[1] == '.')) return false;
        if (host->back() != '/') *host += '/';
        host->append(start, n);
        any = true;
    }
    return any;
}

std::string dos_form(int drive, const std::vector<std::string>& parts) {
    std::string text;
    text += static_cast<char>('A' + drive - 1);
    text += ":\\";
    const std::string root = valid_drive(drive) ? g_map.drives[drive].root_path : "/";
    return text + dos_names_below(root, parts);
}

int dos_resolve(const char* path, bool must_exist, std::string* host) {
    DosResolved r;
    int rc = dos_resolve_path(path, must_exist, &r);
    if (rc) return rc;
    *host = r.host;
    return 0;
}

int dos_full_path(const char* path, std::string* out) {
    DosResolved r;
    int rc = dos_resolve_path(path, false, &r);
    if (rc) return rc;
    *out = dos_form(r.drive, r.parts);
    return 0;
}

std::string dos_from_host(const std::string& host_path) {
    drives_ensure();
    std::vector<std::string> rest;
    int drive = drive_of_host(host_path, &rest);
    return drive ? dos_form(drive, rest) : "";
}

int dos_chdir(const char* path) {
    DosResolved r;
    int rc = resolve_directory(path, &r);
    if (rc) return fail(rc);
    set_cwd(&g_map.drives[r.drive], r.parts);
    return 0;
}

int dos_mkdir(const char* path) {
    DosResolved r;
    int rc = dos_resolve_path(path, false, &r);
    if (rc) return rc == DOS_FILE_NOT_FOUND ? fail(DOS_PATH_NOT_FOUND) : rc;
    if (r.exists) return fail(DOS_ACCESS_DENIED);
    if (mkdir(r.host.c_str(), 0777) != 0) return fail(host_dos_error(errno, DOS_PATH_NOT_FOUND));
    forget_parent_listing(r);
    return 0;
}

int dos_rmdir(const char* path) {
    DosResolved r;
    int rc = resolve_directory(path, &r);
    if (rc) return fail(rc);
    if (r.parts.empty()) return fail(DOS_ACCESS_DENIED);
    // DOS refuses to remove the current directory of a drive; here that
    // also covers a directory above one (it would not be empty anyway).
    for (int i = 0; i < g_map.count; ++i) {
        const Drive& d = g_map.drives[g_map.order[i]];
        std::string cwd = host_path_of(d.root_path, d.cwd);
        if (cwd == r.host) return fail(DOS_CURRENT_DIRECTORY);
    }
    if (rmdir(r.host.c_str()) != 0) return fail(host_dos_error(errno, DOS_PATH_NOT_FOUND));
    forget_parent_listing(r);
    return 0;
}

namespace {

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// Whether a path component is sure to be a DOS name that names its entry
// as it stands once in capitals (see host_fs.cpp plain_capitals): no
// lower-case letter, and a name a DOS path carries.
bool capitals_name(const std::string& name) {
    if (name == "." || name == "..") return true;
    for (char c : name)
        if (is_lower(c)) return false;
    return dos_carries_name(name);
}

}  // namespace

namespace {

using Components = std::vector<std::pair<size_t, size_t>>;  // start and length of each

// The DOS names of the components comps[from, to) of `path`, each looked
// up in the host directory the one before it leads to (*host_dir for the
// first), with the separators between them as `upper` (the path in
// capitals) has them. *host_dir ends as the host directory the last one
// leads to ("" once a component names nothing: what follows is given in
// capitals). A last component of the path that reads as NUL is the device.
std::string dos_names_of_parts(const std::string& path, const std::string& upper, const Components& comps,
                               size_t from, size_t to, std::string* host_dir) {
    std::string result;
    for (size_t k = from; k < to; ++k) {
        if (k > from) result += upper.substr(comps[k - 1].first + comps[k - 1].second,
                                             comps[k].first - comps[k - 1].first - comps[k - 1].second);
        std::string name = path.substr(comps[k].first, comps[k].second);
        std::string shown = upper.substr(comps[k].first, comps[k].second), host, dos;
        if (host_dir->empty() || name == ".") {
        } else if (name == "..") {
            size_t cut = host_dir->find_last_of('/');
            *host_dir = cut == 0 || cut == std::string::npos ? "/" : host_dir->substr(0, cut);
        } else if (!(k + 1 == comps.size() && dos_is_null_device(name.c_str())) &&
                   host_dos_lookup(*host_dir, name, &host, &dos)) {
            shown = dos;
            *host_dir = host_join(*host_dir, host);
        } else {
            host_dir->clear();
        }
        result += shown;
    }
    return result;
}

// The directory part of the path named last, with the drive and its
// current directory then: its DOS form (up to the last component) and its
// host directory. The files of one directory come one after the other.
struct NamedDir {
    std::string key;
    std::string dos;
    std::string host;  // "" when it names nothing
};
NamedDir g_named_dir;

}  // namespace

std::string dos_name_path(const std::string& path) {
    const size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    Components comps;
    for (size_t i = start; i < path.size();) {
        if (is_separator(path[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < path.size() && !is_separator(path[j])) ++j;
        comps.push_back({i, j - i});
        i = j;
    }
    const std::string upper = ascii_upper(path);
    size_t first = 0;
    while (first < comps.size() && capitals_name(path.substr(comps[first].first, comps[first].second))) ++first;
    if (first == comps.size()) return upper;
    const size_t last = comps.size() - 1;
    const size_t dir_end = comps[last].first;  // the directory part, its separators included
    drives_ensure();
    const int drive = start ? (path[0] | 0x20) - 'a' + 1 : g_map.current;
    std::string key = path.substr(0, dir_end) + '\n' + std::to_string(drive) + '\n';
    if (valid_drive(drive)) {
        key += g_map.drives[drive].root_path + '\n';
        for (const std::string& part : g_map.drives[drive].cwd) key += part + '/';
    }
    if (g_named_dir.key != key) {
        g_named_dir = NamedDir{};
        // The directory the first component to look up lies in.
        std::string dir_path = path.substr(0, comps[first].first);
        if (dir_path.size() == start) dir_path += ".";
        DosResolved dir;
        std::string host = dos_resolve_path(dir_path.c_str(), true, &dir) == 0 ? dir.host : "";
        std::string dos = upper.substr(0, comps[first].first);
        if (first < last) {
            dos += dos_names_of_parts(path, upper, comps, first, last, &host);
            dos += upper.substr(comps[last - 1].first + comps[last - 1].second,
                                dir_end - comps[last - 1].first - comps[last - 1].second);
        }
        g_named_dir = NamedDir{key, dos, host};
    }
    std::string host = g_named_dir.host;
    return g_named_dir.dos + dos_names_of_parts(path, upper, comps, last, last + 1, &host) +
           upper.substr(comps[last].first + comps[last].second);
}

int dos_short_name(const char* path, std::string* out) {
    DosResolved r;
    int rc = dos_resolve_path(path, true, &r);
    if (rc) return rc;
    if (r.parts.empty()) return fail(DOS_FILE_NOT_FOUND);
    std::vector<std::string> parent(r.parts.begin(), r.parts.end() - 1);
    if (!host_short_name(host_path_of(g_map.drives[r.drive].root_path, parent), r.parts.back(), out))
        return fail(DOS_FILE_NOT_FOUND);
    return 0;
}

std::string dos_long_form(const std::string& path) {
    DosResolved r;
    if (dos_resolve_path(path.c_str(), true, &r) != 0 || r.parts.empty()) return path;
    std::vector<std::string> parent(r.parts.begin(), r.parts.end() - 1);
    std::string dos;
    if (!host_dos_name(host_path_of(g_map.drives[r.drive].root_path, parent), r.parts.back(), &dos)) return path;
    size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos && path.size() >= 2 && path[1] == ':') cut = 1;
    return (cut == std::string::npos ? std::string() : path.substr(0, cut + 1)) + dos;
}
