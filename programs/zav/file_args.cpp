// FILE operands into files: directories, host globs, DOS wildcards, lists.
#include "programs/zav/file_args.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "platform/dos_drives.h"
#include "platform/dos_search.h"
#include "platform/host_fs.h"
#include "platform/host_read.h"
#include "platform/host_walk.h"
#include "programs/zav/drive_map.h"
#include "programs/zav/git_files.h"
#include "programs/zav/path_glob.h"
#include "programs/zav/signals.h"

namespace {

enum {
    // A list line is read up to this; a longer one names no file and is
    // passed over, so that a list without line ends cannot fill the memory.
    LIST_LINE_READ = 4096,
    LIST_END = 0x1A,   // Ctrl-Z ends a list, as DOS text files end
};

// These apply only when no -g glob decided about a file and no positive one was given; they are
// tested against the last part of its path.
const char* const kDefaultGlobs[] = {"*.c", "*.h"};

// True for "." and ".." as well as for dot files; an empty name is not hidden.
bool hidden(const std::string& name) { return !name.empty() && name[0] == '.'; }

std::string base_of(const std::string& rel) {
    size_t cut = rel.rfind('/');
    return cut == std::string::npos ? rel : rel.substr(cut + 1);
}

// A glob's verdict on `rel`: it matches the whole relative path when it
// holds a '/' (a leading one anchors it at the walked directory), else the
// last part of it.
bool glob_matches(const std::string& glob, const std::string& rel) {
    if (glob.find('/') == std::string::npos) return zav_glob_match(glob, base_of(rel));
    // Relative paths here carry neither a leading nor a trailing '/', so both come off the glob:
    // "/lib/" is compared as "lib". The empty check covers a glob that was "/" alone, where
    // nothing is left to pop.
    std::string g = glob[0] == '/' ? glob.substr(1) : glob;
    if (!g.empty() && g.back() == '/') g.pop_back();
    return zav_glob_match(g, rel);
}

// The working directory, asked once: zav never changes it.
const std::string& working_dir() {
    static const std::string cwd = host_path_of("/", host_components("."));
    return cwd;
}

// The absolute, lexically normal form of a host path.
std::string absolute(const std::string& path) {
    // For an empty path, [0] reads the terminating null, so the path counts as relative.
    return host_path_of("/", host_components(path[0] == '/' ? path : host_join(working_dir(), path)));
}

// Whether `path` names something when its names are looked up as DOS
// looks them up (the exact name first, else one alike but for case): only
// the directory of a name that is not there exactly is listed.
bool exists_caseless(const std::string& path) {
    std::vector<std::string> parts = host_components(path[0] == '/' ? path : host_join(working_dir(), path));
    std::string at = "/";
    for (const std::string& part : parts) {
        std::string found;
        if (!host_lookup(at, part, &found)) return false;
        // Goes on with the name as found on disk, not as asked: "SRC/main.c" beside a directory
        // "src" looks for main.c in "src". The next lookup would otherwise be made in a directory
        // that is not there under that spelling.
        at = host_join(at, found);
    }
    return true;
}

// Strips '\r' too, so a list with CRLF line ends gives clean names; blanks inside a name stay: "
// a b.c\r" becomes "a b.c".
std::string trim(const std::string& s) {
    size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Keeps a relative path as the user would write it: with "" or "." as directory the name comes
// back alone, without a "./" before it.
std::string joined(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir == ".") return name;
    return host_join(dir, name);
}

// Turns operands into files. operand() sorts each one by what it names on the host and hands it to
// walk, list, host_glob, dos_wildcard or plain; these end in add, missing or problem. host_glob
// and list_entry send their results back through operand, so a matched directory is walked like
// one that was typed. One object serves a whole command line: `seen` spans all operands, while
// `found` starts again for each. The settings and both output vectors belong to the caller and
// must outlive it.
struct Expander {
    const FileArgSettings& settings;
    std::vector<ZavFile>* files;
    std::vector<std::string>* problems;
    // Host paths already taken, and missing operands under a "\n" prefix, which keeps them apart
    // from absolute paths, as those start with '/'.
    std::unordered_set<std::string> seen;
    bool stopped = false;
    // Counting repeats is what keeps an operand whose files were all taken earlier from being
    // reported as matching nothing.
    size_t found = 0;   // files the operand under way yielded, those taken before included

    // The first spelling wins: after "a.c", the operand "./a.c" has the same absolute path and
    // adds no second entry. Hosts must therefore come in one normal form.
    void add(const std::string& host, const std::string& given) {
        ++found;
        if (seen.insert(host).second) files->push_back({host, given});
    }

    // A name that leads nowhere still becomes an entry, with an empty host, and is not a problem
    // here; whoever uses the files must check for the empty host. It counts as found, so a list of
    // missing names is not called empty.
    void missing(const std::string& given) {
        ++found;
        if (seen.insert("\n" + given).second) files->push_back({"", given});
    }

