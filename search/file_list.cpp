#include "search/file_list.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "platform/dos_find.h"
#include "platform/dos_path.h"
#include "screen/text_util.h"
#include "shell/env_path.h"

namespace {

enum { RESOLVED_PATH_SIZE = 160 };  // an INCLUDE entry (66) and a name (80)

bool is_separator(char c) { return c == '\\' || c == '/'; }
bool has_wildcard(const char* s) { return strpbrk(s, "*?") != nullptr; }

void copy_cut(char* out, size_t size, const char* text) {
    if (size == 0) return;
    size_t n = strnlen(text, size - 1);
    memcpy(out, text, n);
    out[n] = 0;
}

// "DIR" + '\' + "NAME" into out[size]; no second '\' after a root. false
// when it does not fit (out then holds it cut).
bool join_path(char* out, size_t size, const char* dir, const char* name) {
    size_t d = strlen(dir);
    bool sep = d > 0 && !is_separator(dir[d - 1]);
    int n = snprintf(out, size, "%s%s%s", dir, sep ? "\\" : "", name);
    return n >= 0 && static_cast<size_t>(n) < size;
}

// The wildcard match of `it` joined to its directory into name[size].
// 1, or -1 with SEARCH_PATH_TOO_LONG when it does not fit.
int yield_match(FileArgIter* it, char* name, size_t size, SearchStatus* status) {
    it->matched = true;
    if (join_path(name, size, it->dir, it->dta.name)) return 1;
    std::string whole = std::string(it->dir) + "\\" + it->dta.name;
    search_fail(status, SEARCH_PATH_TOO_LONG, static_cast<int>(size) - 1, whole.c_str());
    return -1;
}

bool found(const char* pattern) {
    DosFindData dta{};
    return find_first(pattern, 0, &dta) == 1;
}

// Makes the list entry `line` the argument to expand: in the list file's
// directory when it is found there, else as written.
void take_list_entry(FileArgIter* it, const char* line) {
    char candidate[FILE_ARG_SIZE];
    if (it->list_dir[0]) {
        if (join_path(candidate, sizeof candidate, it->list_dir, line) && found(candidate)) {
            copy_cut(it->arg, sizeof it->arg, candidate);
            it->pending = true;
            return;
        }
    }
    copy_cut(it->arg, sizeof it->arg, line);
    it->pending = true;
}

// Reads list lines until one names a file. 1 an entry taken, 0 end of the
// list, -1 error.
int next_list_entry(FileArgIter* it, SearchStatus* status) {
    char line[FILE_LIST_LINE_SIZE];
    int length = 0;
    for (;;) {
        int rc = line_read(&it->list_in, line, sizeof line, &length, status);
        if (rc != LINE_READ) return rc == LINE_END ? 0 : -1;
        if (length > 0 && line[length - 1] == '\n') line[--length] = 0;
        char* text = text_trim(line);
        if (text[0] == 0 || text[0] == ';') continue;
        take_list_entry(it, text);
        return 1;
    }
}

// The directory of a source path in full form (path_directory), formed
// anew unless `memo` holds it.
int source_directory(const char* path, char* out, size_t size, SourceDirMemo* memo) {
    const char* sep = strrchr(path, '\\');
    const char* slash = strrchr(path, '/');
    if (!sep || (slash && slash > sep)) sep = slash;
    std::string part = sep ? std::string(path, static_cast<size_t>(sep - path)) : std::string();
    if (part.empty() && strchr(path, ':')) part = std::string(path, 2);
    std::string cwd;
    int drive = part.size() >= 2 && part[1] == ':' ? ((part[0] | 0x20) - 'a' + 1) : 0;
    if (dos_get_cwd(drive, &cwd) != 0) return 0;
    cwd = std::to_string(drive ? drive : drive_current()) + cwd;
    if (!memo->result.empty() && part == memo->part && cwd == memo->cwd) {
        if (memo->result.size() + 1 > size) return 0;
        memcpy(out, memo->result.c_str(), memo->result.size() + 1);
        return 1;
    }
    if (!path_directory(path, out, size)) return 0;
    memo->part = part;
    memo->cwd = cwd;
    memo->result = out;
    return 1;
}

// Finds and opens the source path, else the path with ".C". Returns the
// handle or -1; `opened` gets the name that opened.
int open_with_default_ext(const char* path, char* opened) {
    size_t len = strlen(path);
    if (len <= SOURCE_NAME_MAX) {
        int h = dos_open(path, DOS_READ);
        if (h >= 0) {
            memcpy(opened, path, len + 1);
            return h;
        }
    }
    if (len + 2 <= SOURCE_NAME_MAX) {
        char with_ext[SOURCE_NAME_MAX + 1];
        snprintf(with_ext, sizeof with_ext, "%s.C", path);
        int h = dos_open(with_ext, DOS_READ);
        if (h >= 0) {
            memcpy(opened, with_ext, len + 3);
            return h;
        }
    }
    return -1;
}

}  // namespace

