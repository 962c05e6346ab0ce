// Translated copies of "@" list files with absolute host paths.
#include "programs/zav/list_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/dos_drives.h"
#include "platform/host_read.h"
#include "programs/zav/child_run.h"
#include "programs/zav/drive_map.h"
#include "platform/dos_search.h"

namespace {

enum {
    LIST_LINE_MAX = 78,     // characters of a list line before its end
    // What a line is read up to: a longer line cannot name a file, and
    // srcfind reports it; past this bound the rest of it is passed over,
    // so that a list without line ends cannot fill the memory.
    LIST_READ_MAX = 4096,
};

std::string trim(const std::string& s) {
    size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool is_entry(const std::string& line) { return !line.empty() && line[0] != ';'; }

bool found(const std::string& dos_pattern) {
    DosFindData dta{};
    return dos_find_first(dos_pattern.c_str(), 0, &dta) == 0;
}

// The host file a relative entry names where srcfind looks for it (in the
// list's directory, host `list_dir` and DOS `dos_list_dir`, else from the
// working directory), when the DOS path srcfind forms does not name it
// (zav_dos_path_names): "" otherwise.
std::string host_needing_dos_names(const std::string& entry, const std::string& list_dir,
                                   const std::string& dos_list_dir) {
    struct stat st;
    bool root = !dos_list_dir.empty() && dos_list_dir.back() == '\\';
    const std::pair<std::string, std::string> places[] = {
        {list_dir + entry, dos_list_dir.empty() ? "" : dos_list_dir + (root ? "" : "\\") + entry},
        {entry, entry},
    };
    if (!zav_may_need_dos_names(entry)) return "";
    for (const auto& [host, dos] : places) {
        if (dos.empty() || lstat(host.c_str(), &st) != 0) continue;
        if (zav_dos_path_names(dos, host)) return "";
        std::error_code ec;
        return host[0] == '/' ? host : (std::filesystem::current_path(ec) / host).string();
    }
    return "";
}

// The entry as srcfind should read it from the copy.
std::string translated(const std::string& entry, const std::string& dos_list_dir, const std::string& list_dir) {
    std::string host = entry[0] == '/' ? entry : host_needing_dos_names(entry, list_dir, dos_list_dir);
    if (!host.empty()) {
        std::string dos = dos_from_host(host);
        return dos.empty() ? entry : dos;
    }
    bool root = !dos_list_dir.empty() && dos_list_dir.back() == '\\';
    std::string candidate = dos_list_dir + (root ? "" : "\\") + entry;
    if (!dos_list_dir.empty() && found(candidate)) return candidate;
    return entry;
}

}  // namespace

bool zav_translate_list(const std::string& host_list, const std::string& scratch) {
    std::FILE* in = nullptr;
    if (host_open_regular(host_list, &in)) return false;
    std::vector<std::string> lines;
    bool needs_copy = false;
    for (std::string line; host_read_line(in, LIST_READ_MAX, &line) > 0;) {
        size_t eof = line.find('\x1A');
        if (eof != std::string::npos) {
            line.erase(eof);
            lines.push_back(line);
            break;
        }
        lines.push_back(line);
    }
    std::fclose(in);
    size_t slash = host_list.find_last_of('/');
    const std::string list_dir = slash == std::string::npos ? "" : host_list.substr(0, slash + 1);
    std::string dos_dir = dos_from_host(slash == std::string::npos ? "." : list_dir);
    if (dos_dir.size() > 3 && dos_dir.back() == '\\') dos_dir.pop_back();
    for (const std::string& line : lines) {
        std::string entry = trim(line);
        if (is_entry(entry) && (entry[0] == '/' || !host_needing_dos_names(entry, list_dir, dos_dir).empty()))
            needs_copy = true;
    }
    if (!needs_copy) return false;
    std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) {
        std::string entry = trim(line);
        std::string shown = is_entry(entry) ? translated(entry, dos_dir, list_dir) : line;
        // A translation that no list line can hold keeps the line as it was.
        out << (shown.size() <= LIST_LINE_MAX ? shown : line) << "\n";
    }
    return static_cast<bool>(out);
}

std::string zav_list_refusal(const std::vector<std::string>& files) {
    for (const std::string& f : files) {
        if (f.size() < 2 || f[0] != '@') continue;
        std::FILE* in = nullptr;
        int rc = host_open_regular(f.substr(1), &in);
        if (in) std::fclose(in);
        if (rc == HOST_READ_NOT_REGULAR) return "the list file " + f.substr(1) + " is not a regular file";
    }
    return "";
}

std::vector<std::string> zav_translate_list_args(std::vector<std::string>* files) {
    std::vector<std::string> copies;
    for (std::string& f : *files) {
        if (f.size() < 2 || f[0] != '@') continue;
        std::string copy = zav_scratch_file("list");
        if (copy.empty()) continue;
        if (zav_translate_list(f.substr(1), copy)) {
            f = "@" + copy;
            copies.push_back(copy);
        } else {
            // The scratch file is of no use when no copy was completed.
            unlink(copy.c_str());
        }
    }
    return copies;
}