    void problem(const std::string& text) { problems->push_back(text); }

    // Once true it stays true, so every loop up the call chain unwinds, and zav_expand_files
    // reports the stop.
    bool interrupted() {
        if (!stopped && zav_signal_noted()) stopped = true;
        return stopped;
    }

    // The sources below `root` (absolute), as the walk or git finds them.
    void walk(const std::string& root, const std::string& given) {
        std::vector<std::string> rel;
        bool listed = false;
        if (!settings.no_ignore) {
            std::vector<std::string> tracked;
            int rc = zav_git_files(root, &tracked);
            if (rc == GIT_FILES_LISTED) {
                listed = true;
                take_git_files(root, tracked, &rel);
            } else if (rc == GIT_FILES_NO_GIT) {
                zav_note_no_git(root);
            }
        }
        // The plain walk serves --no-ignore and every answer of git other than a listing.
        if (!listed) walk_dir(root, "", &rel);
        // Comes before the results are used: a walk cut short adds none of its files, and its
        // empty result is not mistaken for a directory without sources.
        if (interrupted()) return;
        // Makes the order independent of how git or the file system lists names. The comparison is
        // by bytes, so "B.c" comes before "a.c".
        std::sort(rel.begin(), rel.end());
        for (const std::string& r : rel) add(host_join(root, r), given);
        if (rel.empty()) {
            std::string what = settings.globs.empty() ? "no *.c or *.h file" : "no file that -g takes";
            problem(given + " is a directory with " + what + (listed ? " that git does not ignore" : "") +
                    (listed ? " (--no-ignore takes those too)" : ""));
        }
    }

    // Git's files, with what the walk leaves out left out as well: hidden
    // names, files -g does not take, links; a submodule is walked as a
    // tree of its own.
    void take_git_files(const std::string& root, const std::vector<std::string>& tracked, std::vector<std::string>* rel) {
        for (const std::string& path : tracked) {
            if (interrupted()) return;
            bool skip = false;
            size_t from = 0;
            // Tests the path part by part. For "src/.x/a.c" it looks at "src", then at ".x", which
            // is hidden and ends the loop. Each directory prefix ("src", "src/.x") is also put to
            // the globs, so a directory that -g leaves out loses its files here as it does in
            // walk_dir.
            for (size_t cut = path.find('/'); !skip; cut = path.find('/', from)) {
                std::string part = path.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
                if (hidden(part)) skip = true;
                if (cut != std::string::npos && !zav_glob_takes(settings, path.substr(0, cut), true)) skip = true;
                // Must come before `from` moves on: npos + 1 wraps to 0, and the scan would start
                // over at the first part.
                if (cut == std::string::npos) break;
                from = cut + 1;
            }
            if (skip) continue;
            std::string host = host_join(root, path);
            int kind = host_path_kind(host, false);
            if (kind == HOST_KIND_FILE && zav_glob_takes(settings, path, false)) rel->push_back(path);
            if (kind == HOST_KIND_DIR) {
                // The inner paths are relative to the submodule, so a glob holding a '/' is
                // anchored there and not at the outer root. The prefix is put back afterwards:
                // "a.c" in "lib" becomes "lib/a.c".
                std::vector<std::string> inner;
                std::vector<std::string> sub;
                int rc = zav_git_files(host, &sub);
                if (rc == GIT_FILES_LISTED) take_git_files(host, sub, &inner);
                else walk_dir(host, "", &inner);
                for (const std::string& r : inner) rel->push_back(path + "/" + r);
            }
        }
    }

    void walk_dir(const std::string& root, const std::string& rel_dir, std::vector<std::string>* rel) {
        if (interrupted()) return;
        std::vector<HostDirEntry> entries;
        std::string dir = rel_dir.empty() ? root : host_join(root, rel_dir);
        // An unreadable directory costs only its own subtree; the walk goes on with its siblings.
        if (int err = host_read_dir(dir, &entries)) {
            problem("cannot read the directory " + dir + ": " + std::strerror(err) + "; its files are left out");
            return;
        }
        for (const HostDirEntry& e : entries) {
            if (hidden(e.name)) continue;
            std::string r = rel_dir.empty() ? e.name : rel_dir + "/" + e.name;
            // A directory left out is never entered, so a later positive glob cannot bring back a
            // file below it: with "!build" and then "build/x.c", x.c is not reached.
            if (e.kind == HOST_KIND_DIR && zav_glob_takes(settings, r, true)) walk_dir(root, r, rel);
            else if (e.kind == HOST_KIND_FILE && zav_glob_takes(settings, r, false)) rel->push_back(r);
        }
    }

