// Host file system helpers below the DOS services.
#include "platform/host_fs.h"

#include "platform/ascii_case.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <unistd.h>
#include <unordered_map>

bool host_same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ascii_upper(a) == ascii_upper(b);
}

std::string host_join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string host_path_of(const std::string& root, const std::vector<std::string>& parts) {
    std::string path = root;
    for (const std::string& part : parts) path = host_join(path, part);
    return path;
}

std::vector<std::string> host_components(const std::string& path) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char buf[4096];
        if (getcwd(buf, sizeof buf)) full = host_join(buf, full);
    }
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= full.size()) {
        size_t end = full.find('/', pos);
        if (end == std::string::npos) end = full.size();
        std::string part = full.substr(pos, end - pos);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    return parts;
}

namespace {

// Listings of directories kept for case-insensitive lookups (the names in
// one block: reading a listing stays cheap also when it is not kept).
//
// A listing is used again only while the directory's device, inode,
// modification and status change times are what they were when it was
// read, so that names created, removed or renamed since (by this process or
// another) are seen. Times have a granularity (a clock tick, two seconds on
// some file systems): a change made in the same tick as the listing was
// read could leave them alike, so a listing of a directory modified shortly
// before it was read is not kept. A later change then always moves the
// modification time on.
struct Listing {
    std::string dir;
    uint64_t used = 0;  // g_use_clock at its last use
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime = {};
    struct timespec ctime = {};
    std::string names;   // the entries' host names, each ended by a zero byte
    // Where each name begins in `names`, in order of the names in capitals
    // and, among names alike but for case, in byte order: a lookup is a
    // binary search. Built with the listing, when it holds many names
    // (empty otherwise: the names are looked through one by one).
    std::vector<uint32_t> order;
    // The DOS names of the entries (platform/dos_names.h), worked out when
    // a lookup first needs them: where each name begins, its DOS name and
    // short name, and the entry of each alias.
    bool named = false;
    std::vector<uint32_t> at;
    std::vector<std::string> dos, short_name;
    std::unordered_map<std::string, uint32_t> alias_of;
};

// Listings kept: at most this many, of at most this many names together
// (a listing costs about 100 bytes a name once its DOS names are worked
// out). A search names every directory it passes through, more than once
// (zav before and after its search, srcfind between), so a tree of a few
// hundred directories is kept whole.
enum { LISTINGS_MAX = 1024, LISTED_NAMES_MAX = 100000 };
// How long before the read the directory's last change must lie for its
// listing to be kept: file systems that keep whole seconds (or two, as FAT
// does) need seconds; one whose times carry a fraction of a second stamps
// them from the kernel's coarse clock, which moves on at every tick (10 ms
// at the slowest, 100 Hz): a change after the read is stamped later than
// a time more than a tick old. Twice the slowest tick; a directory that a
// program has just filled (zav's list for srcfind) is then kept after
// 20 ms, not read again for every name looked up in it meanwhile.
constexpr int64_t kSettledWholeNs = 3000000000LL;
constexpr int64_t kSettledFineNs = 20000000LL;

// By directory; a node stays where it is until it is dropped.
std::unordered_map<std::string, Listing> g_listings;
size_t g_listed_names = 0;  // names of the kept listings together
// Counts the uses of kept listings: the one used longest ago makes room.
// The directories above those a walk goes through are used all along, and
// a large one (a tree's include directory) costs far more to read and name
// again than a leaf directory.
uint64_t g_use_clock = 0;

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool listing_current(const Listing& l, const struct stat& st) {
    return l.dev == st.st_dev && l.ino == st.st_ino && same_time(l.mtime, st.st_mtim) &&
           same_time(l.ctime, st.st_ctim);
}

Listing* find_listing(const std::string& dir) {
    auto it = g_listings.find(dir);
    if (it == g_listings.end()) return nullptr;
    it->second.used = ++g_use_clock;
    return &it->second;
}

size_t names_of(const Listing& l) { return static_cast<size_t>(std::count(l.names.begin(), l.names.end(), '\0')); }

void drop_listing(std::unordered_map<std::string, Listing>::iterator it) {
    g_listed_names -= names_of(it->second);
    g_listings.erase(it);
}

// <0, 0, >0 as a is before, alike to or after b in capitals.
int compare_upper(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(ascii_upper(*a));
        unsigned char y = static_cast<unsigned char>(ascii_upper(*b));
        if (x != y || x == 0) return x - y;
    }
}

