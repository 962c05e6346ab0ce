// srcfind's argument vector; a module's messages and where its progress
// screen stood.
#include "programs/zav/child_run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ascii_case.h"
#include "platform/host_read.h"
#include "platform/host_scratch.h"
#include "platform/message_log.h"
#include "programs/zav/drive_map.h"
#include "programs/zav/record_print.h"

namespace {

// What a line of a child's log is read up to: a screen row is 80 cells (in
// UTF-8 at most 240 bytes), a message some hundred characters; more is
// passed over.
constexpr size_t kLogLineMax = 8192;

}  // namespace

namespace {

enum { SCREEN_ROWS = 25 };

bool starts_with(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string trim(const std::string& s) {
    size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    size_t last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

// The row without the frame and shadow characters of a window (the box
// drawing and block ranges U+2500..U+259F, three bytes E2 94..96 in
// UTF-8), trimmed.
std::string row_text(const std::string& row) {
    std::string out;
    for (size_t i = 0; i < row.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(row[i]);
        if (c == 0xE2 && i + 2 < row.size()) {
            unsigned char c1 = static_cast<unsigned char>(row[i + 1]);
            if (c1 >= 0x94 && c1 <= 0x96) {
                i += 2;
                out += ' ';
                continue;
            }
        }
        out += row[i];
    }
    return trim(out);
}

// The snapshots of a screen log, each as its 25 rows without frames.
std::vector<std::vector<std::string>> snapshots(const std::string& screen_log, long from) {
    std::vector<std::vector<std::string>> all;
    std::FILE* in = nullptr;
    if (host_open_regular(screen_log, &in)) return all;
    if (from > 0 && std::fseek(in, from, SEEK_SET) != 0) {
        std::fclose(in);
        return all;
    }
    std::string line;
    int take = 0;
    while (host_read_line(in, kLogLineMax, &line) > 0) {
        if (take > 0) {
            all.back().push_back(row_text(line));
            --take;
            continue;
        }
        if (starts_with(line, "--- screen ")) {
            all.emplace_back();
            take = SCREEN_ROWS;
        }
    }
    std::fclose(in);
    return all;
}

}  // namespace

namespace {

// The scratch directory of this run's data directory; "" none.
std::string g_scratch_dir;
std::string g_scratch_served;   // the data directory

std::string temporary_dir() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && tmp[0] ? tmp : "/tmp";
}

void remove_scratch_dir() { host_scratch_dir_remove(g_scratch_dir); }

}  // namespace

void zav_scratch_init(const std::string& data_dir) {
    if (!g_scratch_dir.empty()) return;
    g_scratch_served = data_dir;
    g_scratch_dir = host_scratch_dir(temporary_dir(), "zav", data_dir);
    if (!g_scratch_dir.empty()) std::atexit(remove_scratch_dir);
}

std::string zav_scratch_file(const char* what) {
    if (!g_scratch_dir.empty()) {
        std::string path = host_scratch_file(g_scratch_dir, std::string("zav-") + what);
        // Another command that ended meanwhile removed the directory, which
        // it found empty: it is made again.
        if (path.empty() && host_scratch_dir(temporary_dir(), "zav", g_scratch_served) == g_scratch_dir)
            path = host_scratch_file(g_scratch_dir, std::string("zav-") + what);
        if (!path.empty()) return path;
    }
    std::string path = temporary_dir() + "/zav-" + what + "-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0) return "";
    close(fd);
    return path;
}

std::string zav_visible(const std::string& text) {
    std::string out;
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\t') {
            out += ' ';
        } else if (c < 0x20 || c == 0x7F) {
            out += '^';
            out += static_cast<char>(c ^ 0x40);
        } else {
            out += ch;
        }
    }
    return out;
}

std::vector<std::vector<std::string>> zav_screen_snapshots(const std::string& screen_log, long from) {
    return snapshots(screen_log, from);
}