    // A host glob, part by part, as the shell expands one; each match is
    // then an operand of its own.
    void host_glob(const std::string& pattern) {
        bool rooted = pattern[0] == '/';
        std::vector<std::string> parts;
        size_t from = 0;
        while (from <= pattern.size()) {
            size_t cut = pattern.find('/', from);
            if (cut == std::string::npos) cut = pattern.size();
            if (cut > from) parts.push_back(pattern.substr(from, cut - from));
            from = cut + 1;
        }
        std::vector<std::string> at = {rooted ? "/" : ""};
        for (size_t i = 0; i < parts.size() && !at.empty(); ++i) {
            const std::string& part = parts[i];
            bool last = i + 1 == parts.size();
            std::vector<std::string> next;
            for (const std::string& base : at) {
                if (interrupted()) return;
                if (!zav_has_glob(part)) {
                    std::string p = joined(base, part);
                    if (host_path_kind(p, true) != HOST_KIND_MISSING) next.push_back(p);
                    continue;
                }
                std::vector<HostDirEntry> entries;
                if (host_read_dir(base.empty() ? "." : base, &entries) != 0) continue;
                for (const HostDirEntry& e : entries) {
                    // As in a shell, a dot name matches only a part that itself begins with a dot.
                    if (hidden(e.name) && part[0] != '.') continue;
                    if (!zav_glob_match(part, e.name)) continue;
                    std::string p = joined(base, e.name);
                    // The next part is looked up inside this match, so before the last part only
                    // directories are of use.
                    if (last || host_path_kind(p, true) == HOST_KIND_DIR) next.push_back(p);
                }
            }
            at.swap(next);
        }
        std::sort(at.begin(), at.end());
        if (at.empty()) problem("'" + pattern + "' matches no file");
        for (const std::string& p : at) operand(p, false);
    }

    // A wildcard in the last part alone, through the DOS directory search.
    void dos_wildcard(const std::string& given) {
        // The search takes DOS patterns, so the operand goes through the drive map first; `given`
        // stays as typed for the records.
        std::string pattern = zav_dos_argument(given);
        DosFindData dta{};
        size_t before = found;
        for (int rc = dos_find_first(pattern.c_str(), 0, &dta); rc == 0; rc = dos_find_next(&dta)) {
            if (interrupted()) return;
            std::string exact, host;
            // A match whose exact name or host path cannot be had is passed over and does not
            // count as found.
            if (!dos_find_exact_path(&dta, &exact) || dos_resolve(exact.c_str(), true, &host) != 0) continue;
            add(host, given);
        }
        if (found == before) problem("'" + given + "' matches no file");
    }

    // A plain name: the file, case-blind, or NAME.C; a directory so
    // named means its sources.
    void plain(const std::string& given) {
        std::string dos = zav_dos_argument(given);
        // Tries the name as written before the one with ".C": "main" prefers a file "main" to
        // "main.c". A directory counts only under the name as written, never with the extension
        // added.
        for (const std::string& candidate : {dos, dos + ".C"}) {
            std::string host;
            if (dos_resolve(candidate.c_str(), true, &host) != 0) continue;
            int kind = host_path_kind(host, true);
            if (kind == HOST_KIND_FILE) return add(host, given);
            if (kind == HOST_KIND_DIR && candidate == dos) return walk(host, given);
        }
        missing(given);
    }

    void list(const std::string& name) {
        std::vector<std::string> entries;
        zav_read_list(name, &entries, problems);
        size_t slash = name.rfind('/');
        // Entries are looked up beside the list: "lists/all.lst" gives "lists/" and "all.lst"
        // gives ".". Standard input has no directory, and the empty string makes list_entry take
        // its entries as written.
        std::string dir = name == "-" ? "" : slash == std::string::npos ? "." : name.substr(0, slash + 1);
        size_t before = found;
        for (const std::string& entry : entries) {
            if (interrupted()) return;
            list_entry(dir, entry);
        }
        if (found == before && !interrupted()) problem("the list file " + name + " names no file");
    }

    // An entry of a list: in the list's directory when it is found there
    // (a wildcard: when it matches there), else as written.
    void list_entry(const std::string& dir, const std::string& entry) {
        if (!dir.empty() && entry[0] != '/') {
            std::string candidate = joined(dir == "./" ? "." : dir, entry);
            int kind = host_path_kind(candidate, true);
            if (kind == HOST_KIND_FILE) return add(absolute(candidate), candidate);
            DosFindData dta{};
            // This search only asks whether there is a first match, and its result is dropped;
            // operand then runs the full search. Without a wildcard, the case-blind lookup
            // decides.
            bool wild = entry.find_first_of("*?") != std::string::npos;
            bool there = kind != HOST_KIND_MISSING ||
                         (wild ? dos_find_first(zav_dos_argument(candidate).c_str(), 0, &dta) == 0
                               : exists_caseless(candidate));
            if (there) return operand(candidate, true);
        }
        operand(entry, true);
    }