// Listings of fewer names are searched name by name: sorting them would
// cost more than the few lookups most of them see.
constexpr size_t kIndexedNames = 64;

void index_listing(Listing* l) {
    l->order.clear();
    for (size_t at = 0; at < l->names.size(); at += strlen(l->names.data() + at) + 1)
        l->order.push_back(static_cast<uint32_t>(at));
    if (l->order.size() < kIndexedNames) {
        l->order.clear();
        return;
    }
    const char* base = l->names.data();
    std::sort(l->order.begin(), l->order.end(), [base](uint32_t a, uint32_t b) {
        int c = compare_upper(base + a, base + b);
        return c != 0 ? c < 0 : strcmp(base + a, base + b) < 0;
    });
}

// Reads the entries of `dir` (whose state before the read is `st`) into
// *out, not indexed. false when the directory cannot be read.
bool read_listing(const std::string& dir, const struct stat& st, Listing* out) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    out->dir = dir;
    out->dev = st.st_dev;
    out->ino = st.st_ino;
    out->mtime = st.st_mtim;
    out->ctime = st.st_ctim;
    out->names.clear();
    out->named = false;
    out->at.clear();
    out->dos.clear();
    out->short_name.clear();
    out->alias_of.clear();
    while (struct dirent* e = readdir(d)) {
        const char* entry = e->d_name;
        if (strcmp(entry, ".") == 0 || strcmp(entry, "..") == 0) continue;
        out->names.append(entry, strlen(entry) + 1);
    }
    closedir(d);
    out->order.clear();
    return true;
}

// Whether the directory's last change of names lies far enough before
// `now` for a later one to move its modification time on.
bool settled(const struct stat& st, const struct timespec& now) {
    const int64_t age_ns = (int64_t(now.tv_sec) - int64_t(st.st_mtim.tv_sec)) * 1000000000LL +
                           (int64_t(now.tv_nsec) - int64_t(st.st_mtim.tv_nsec));
    return age_ns > (st.st_mtim.tv_nsec != 0 ? kSettledFineNs : kSettledWholeNs);
}

// Keeps a listing, replacing an older one of the same directory or, when
// the table is full, the one used longest ago.
void keep_listing(Listing&& l) {
    l.used = ++g_use_clock;
    if (auto old = g_listings.find(l.dir); old != g_listings.end()) drop_listing(old);
    const size_t names = names_of(l);
    while (!g_listings.empty() && (g_listings.size() >= LISTINGS_MAX || g_listed_names + names > LISTED_NAMES_MAX)) {
        auto victim = g_listings.begin();
        for (auto it = g_listings.begin(); it != g_listings.end(); ++it)
            if (it->second.used < victim->second.used) victim = it;
        drop_listing(victim);
    }
    g_listed_names += names;
    std::string dir = l.dir;
    g_listings.emplace(std::move(dir), std::move(l));
}

// Calls fn(entry) for each host name of the listing that matches `name`
// case-insensitively, in byte order.
template <typename Fn>
void each_alike(const Listing& l, const std::string& name, Fn fn) {
    const char* base = l.names.data();
    const char* key = name.c_str();
    if (l.order.empty()) {
        std::vector<const char*> alike;
        for (size_t at = 0; at < l.names.size(); at += strlen(base + at) + 1)
            if (compare_upper(base + at, key) == 0) alike.push_back(base + at);
        std::sort(alike.begin(), alike.end(), [](const char* a, const char* b) { return strcmp(a, b) < 0; });
        for (const char* entry : alike) fn(entry);
        return;
    }
    auto first = std::lower_bound(l.order.begin(), l.order.end(), key, [base](uint32_t at, const char* k) {
        return compare_upper(base + at, k) < 0;
    });
    for (auto it = first; it != l.order.end() && compare_upper(base + *it, key) == 0; ++it) fn(base + *it);
}

