// One source of the analysis: open, check, scan.
#include "programs/srcfunc/module_read.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "docjobs/analysis_records.h"
#include "platform/ascii_case.h"
#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/message_log.h"
#include "search/file_list.h"
#include "search/source_reader.h"

namespace {

// The reader is large; one serves every file of the run.
SourceReader reader;
// Shared by read_module and left_out, so one source is handled at a time and read_module cannot be
// nested.
SourceFile file;

// The platform reads a numbered spelling's number in at most five digits.
constexpr unsigned SPELLING_NUMBER_MAX = 99999;
// Free spellings that fail to name a file before it is given no name.
constexpr int SPELLINGS_UNNAMED_MAX = 16;

// Cuts after the last separator, the drive colon included: "C:A.C" gives "A.C". A path without a
// separator comes back whole.
std::string base_name(const std::string& path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The directory of a file relative to the current directory when it lies
// in or below it ("" or "SUB\"), else in full: the documentation job runs
// in the project's directory, and a short path fits its records.
std::string stored_directory(const std::string& full) {
    std::string cwd;
    if (dos_get_cwd(0, &cwd) != 0) return full;
    std::string prefix = std::string(1, static_cast<char>('A' + drive_current() - 1)) + ":\\" + cwd;
    if (!cwd.empty()) prefix += '\\';
    prefix = ascii_upper(prefix);
    if (full.compare(0, prefix.size(), prefix) == 0) return full.substr(prefix.size());
    return full;
}

std::string message_text(const SearchStatus& status) {
    char line1[SEARCH_STATUS_TEXT + 80], line2[SEARCH_STATUS_TEXT];
    search_message(status, line1, sizeof line1, line2, sizeof line2);
    return line1;
}

void say(const std::string& where, const std::string& text) { srcfunc_message(where + ": " + text); }

// Returns 0, not 1, so that read_module can hand the result on and the run continues with the next
// file.
int left_out(ModuleSet* set, const std::string& where, const std::string& why) {
    say(where, why + "; the file is left out");
    set->left_out++;
    source_close(&file);
    return 0;
}

// A name of exactly the field's width still fits, because put_text fills the field without needing
// a terminator.
bool too_long(const std::string& name) { return name.size() > ANALYSIS_NAME_SIZE; }

// Leaves out the definitions and calls whose names do not fit the name
// fields, naming each such name once.
void drop_long_names(const std::string& where, ModuleScan* scan) {
    // Shared by both loops: a long name that is defined and also called is reported once, at its
    // definition.
    std::set<std::string> told;
    auto tell = [&](const std::string& name, uint32_t line) {
        if (!told.insert(name).second) return;
        say(where + ":" + std::to_string(line),
            "the function name " + name + " is longer than 30 characters; its definition and calls are left out");
    };
    std::vector<FunctionDef> defs;
    for (const FunctionDef& d : scan->definitions) {
        if (too_long(d.name)) tell(d.name, d.line);
        else defs.push_back(d);
    }
    std::vector<FunctionCall> calls;
    for (const FunctionCall& c : scan->calls) {
        if (too_long(c.called)) tell(c.called, c.line);
        // A long caller is dropped without a message here, since its definition was already
        // reported in the first loop.
        if (!too_long(c.called) && !too_long(c.caller)) calls.push_back(c);
    }
    scan->definitions.swap(defs);
    scan->calls.swap(calls);
}

// How a file is named in messages: its host path, relative to the working
// directory when it lies below it; its DOS path when it has none.
std::string shown_name(const std::string& dos_path) {
    std::string host;
    if (dos_resolve(dos_path.c_str(), true, &host) != 0) return dos_path;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) {
        std::string here = cwd;
        if (here != "/" && host.compare(0, here.size(), here) == 0 && host.size() > here.size() &&
            host[here.size()] == '/')
            return host.substr(here.size() + 1);
    }
    return host;
}

}  // namespace

int module_error(const SearchStatus& status) {
    srcfunc_message(message_text(status));
    return 1;
}

void srcfunc_message(const std::string& text) {
    if (message_log_active()) message_log_write(text.c_str());
    else std::fprintf(stderr, "srcfunc: %s\n", text.c_str());
}

std::string module_name_for(const std::string& path, const std::set<std::string>& taken) {
    std::string own = base_name(path);
    if (own.size() <= ANALYSIS_MODULE_SIZE && !taken.count(own)) return own;
    std::string short_name;
    if (dos_short_name(path.c_str(), &short_name) != 0) return "";
    if (!taken.count(short_name)) return short_name;
    const std::string dir = path.substr(0, path.size() - own.size());
    // A spelling free in the run that does not name the file is one that
    // another entry of the directory could be made of too (its base is cut),
    // or a name of the directory spelled so. The cut only grows with N, so
    // after a few such spellings none further will name the file: the file
    // has no name then, rather than the run trying numbers without end.
    int unnamed = 0;
    for (unsigned n = 2; n <= SPELLING_NUMBER_MAX && unnamed < SPELLINGS_UNNAMED_MAX; ++n) {
        std::string spelled = dos_numbered_spelling(short_name, n);
        if (spelled.empty()) return "";
        if (taken.count(spelled)) continue;
        if (dos_same_file((dir + spelled).c_str(), path.c_str())) return spelled;
        ++unnamed;
    }
    return "";
}

int read_module(const char* name, ModuleSet* set) {
    SearchStatus status;
    int rc = open_source(false, name, &reader, &file, &status);
    if (rc == SEARCH_LINE_TOO_LONG) return left_out(set, name, "line 1 is longer than 253 characters");
    // A file that cannot be read is left out like one that does not fit:
    // the others are analysed.
    if (rc != SEARCH_OK) return left_out(set, name, message_text(status));

    AnalysedModule m;
    m.directory = stored_directory(file.directory);
    if (!set->seen.insert(file.directory + base_name(file.name)).second) {
        source_close(&file);
        return 0;
    }
    const std::string where = shown_name(file.name);
    m.module = module_name_for(file.name, set->names);
    if (m.module.empty())
        return left_out(set, where, "no module name of at most 12 characters is free for it in this analysis");
    if (file.empty) return 0;

    TokenStream tokens;
    uint32_t long_line = 0;
    if (token_stream_load(&tokens, file.name, &status, &long_line) != SEARCH_OK) {
        if (status.code != SEARCH_LINE_TOO_LONG) return left_out(set, where, message_text(status));
        return left_out(set, where, "line " + std::to_string(long_line) + " is longer than 253 characters");
    }
    source_close(&file);
    scan_functions(&tokens, &m.scan);
    drop_long_names(where, &m.scan);
    set->names.insert(m.module);
    set->modules.push_back(std::move(m));
    return 0;
}
