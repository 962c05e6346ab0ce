// DOS directory search (find first / find next) and the wildcard matcher.
//
// find first reads the whole directory once, keeps the names that match
// and pass the attribute filter, sorts them by their upper-case names and
// stores the list as a snapshot in a small table; the caller's reserved
// bytes name the snapshot and the position in it. The table is bounded:
// when it is full, the least recently used snapshot is dropped, so that a
// caller abandoning a search never exhausts it, while nested searches (a
// directory walk) keep theirs. A find next on a dropped, finished or
// damaged search record ends the search with "no more files".
//
// Search state in DosFindData::reserved:
// OFFSET SIZE MEANING
//   0     1  5Ah, marks a record set up by find first
//   1     1  snapshot slot
//   2     4  generation of the slot when the search began
//   6     4  index of the next result
//  10    11  zero
#include "platform/dos_search.h"

#include "platform/ascii_case.h"
#include "platform/dos_clock.h"
#include "platform/dos_drives.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/dos_resolve.h"
#include "platform/host_fs.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

enum { SNAPSHOT_SLOTS = 64, STATE_MARK = 0x5A };

struct Found {
    std::string name;      // DOS form, upper case "NAME.EXT"
    std::string host_name;
    // The entry's status is taken when it is returned, unless the directory
    // did not tell its kind (a link, an unknown kind): then when it is found.
    bool settled = false;
    bool regular = false;  // the directory told a regular file
    uint8_t attr = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t size = 0;
};

struct Snapshot {
    bool used = false;
    uint32_t generation = 0;
    uint64_t last_use = 0;
    int drive = 0;  // the directory searched: drive and host names
    std::vector<std::string> parts;
    std::string host;  // its host path
    int attr = 0;      // the search attribute
    bool to_read = false;  // the files returned are opened (dos_find_first_to_read)
    std::vector<Found> entries;
    // The descriptor opened for the entry returned last (a search for
    // reading), kept for dos_open_found; -1 when none.
    int found_fd = -1;
    struct stat found_st = {};
    uint32_t found_next = 0;  // the record's index of the next result with it
};

Snapshot g_slots[SNAPSHOT_SLOTS];
uint64_t g_use_clock = 0;

int fail(int code) {
    dos_set_error(code);
    return -1;
}

// Glob match of one name part: '*' any run, '?' exactly one character.
bool match_part(const char* pat, size_t pat_len, const char* text, size_t text_len) {
    size_t p = 0, t = 0;
    size_t star = SIZE_MAX, star_t = 0;
    while (t < text_len) {
        if (p < pat_len && (pat[p] == '?' || ascii_upper(pat[p]) == ascii_upper(text[t]))) {
            ++p;
            ++t;
        } else if (p < pat_len && pat[p] == '*') {
            star = p++;
            star_t = t;
        } else if (star != SIZE_MAX) {
            p = star + 1;
            t = ++star_t;
        } else {
            return false;
        }
    }
    while (p < pat_len && pat[p] == '*') ++p;
    return p == pat_len;
}

// The volume label as DOS returns it: a '.' after the eighth character.
std::string dotted_label(const std::string& label) {
    if (label.size() <= 8) return label;
    return label.substr(0, 8) + "." + label.substr(8);
}

void fill(DosFindData* dta, const Found& f) {
    dta->attr = f.attr;
    dta->time = f.time;
    dta->date = f.date;
    dta->size = f.size;
    memset(dta->name, 0, sizeof dta->name);
    memcpy(dta->name, f.name.data(), std::min(f.name.size(), sizeof dta->name - 1));
}

void put_u32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t get_u32(const uint8_t* at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
    return value;
}

// Closes the descriptor the snapshot keeps for its last entry, if any.
void release_found(Snapshot* snap) {
    if (snap->found_fd >= 0) close(snap->found_fd);
    snap->found_fd = -1;
}

// A free slot, else the least recently used one.
int take_slot() {
    int best = 0;
    for (int i = 0; i < SNAPSHOT_SLOTS; ++i) {
        if (!g_slots[i].used) return i;
        if (g_slots[i].last_use < g_slots[best].last_use) best = i;
    }
    return best;
}