// Works out the DOS names of the listing's entries, once.
void name_listing(Listing* l) {
    if (l->named) return;
    std::vector<std::string> hosts;
    for (size_t at = 0; at < l->names.size(); at += strlen(l->names.data() + at) + 1) {
        l->at.push_back(static_cast<uint32_t>(at));
        hosts.emplace_back(l->names.data() + at);
    }
    DosDirNames names;
    dos_names_of(hosts, &names);
    l->dos = std::move(names.dos);
    l->short_name = std::move(names.short_name);
    for (uint32_t i = 0; i < l->at.size(); ++i) {
        if (l->dos[i] != ascii_upper(hosts[i])) l->alias_of.emplace(l->dos[i], i);
        if (l->short_name[i] != l->dos[i]) l->alias_of.emplace(l->short_name[i], i);
    }
    l->named = true;
}

// The entry that the alias or numbered spelling `name` names in the
// listing: its host name, or nullptr.
const char* aliased_entry(Listing* l, const std::string& name) {
    if (name.find('~') == std::string::npos) return nullptr;
    name_listing(l);
    std::string key = ascii_upper(name);
    auto it = l->alias_of.find(key);
    if (it != l->alias_of.end()) return l->names.data() + l->at[it->second];
    std::string stem, ext;
    bool maybe_cut = false;
    if (!dos_spelling_parts(key, &stem, &ext, &maybe_cut)) return nullptr;
    const char* only = nullptr;
    for (uint32_t i = 0; i < l->at.size(); ++i) {
        if (!dos_spelling_fits(l->short_name[i], stem, ext, maybe_cut)) continue;
        if (only) return nullptr;  // two entries it can be made of: it names none
        only = l->names.data() + l->at[i];
    }
    return only;
}

// The current listing of the directory whose state is `st`: the kept one
// while its times still match, else one read now (indexed and kept when the
// directory has settled, else left in *fresh for the one lookup at hand,
// which a search name by name answers sooner than an index would be built).
// nullptr when it cannot be read.
Listing* listing_of(const std::string& dir, const struct stat& st, Listing* fresh) {
    if (Listing* l = find_listing(dir); l && listing_current(*l, st)) return l;
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    if (!read_listing(dir, st, fresh)) {
        host_listing_forget(dir);
        return nullptr;
    }
    if (!settled(st, now)) {
        host_listing_forget(dir);
        return fresh;
    }
    index_listing(fresh);
    keep_listing(std::move(*fresh));
    return find_listing(dir);
}

}  // namespace