int file_arg_begin(FileArgIter* it, const char* argument, SearchStatus* status) {
    file_arg_end(it);
    // The state a walk reads before it writes it (one argument per file on
    // a long command line: the rest is left as it is).
    it->list_dir[0] = 0;
    it->dir[0] = 0;
    it->matched = false;
    if (strlen(argument) >= sizeof it->arg)
        return search_fail(status, SEARCH_PATH_TOO_LONG, static_cast<int>(sizeof it->arg) - 1, argument);
    if (argument[0] != '@') {
        copy_cut(it->arg, sizeof it->arg, argument);
        it->pending = true;
        return SEARCH_OK;
    }
    const char* name = argument + 1;
    // The list file's directory as path_split gives it: upper case, '\'
    // between its parts, so that the names formed with it are all DOS form.
    path_split(name, it->list_dir, nullptr, nullptr);
    it->list_handle = dos_open(name, DOS_READ);
    if (it->list_handle < 0) return search_fail(status, SEARCH_CANT_OPEN_LIST, 0, name);
    it->list = true;
    line_reader_attach(&it->list_in, it->list_handle);
    return SEARCH_OK;
}

int file_arg_next(FileArgIter* it, char* name, size_t size, SearchStatus* status) {
    it->matched = false;
    for (;;) {
        if (it->wild) {
            if (find_next(&it->dta) == 1) return yield_match(it, name, size, status);
            it->wild = false;
            continue;
        }
        if (it->pending) {
            it->pending = false;
            if (!has_wildcard(it->arg)) {
                copy_cut(name, size, it->arg);
                return 1;
            }
            // A wildcard argument: its matches, named with their full
            // directory. One that matches nothing yields nothing.
            if (!path_directory(it->arg, it->dir, sizeof it->dir)) continue;
            // Each match is opened as soon as it is returned.
            if (find_first_to_read(it->arg, 0, &it->dta) != 1) continue;
            it->wild = true;
            return yield_match(it, name, size, status);
        }
        if (!it->list) return 0;
        int rc = next_list_entry(it, status);
        if (rc <= 0) return rc;
    }
}

void file_arg_end(FileArgIter* it) {
    if (it->list_handle >= 0) dos_close(it->list_handle);
    it->list_handle = -1;
    it->list = false;
    it->wild = false;
    it->pending = false;
    it->matched = false;
}

const DosFindData* file_arg_found(const FileArgIter* it) { return it->matched ? &it->dta : nullptr; }