// Splits a pattern into its directory part (as a DOS path to resolve) and
// its name pattern.
void split_pattern(const std::string& pattern, std::string* dir, std::string* name) {
    size_t sep = pattern.find_last_of("\\/");
    size_t drive_end = pattern.size() >= 2 && pattern[1] == ':' ? 2 : 0;
    if (sep == std::string::npos) {
        *dir = pattern.substr(0, drive_end) + ".";
        *name = pattern.substr(drive_end);
        return;
    }
    // "\X" and "C:\X" keep their root separator.
    *dir = sep == drive_end ? pattern.substr(0, sep + 1) : pattern.substr(0, sep);
    *name = pattern.substr(sep + 1);
}

bool attr_allowed(int entry_attr, int search_attr) {
    const int special = DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY;
    return (entry_attr & special & ~search_attr) == 0;
}

// Takes the status of the entry `f` of directory `dir`: false when it is
// gone, is no file or directory (stat follows links: a broken link fails
// here) or its attributes do not pass the filter. With `opened`, a regular
// file is opened for the status, and *opened gets the descriptor (-1 when
// it did not open so) and *opened_st its status.
bool settle(const std::string& dir, Found* f, int search_attr, int* opened, struct stat* opened_st) {
    if (opened) *opened = -1;
    if (f->settled) return true;
    std::string host = host_join(dir, f->host_name);
    struct stat st;
    int fd = opened && f->regular ? open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        fd = -1;
    }
    if (fd < 0 && stat(host.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
    int attr = host_attributes(host, f->host_name, st);
    if (!attr_allowed(attr, search_attr)) {
        if (fd >= 0) close(fd);
        return false;
    }
    f->settled = true;
    f->attr = static_cast<uint8_t>(attr);
    dos_pack_time(static_cast<long long>(st.st_mtime), &f->date, &f->time);
    f->size = S_ISDIR(st.st_mode)         ? 0
              : st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu
                                          : static_cast<uint32_t>(st.st_size);
    if (opened) {
        *opened = fd;
        *opened_st = st;
    }
    return true;
}

// Adds the entry `host_name` of directory `dir`, whose DOS name is
// `dos_name`, to *out when its attributes pass the filter. The kind the
// directory tells (`type`, DT_UNKNOWN when none) filters at once; the
// status of a file or directory is taken later, when it is returned.
void add_entry(const std::string& dir, const std::string& host_name, unsigned char type, const std::string& dos_name,
               int search_attr, std::vector<Found>* out) {
    Found f;
    f.name = dos_name;
    f.host_name = host_name;
    f.regular = type == DT_REG;
    if (type == DT_REG || type == DT_DIR) {
        int attr = (type == DT_DIR ? DOS_ATTR_DIRECTORY : 0) | (host_name[0] == '.' ? DOS_ATTR_HIDDEN : 0);
        if (!attr_allowed(attr, search_attr)) return;
    } else if (type != DT_LNK && type != DT_UNKNOWN) {
        return;  // a device, a pipe, a socket
    } else if (!settle(dir, &f, search_attr, nullptr, nullptr)) {
        return;
    }
    out->push_back(std::move(f));
}

// A pattern without wildcards finds the entry that path resolution takes
// for it, under its DOS name; its matcher compares base and extension
// apart, so a pattern ending in '.' (an empty extension) names the name
// without the dot. A device name finds no file. false: the pattern has
// wildcards.
bool collect_named(const std::string& dir, const std::string& name_pattern, int search_attr,
                   std::vector<Found>* out) {
    if (name_pattern.find_first_of("*?") != std::string::npos) return false;
    std::string name = name_pattern;
    if (!name.empty() && name.back() == '.') name.pop_back();
    std::string host, dos;
    if (name.empty() || dos_device_name(name) || !host_lookup(dir, name, &host)) return true;
    if (host_dos_name(dir, host, &dos)) add_entry(dir, host, DT_UNKNOWN, dos, search_attr, out);
    if (!out->empty()) return true;
    // What resolution took is no file or directory (a broken link): the
    // other names alike but for case, in byte order, are looked at.
    std::vector<std::string> alike;
    host_entries_named(dir, name, &alike);
    for (const std::string& other : alike)
        if (out->empty() && other != host && host_dos_name(dir, other, &dos))
            add_entry(dir, other, DT_UNKNOWN, dos, search_attr, out);
    return true;
}

struct Listed {
    std::string host;
    std::string upper;
    unsigned char type;
};

void collect_entries(const std::string& dir, const std::string& name_pattern, int search_attr,
                     std::vector<Found>* out) {
    if (collect_named(dir, name_pattern, search_attr, out)) return;
    std::vector<Listed> listed;
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (struct dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        listed.push_back(Listed{e->d_name, ascii_upper(e->d_name), e->d_type});
    }
    closedir(d);
    // Most directories hold only names that are their own DOS names in
    // capitals; names alike but for case, and names a DOS path cannot
    // carry, take the directory's DOS names.
    bool plain = true;
    std::unordered_set<std::string> uppers;
    for (const Listed& l : listed)
        if (!dos_carries_name(l.host) || !uppers.insert(l.upper).second) plain = false;
    std::unordered_map<std::string, std::string> dos_of;
    if (!plain) {
        std::vector<std::string> hosts, dos;
        if (host_dos_names(dir, &hosts, &dos))
            for (size_t i = 0; i < hosts.size(); ++i) dos_of.emplace(hosts[i], dos[i]);
    }
    // A wildcard matches the name in capitals (the long form of an entry
    // that goes by its alias) or the DOS name.
    for (const Listed& l : listed) {
        std::string dos = l.upper;
        if (!plain) {
            auto it = dos_of.find(l.host);
            if (it == dos_of.end()) continue;  // come or gone since the directory was read
            dos = it->second;
        }
        if (!dos_wildcard_match(name_pattern.c_str(), l.upper.c_str()) &&
            (dos == l.upper || !dos_wildcard_match(name_pattern.c_str(), dos.c_str())))
            continue;
        add_entry(dir, l.host, l.type, dos, search_attr, out);
    }
    // Byte order of the DOS names, each unique in its directory.
    std::sort(out->begin(), out->end(), [](const Found& a, const Found& b) { return a.name < b.name; });
}

}  // namespace