bool host_lookup(const std::string& dir, const std::string& name, std::string* found) {
    struct stat st;
    // A kept listing that is current answers at once (the exact name when
    // it is there, as below).
    bool dir_known = find_listing(dir) && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (dir_known) {
        int kept = host_lookup_kept(dir, st, name, found);
        if (kept >= 0) return kept == 1;
    }
    std::string exact = host_join(dir, name);
    struct stat exact_st;
    if (lstat(exact.c_str(), &exact_st) == 0) {
        *found = name;
        return true;
    }
    if (!dir_known && (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) return false;
    Listing fresh;
    Listing* l = listing_of(dir, st, &fresh);
    if (!l) return false;
    // The first match in byte order of the host names, else the entry of
    // an alias or a numbered spelling.
    const char* best = nullptr;
    each_alike(*l, name, [&](const char* entry) {
        if (!best) best = entry;
    });
    if (!best) best = aliased_entry(l, name);
    if (!best) return false;
    *found = best;
    return true;
}

int host_lookup_kept(const std::string& dir, const struct stat& dir_st, const std::string& name,
                     std::string* found) {
    Listing* l = find_listing(dir);
    if (!l || !listing_current(*l, dir_st)) return -1;
    // The exact name when it is there, else the first alike in byte order,
    // else the entry of an alias or a numbered spelling.
    const char* best = nullptr;
    bool exact = false;
    each_alike(*l, name, [&](const char* entry) {
        if (!best) best = entry;
        if (name == entry) exact = true;
    });
    if (!best) best = aliased_entry(l, name);
    if (!best) return 0;
    *found = exact ? name : best;
    return 1;
}

bool host_listing_kept(const std::string& dir) { return find_listing(dir) != nullptr; }

bool host_entries_named(const std::string& dir, const std::string& name, std::vector<std::string>* names) {
    names->clear();
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    Listing fresh;
    const Listing* l = listing_of(dir, st, &fresh);
    if (!l) return false;
    each_alike(*l, name, [&](const char* entry) { names->emplace_back(entry); });
    return true;
}

namespace {

// Whether the entry `host_name` is sure to have its name in capitals as its
// DOS name and short name without a look at its directory: a name in
// capitals that a DOS path carries comes first in byte order of the names
// alike but for case, so it owns that name.
bool plain_capitals(const std::string& host_name, bool need_short) {
    for (char c : host_name)
        if (c >= 'a' && c <= 'z') return false;
    return dos_carries_name(host_name) && (!need_short || dos_short_form(host_name));
}

// The entry of the listing at `entry` (a name in its block): its index.
size_t entry_index(const Listing& l, const char* entry) {
    // The entries' places ascend with their order in `at`.
    auto it = std::lower_bound(l.at.begin(), l.at.end(), static_cast<uint32_t>(entry - l.names.data()));
    return static_cast<size_t>(it - l.at.begin());
}

// The DOS name (short: the short name) of the entry `host_name` of `dir`.
bool entry_dos_name(const std::string& dir, const std::string& host_name, bool short_name, std::string* out) {
    if (plain_capitals(host_name, short_name)) {
        *out = host_name;
        return true;
    }
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    Listing fresh;
    Listing* l = listing_of(dir, st, &fresh);
    if (!l) return false;
    name_listing(l);
    bool found = false;
    each_alike(*l, host_name, [&](const char* entry) {
        if (found || host_name != entry) return;
        size_t i = entry_index(*l, entry);
        *out = short_name ? l->short_name[i] : l->dos[i];
        found = true;
    });
    return found;
}

}  // namespace

bool host_dos_name(const std::string& dir, const std::string& host_name, std::string* dos) {
    return entry_dos_name(dir, host_name, false, dos);
}

bool host_short_name(const std::string& dir, const std::string& host_name, std::string* out) {
    return entry_dos_name(dir, host_name, true, out);
}

bool host_dos_lookup(const std::string& dir, const std::string& name, std::string* host, std::string* dos) {
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    Listing fresh;
    Listing* l = listing_of(dir, st, &fresh);
    if (!l) return false;
    const char* best = nullptr;
    each_alike(*l, name, [&](const char* entry) {
        if (!best || name == entry) best = entry;
    });
    if (!best) best = aliased_entry(l, name);
    if (!best) return false;
    *host = best;
    if (plain_capitals(*host, false)) {
        *dos = *host;
        return true;
    }
    name_listing(l);
    *dos = l->dos[entry_index(*l, best)];
    return true;
}

bool host_dos_names(const std::string& dir, std::vector<std::string>* hosts, std::vector<std::string>* dos) {
    hosts->clear();
    dos->clear();
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    Listing fresh;
    Listing* l = listing_of(dir, st, &fresh);
    if (!l) return false;
    name_listing(l);
    for (uint32_t i = 0; i < l->at.size(); ++i) {
        hosts->emplace_back(l->names.data() + l->at[i]);
        dos->push_back(l->dos[i]);
    }
    return true;
}

void host_listing_forget(const std::string& dir) {
    if (auto it = g_listings.find(dir); it != g_listings.end()) drop_listing(it);
}

int host_dos_error(int err, int not_found) {
    switch (err) {
    case ENOENT: return not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DOS_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return DOS_TOO_MANY_FILES;
    case EBADF: return DOS_INVALID_HANDLE;
    case EEXIST: return DOS_FILE_EXISTS;
    case EXDEV: return DOS_NOT_SAME_DEVICE;
    default: return DOS_ACCESS_DENIED;
    }
}

bool host_read_only(const std::string& path, const struct stat& st) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return access(path.c_str(), W_OK) != 0;
}

int host_attributes(const std::string& path, const std::string& name, const struct stat& st) {
    int attr = 0;
    if (S_ISDIR(st.st_mode)) {
        attr |= DOS_ATTR_DIRECTORY;
    } else {
        attr |= DOS_ATTR_ARCHIVE;
        if (host_read_only(path, st)) attr |= DOS_ATTR_READONLY;
    }
    if (!name.empty() && name[0] == '.') attr |= DOS_ATTR_HIDDEN;
    return attr;
}