int open_source(bool include, const char* name, SourceReader* r, SourceFile* f, SearchStatus* status,
                const DosFindData* found, SourceAhead* ahead) {
    source_close(f);
    SourceDirMemo memo = std::move(f->last_dir);
    *f = SourceFile{};
    f->last_dir = std::move(memo);
    char resolved[RESOLVED_PATH_SIZE] = {};
    if (include) search_env_path(resolved, sizeof resolved, name, "INCLUDE");
    else copy_cut(resolved, sizeof resolved, name);
    if (resolved[0] == 0) return search_fail(status, SEARCH_CANT_FIND_INPUT, 0, name);
    if (strlen(name) >= sizeof resolved && !include)
        return search_fail(status, SEARCH_PATH_TOO_LONG, SOURCE_NAME_MAX, name);
    if (strlen(resolved) > SOURCE_NAME_MAX)
        return search_fail(status, SEARCH_PATH_TOO_LONG, SOURCE_NAME_MAX, resolved);

    char opened[SOURCE_NAME_MAX + 1] = {};
    // Sources are read in large blocks that go straight to the host: a disk
    // buffer for each would only cost its setting up. A file this process
    // buffers already (one it writes) is still read through its buffer.
    int handle = -1;
    {
        DosBufferScope unbuffered(0);
        if (found && strlen(resolved) <= SOURCE_NAME_MAX) {
            handle = dos_open_found(found, DOS_READ);
            if (handle >= 0) memcpy(opened, resolved, strlen(resolved) + 1);
        } else if (ahead && ahead->open_as && strlen(resolved) <= SOURCE_NAME_MAX) {
            handle = dos_open(ahead->open_as, DOS_READ);
            if (handle >= 0) memcpy(opened, resolved, strlen(resolved) + 1);
        }
        if (handle < 0) handle = open_with_default_ext(resolved, opened);
    }
    if (handle < 0) return search_fail(status, SEARCH_CANT_OPEN_INPUT, 0, resolved);
    // The directory is taken from the name as it opened, before the
    // capitals: the host names match it exactly, which resolves faster.
    char dir[PATH_TEXT_SIZE] = {};
    if (!source_directory(opened, dir, sizeof dir, &f->last_dir)) {
        dos_close(handle);
        return search_fail(status, SEARCH_CANT_OPEN_INPUT, 0, resolved);
    }
    if (strlen(dir) + 1 > SOURCE_DIR_MAX) {
        dos_close(handle);
        std::string shown = std::string(dir) + "\\";
        return search_fail(status, SEARCH_PATH_TOO_LONG, SOURCE_DIR_MAX, shown.c_str());
    }
    // The name in capitals, each component its DOS name: a host name that
    // a DOS path cannot carry, or one of names alike but for case, is
    // named by its alias, so that the records lead back to this file.
    std::string named = dos_name_path(opened);
    if (named.size() > SOURCE_NAME_MAX) {
        dos_close(handle);
        return search_fail(status, SEARCH_PATH_TOO_LONG, SOURCE_NAME_MAX, named.c_str());
    }
    f->handle = handle;
    memcpy(f->name, named.c_str(), named.size() + 1);
    size_t dir_len = strlen(dir);  // it fits with its '\\' (checked above)
    memcpy(f->directory, dir, dir_len);
    f->directory[dir_len] = '\\';
    f->directory[dir_len + 1] = 0;

    if (ahead) {
        ahead->digest = dos_take_digest(handle, &ahead->context);
        if (ahead->digest) return SEARCH_OK;
    }
    return source_read_first(r, f, status);
}

int source_read_first(SourceReader* r, SourceFile* f, SearchStatus* status) {
    reader_attach(r, f->handle, f->name);
    int rc = reader_read_line(r);
    if (rc == LINE_READ) return SEARCH_OK;
    if (rc == LINE_ERROR) {
        if (status) *status = r->status;
        source_close(f);
        return r->status.code;
    }
    f->empty = true;
    source_close(f);
    return SEARCH_OK;
}

void source_close(SourceFile* f) {
    if (f->handle >= 0) dos_close(f->handle);
    f->handle = -1;
}

int queue_include(IncludeQueue* q, const char* name, SearchStatus* status) {
    for (int i = 0; i < q->count; ++i)
        if (strcmp(q->names[i], name) == 0) return SEARCH_OK;
    if (q->count >= SEARCH_MAX_INCLUDES)
        return search_fail(status, SEARCH_TOO_MANY_INCLUDES, SEARCH_MAX_INCLUDES, "");
    copy_cut(q->names[q->count++], INCLUDE_NAME_SIZE, name);
    return SEARCH_OK;
}