    void operand(const std::string& given, bool from_list) {
        // An entry of a list may begin with '@' as part of its name, and a bare "@" is an ordinary
        // name too.
        if (!from_list && given.size() > 1 && given[0] == '@') return list(given.substr(1));
        // What exists under the exact name comes before any pattern reading, so a file really
        // called "a[1].c" is taken as itself.
        int kind = host_path_kind(given, true);
        if (kind == HOST_KIND_FILE) return add(absolute(given), given);
        if (kind == HOST_KIND_DIR) return walk(absolute(given), given);
        if (kind == HOST_KIND_OTHER) return problem(given + " is not a regular file");
        size_t slash = given.rfind('/');
        std::string dir_part = slash == std::string::npos ? "" : given.substr(0, slash);
        std::string last = slash == std::string::npos ? given : given.substr(slash + 1);
        if (zav_has_glob(dir_part) || last.find('[') != std::string::npos) return host_glob(given);
        if (last.find_first_of("*?") != std::string::npos) return dos_wildcard(given);
        plain(given);
    }
};

}  // namespace

// False when the list could not be opened or read to its end; entries read before an error stay in
// *entries. A signal ends the reading without making the result false, so the caller has to ask
// for it separately.
bool zav_read_list(const std::string& name, std::vector<std::string>* entries, std::vector<std::string>* problems) {
    std::FILE* in = nullptr;
    int rc = host_open_list(name, &in);
    if (rc == HOST_READ_NOT_REGULAR) {
        problems->push_back("the list file " + name + " is not a regular file or a pipe");
        return false;
    }
    if (rc == HOST_READ_MISSING) {
        problems->push_back("the list file " + name + " does not exist");
        return false;
    }
    if (rc) {
        problems->push_back("the list file " + name + " cannot be read: " + std::strerror(errno));
        return false;
    }
    bool whole = true;
    std::string line;
    long number = 0;
    while (!zav_signal_noted()) {
        int got = host_read_line(in, LIST_LINE_READ, &line);
        if (got == 0) break;
        if (got < 0) {
            problems->push_back("the list file " + name + " cannot be read past line " + std::to_string(number) +
                                ": " + std::strerror(errno));
            whole = false;
            break;
        }
        ++number;
        // Text before Ctrl-Z on the same line still counts, so the line is cut here and the loop
        // left only after the entry is stored.
        size_t end = line.find(static_cast<char>(LIST_END));
        if (end != std::string::npos) line.erase(end);
        if (got == 2) {
            problems->push_back("line " + std::to_string(number) + " of the list file " + name + " is longer than " +
                                std::to_string(LIST_LINE_READ) + " characters and names no file");
        } else {
            std::string entry = trim(line);
            // Tested after trimming, so an indented ';' also starts a comment line.
            if (!entry.empty() && entry[0] != ';') entries->push_back(entry);
        }
        if (end != std::string::npos) break;
    }
    std::fclose(in);
    return whole;
}

// The last matching glob decides: "*.c" then "!gen.c" leaves gen.c out, while the reverse order
// takes it.
bool zav_glob_takes(const FileArgSettings& settings, const std::string& rel, bool dir) {
    int verdict = 0;   // 1 taken, -1 left out, 0 no glob matched
    bool any_positive = false;
    for (const std::string& g : settings.globs) {
        bool negative = !g.empty() && g[0] == '!';
        if (!negative) any_positive = true;
        const std::string glob = negative ? g.substr(1) : g;
        if (glob.empty()) continue;
        // A positive glob such as "*.y" speaks of files; it neither stops the descent into "src"
        // nor lets in a directory that a negative one left out.
        if (dir && !negative) continue;
        if (glob_matches(glob, rel)) verdict = negative ? -1 : 1;
    }
    if (verdict != 0 || dir) return verdict >= 0;
    // Positive globs replace the defaults, negative ones only narrow them: "!gen.c" alone still
    // takes main.c.
    if (any_positive) return false;
    for (const char* g : kDefaultGlobs)
        if (zav_glob_match(g, base_of(rel))) return true;
    return false;
}

bool zav_expand_files(const std::vector<std::string>& operands, const FileArgSettings& settings,
                      std::vector<ZavFile>* files, std::vector<std::string>* problems) {
    // The values follow the order of Expander's members, so a new member must be placed with this
    // line in mind.
    Expander x{settings, files, problems, {}, false, 0};
    for (const std::string& op : operands) {
        if (x.interrupted()) break;
        x.found = 0;
        x.operand(op, false);
    }
    // False only for an interruption, when *files may be incomplete; problems do not stop the
    // expansion and are for the caller to judge.
    return !x.interrupted();
}