bool dos_wildcard_match(const char* pattern, const char* name) {
    const char* pat_dot = strrchr(pattern, '.');
    const char* name_dot = strrchr(name, '.');
    size_t pat_base = pat_dot ? static_cast<size_t>(pat_dot - pattern) : strlen(pattern);
    size_t name_base = name_dot ? static_cast<size_t>(name_dot - name) : strlen(name);
    const char* pat_ext = pat_dot ? pat_dot + 1 : "";
    const char* name_ext = name_dot ? name_dot + 1 : "";
    return match_part(pattern, pat_base, name, name_base) &&
           match_part(pat_ext, strlen(pat_ext), name_ext, strlen(name_ext));
}

namespace {

int start_search(const char* pattern, int attr, bool to_read, DosFindData* dta) {
    memset(dta->reserved, 0, sizeof dta->reserved);
    if (!pattern || !*pattern) return fail(DOS_PATH_NOT_FOUND);
    std::string dir_path, name_pattern;
    split_pattern(pattern, &dir_path, &name_pattern);
    DosResolved dir;
    int rc = dos_resolve_path(dir_path.c_str(), true, &dir);
    if (rc) return fail(rc == DOS_FILE_NOT_FOUND ? DOS_PATH_NOT_FOUND : rc);
    struct stat st;
    if (stat(dir.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail(DOS_PATH_NOT_FOUND);

    std::vector<Found> entries;
    if (attr & DOS_ATTR_VOLUME) {
        // The volume bit asks for the label of the drive and nothing else.
        std::string label = dotted_label(drive_label(dir.drive));
        if (!label.empty() && dos_wildcard_match(name_pattern.c_str(), label.c_str())) {
            Found f;
            f.name = label;
            f.settled = true;
            f.attr = DOS_ATTR_VOLUME;
            dos_pack_time(static_cast<long long>(st.st_mtime), &f.date, &f.time);
            entries.push_back(f);
        }
    } else if (!name_pattern.empty()) {
        collect_entries(dir.host, name_pattern, attr, &entries);
    }
    if (entries.empty()) return fail(DOS_NO_MORE_FILES);

    int slot = take_slot();
    Snapshot& snap = g_slots[slot];
    release_found(&snap);
    snap.used = true;
    snap.generation += 1;
    snap.last_use = ++g_use_clock;
    snap.drive = dir.drive;
    snap.parts = std::move(dir.parts);
    snap.host = std::move(dir.host);
    snap.attr = attr;
    snap.to_read = to_read;
    snap.entries = std::move(entries);
    dta->reserved[0] = STATE_MARK;
    dta->reserved[1] = static_cast<uint8_t>(slot);
    put_u32(dta->reserved + 2, snap.generation);
    put_u32(dta->reserved + 6, 0);
    return dos_find_next(dta);
}

}  // namespace

int dos_find_first(const char* pattern, int attr, DosFindData* dta) { return start_search(pattern, attr, false, dta); }

int dos_find_first_to_read(const char* pattern, int attr, DosFindData* dta) {
    return start_search(pattern, attr, true, dta);
}

namespace {

// The live snapshot that a search record names, or nullptr.
Snapshot* snapshot_of(const DosFindData* dta) {
    const uint8_t* state = dta->reserved;
    int slot = state[1];
    if (state[0] != STATE_MARK || slot >= SNAPSHOT_SLOTS) return nullptr;
    Snapshot& snap = g_slots[slot];
    if (!snap.used || snap.generation != get_u32(state + 2)) return nullptr;
    return &snap;
}

}  // namespace

bool dos_find_exact_path(const DosFindData* dta, std::string* path) {
    const Snapshot* snap = snapshot_of(dta);
    uint32_t next = get_u32(dta->reserved + 6);
    if (!snap || next == 0 || next > snap->entries.size()) return false;
    const Found& f = snap->entries[next - 1];
    if (f.host_name.empty()) return false;  // the volume label
    *path = std::string(1, static_cast<char>('A' + snap->drive - 1)) + ":";
    for (const std::string& part : snap->parts) *path += "\\" + part;
    // A host file named as the null device opens under its alias.
    *path += "\\" + (dos_is_null_device(f.host_name.c_str()) ? f.name : f.host_name);
    return true;
}

int dos_find_next(DosFindData* dta) {
    Snapshot* live = snapshot_of(dta);
    if (!live) return fail(DOS_NO_MORE_FILES);
    Snapshot& snap = *live;
    release_found(&snap);
    uint32_t index = get_u32(dta->reserved + 6);
    // An entry gone since the search began is passed over.
    int fd = -1;
    struct stat st;
    while (index < snap.entries.size() &&
           !settle(snap.host, &snap.entries[index], snap.attr, snap.to_read ? &fd : nullptr, &st))
        ++index;
    if (index >= snap.entries.size()) {
        // The search is over: its snapshot is given up.
        snap.used = false;
        snap.entries.clear();
        dta->reserved[0] = 0;
        return fail(DOS_NO_MORE_FILES);
    }
    if (fd >= 0) {
        // One descriptor is held at a time: an abandoned search keeps none.
        for (Snapshot& other : g_slots) release_found(&other);
        snap.found_fd = fd;
        snap.found_st = st;
        snap.found_next = index + 1;
    }
    snap.last_use = ++g_use_clock;
    fill(dta, snap.entries[index]);
    put_u32(dta->reserved + 6, index + 1);
    return 0;
}

int dos_find_take_descriptor(const DosFindData* dta, struct stat* st) {
    Snapshot* snap = snapshot_of(dta);
    if (!snap || snap->found_fd < 0 || get_u32(dta->reserved + 6) != snap->found_next) return -1;
    int fd = snap->found_fd;
    *st = snap->found_st;
    snap->found_fd = -1;
    return fd;
}