const char* zav_job_marker(SrcfindJob kind) {
    switch (kind) {
    case SrcfindJob::texts: return "*GTS*";
    case SrcfindJob::replace_search: return "*SAR*";
    case SrcfindJob::identifiers: break;
    }
    return "*GIP*";
}

std::vector<std::string> zav_child_argv(const std::string& srcfind_path, SrcfindJob kind,
                                        const std::string& options, const std::string& list,
                                        const std::vector<std::string>& files) {
    std::vector<std::string> argv = {srcfind_path, "*ZAV*", zav_job_marker(kind)};
    if (!options.empty()) argv.push_back("-" + options);
    argv.push_back("--");
    // An "@" list of identifiers or texts is a file argument too.
    argv.push_back(!list.empty() && list[0] == '@' ? zav_dos_argument(list) : list);
    for (const std::string& f : files) argv.push_back(zav_dos_argument(f));
    return argv;
}

void zav_name_arguments_as_given(std::vector<std::string>* messages, const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        std::string given = !arg.empty() && arg[0] == '@' ? arg.substr(1) : arg;
        std::string dos = zav_dos_argument(given);
        if (dos == given) continue;
        std::string wanted = "[" + ascii_upper(dos) + "]";
        for (std::string& m : *messages) {
            std::string up = ascii_upper(m);
            size_t at = up.find(wanted);
            if (at != std::string::npos) m.replace(at, wanted.size(), "[" + given + "]");
        }
    }
    // Any other file the module names in DOS form ("[W:\\UTIL.C]", a
    // wildcard's match) becomes its host path when it exists.
    for (std::string& m : *messages) {
        for (size_t at = m.find('['); at != std::string::npos; at = m.find('[', at + 1)) {
            size_t end = m.find(']', at);
            if (end == std::string::npos || end < at + 4 || m[at + 2] != ':' || m[at + 3] != '\\') continue;
            std::string dos = m.substr(at + 1, end - at - 1);
            std::string host = zav_host_name(dos, "");
            if (!host.empty()) m.replace(at + 1, dos.size(), host);
        }
    }
}

namespace {

// A fact line after its mark: "CODE NUMBER TEXT". false when it is none.
bool parse_fact(const std::string& rest, ModuleFact* fact) {
    char* end = nullptr;
    long code = std::strtol(rest.c_str(), &end, 10);
    if (end == rest.c_str() || *end != ' ') return false;
    const char* at = end + 1;
    long number = std::strtol(at, &end, 10);
    if (end == at || *end != ' ') return false;
    fact->code = static_cast<int>(code);
    fact->number = number;
    fact->text = end + 1;
    return true;
}

}  // namespace

void zav_module_log(const std::string& message_log, std::vector<std::string>* messages,
                    std::vector<ModuleFact>* facts) {
    messages->clear();
    facts->clear();
    std::FILE* in = nullptr;
    if (host_open_regular(message_log, &in)) return;
    const char mark = static_cast<char>(MESSAGE_LOG_FACT_MARK);
    std::string line;
    while (host_read_line(in, kLogLineMax, &line) > 0) {
        if (!line.empty() && line[0] == mark) {
            // A message of its own that begins with the mark has it doubled.
            if (line.size() > 1 && line[1] == mark) {
                line.erase(0, 1);
            } else {
                ModuleFact fact;
                fact.message = messages->size();
                if (parse_fact(line.substr(1), &fact)) facts->push_back(fact);
                continue;
            }
        }
        line = zav_visible(line);
        size_t press = line.find("Press any key");
        if (press != std::string::npos) line.erase(press);
        line = trim(line);
        if (!line.empty()) messages->push_back(line);
    }
    std::fclose(in);
}

std::vector<std::string> zav_child_messages(const std::string& message_log) {
    std::vector<std::string> messages;
    std::vector<ModuleFact> facts;
    zav_module_log(message_log, &messages, &facts);
    return messages;
}
