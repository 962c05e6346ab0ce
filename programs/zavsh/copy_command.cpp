// COPY source [destination]: the source is read through a DOS handle and
// written into a new file beside the destination, which then takes the
// destination's place (dos_replace). The destination gets the source's
// date and time, as DOS gives them.
#include "programs/zavsh/copy_command.h"

#include <cstdio>
#include <cstring>

#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/dos_replace.h"
#include "platform/process.h"
#include "programs/zavsh/shell_output.h"

namespace {

enum { COPY_BLOCK = 32768, COPY_OK = 0, COPY_FAILED = 1 };

bool is_switch(const std::string& w) {
    if (w.size() == 2 && w[0] == '/') return true;
    return w.size() == 3 && w[0] == '/' && w[1] == '-';
}

bool switch_known(const std::string& w) {
    static const char* const known[] = {"/A", "/B", "/V", "/Y", "/-Y"};
    for (const char* k : known)
        if (strcasecmp(w.c_str(), k) == 0) return true;
    return false;
}

int report(const char* what, const std::string& name) {
    shell_error("COPY: %s: %s", what, name.c_str());
    return COPY_FAILED;
}

const char* open_error_text(int code) {
    switch (code) {
    case DOS_FILE_NOT_FOUND: return "file not found";
    case DOS_PATH_NOT_FOUND: return "path not found";
    case DOS_INVALID_DRIVE: return "invalid drive";
    case DOS_TOO_MANY_FILES: return "too many open files";
    default: return "access denied";
    }
}

// The base name of a DOS path: after its last '\', '/' or drive colon.
std::string base_name(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos && path.size() >= 2 && path[1] == ':') cut = 1;
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool ends_with_separator(const std::string& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/' || path.back() == ':');
}

// The destination file for `source`: `dest` itself, or the source's name
// in `dest` when that names a directory.
std::string destination_file(const std::string& source, const std::string& dest) {
    if (dest.empty()) return base_name(source);
    if (dos_is_null_device(dest.c_str())) return dest;
    int attr = dos_get_attr(dest.c_str());
    bool directory = (attr >= 0 && (attr & DOS_ATTR_DIRECTORY)) || ends_with_separator(dest);
    if (!directory) return dest;
    return ends_with_separator(dest) ? dest + base_name(source) : dest + "\\" + base_name(source);
}

// Copies from handle `in` to handle `to`; 0 or the failing step's text.
const char* copy_data(int in, int to) {
    static char block[COPY_BLOCK];
    for (;;) {
        int32_t n = dos_read(in, block, sizeof block);
        if (n < 0) return "read error";
        if (n == 0) return nullptr;
        int32_t w = dos_write(to, block, static_cast<uint32_t>(n));
        if (w < 0) return "write error";
        if (w < n) return "insufficient disk space";
    }
}

int copy_open_files(const std::string& source, const std::string& dest) {
    int in = dos_open(source.c_str(), DOS_READ);
    if (in < 0) return report(open_error_text(dos_error()), source);
    int rc = COPY_OK;
    if (dos_is_null_device(dest.c_str())) {
        int null = dos_open(dest.c_str(), DOS_WRITE);
        const char* err = null < 0 ? "too many open files" : copy_data(in, null);
        if (err) rc = report(err, source);
        if (null >= 0) dos_close(null);
        dos_close(in);
        return rc;
    }
    DosReplace r;
    // A new file takes the source's permission bits, owner and group (a
    // backup of a private file is private); one that existed keeps its own.
    if (dos_replace_open(dest.c_str(), &r, in) < 0) {
        rc = report(open_error_text(dos_error()), dest);
        dos_close(in);
        return rc;
    }
    const char* err = copy_data(in, r.handle);
    uint16_t date = 0, time = 0;
    if (!err && dos_get_ftime(in, &date, &time) == 0 && dos_set_ftime(r.handle, date, time) != 0)
        err = "write error";
    dos_close(in);
    if (err) {
        dos_replace_cancel(&r);
        return report(err, dest);
    }
    if (dos_replace_commit(&r) != 0) return report("cannot replace the file", dest);
    return COPY_OK;
}

}  // namespace

int copy_command(const std::vector<std::string>& args, int out) {
    std::vector<std::string> names;
    for (const std::string& a : args) {
        if (!is_switch(a)) {
            names.push_back(a);
        } else if (!switch_known(a)) {
            return report("invalid switch", a);
        }
    }
    if (names.empty()) {
        shell_error("COPY: required parameter missing");
        return COPY_FAILED;
    }
    if (names.size() > 2) return report("too many parameters", names[2]);
    const std::string& source = names[0];
    if (source.find_first_of("*?") != std::string::npos) return report("wildcards are not supported", source);
    std::string dest = destination_file(source, names.size() > 1 ? names[1] : "");
    if (dos_same_file(source.c_str(), dest.c_str())) return report("file cannot be copied onto itself", source);

    // From here on SIGINT, SIGTERM and SIGHUP wait until zavsh ends: the
    // copy is done or undone whole, and the exit status says which.
    process_hold_signals(true);
    int rc = copy_open_files(source, dest);
    if (rc == COPY_OK) shell_print(out, "        1 file(s) copied\r\n");
    return rc;
}
