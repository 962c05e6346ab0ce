// Backup names of sources, alone and for a run.
#include "shell/backup_names.h"

#include <cstring>
#include <map>

#include "platform/ascii_case.h"
#include "platform/dos_drives.h"
#include "platform/dos_files.h"

namespace {

enum { NUMBERED_MAX = 999, COMPARE_BLOCK = 32768 };

}  // namespace

std::string backup_name(const std::string& source, const std::string& extension) {
    // An alias or a numbered spelling stands for the file's own DOS name,
    // which the backup takes after: BLOCK_VALIDITY.BAK for BLOC~CQY.C.
    const std::string path = dos_long_form(source);
    size_t dot = path.rfind('.');
    // A '.' in a directory name is no extension. If dos_long_form gives SRC.V2\MAIN, the dot at 3
    // lies before the separator at 6, so the whole path is kept and "BAK" makes SRC.V2\MAIN.BAK.
    size_t sep = path.find_last_of("\\/:");
    std::string base = path;
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) base = path.substr(0, dot);
    return base + "." + extension;
}

std::string source_identity(const std::string& path) {
    std::string full;
    if (dos_full_path(path.c_str(), &full) == 0) return full;
    return ascii_upper(path);
}

std::vector<std::string> run_backup_names(const std::vector<std::string>& sources, const std::string& extension) {
    std::vector<std::string> names;
    for (const std::string& s : sources) names.push_back(backup_name(s, extension));
    // Reads `names` by reference, so the second call judges the names as the first pass left them.
    // Names are compared by source_identity, so two spellings of one file count as a clash;
    // cleared names are not counted.
    auto shared = [&names]() {
        std::map<std::string, int> uses;
        for (const std::string& n : names)
            if (!n.empty()) ++uses[source_identity(n)];
        std::vector<bool> out;
        for (const std::string& n : names) out.push_back(!n.empty() && uses[source_identity(n)] > 1);
        return out;
    };
    // All clashes are flagged before any name changes; otherwise renaming one of a pair would make
    // the other look unique.
    std::vector<bool> first = shared();
    for (size_t i = 0; i < names.size(); ++i)
        if (first[i]) names[i] = dos_long_form(sources[i]) + "." + extension;
    // The longer names can clash in turn. With "BAK", the sources A.C, A.H and A.C.X first get
    // A.BAK, A.BAK and A.C.BAK; the pair becomes A.C.BAK and A.H.BAK, so A.C and A.C.X now share a
    // name and both are cleared, while A.H keeps its own.
    std::vector<bool> still = shared();
    for (size_t i = 0; i < names.size(); ++i)
        if (still[i]) names[i].clear();
    return names;
}

std::string numbered_backup_name(const std::string& planned, int k) {
    size_t dot = planned.rfind('.');
    size_t sep = planned.find_last_of("\\/:");
    std::string number = "." + std::to_string(k);
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return planned + number;
    return planned.substr(0, dot) + number + planned.substr(dot);
}

bool same_file_content(const std::string& a, const std::string& b) {
    int ha = dos_open(a.c_str(), DOS_READ), hb = dos_open(b.c_str(), DOS_READ);
    bool same = ha >= 0 && hb >= 0;
    static char ba[COMPARE_BLOCK], bb[COMPARE_BLOCK];
    while (same) {
        int32_t na = dos_read(ha, ba, sizeof ba), nb = dos_read(hb, bb, sizeof bb);
        // Different counts mean different contents, and a failed read (negative) makes the result
        // false. Two empty files compare equal: both reads give 0 and the loop ends with `same`
        // still true.
        same = na == nb && na >= 0 && std::memcmp(ba, bb, static_cast<size_t>(na > 0 ? na : 0)) == 0;
        if (na <= 0) break;
    }
    if (ha >= 0) dos_close(ha);
    if (hb >= 0) dos_close(hb);
    return same;
}

int backup_choose(const std::string& source, const std::string& planned, std::string* name) {
    // Numbers are put on `planned` each time, not on the last candidate, so they do not pile up.
    // The first free name ends the search: if A.BAK differs and A.1.BAK is free, the answer is
    // A.1.BAK even when A.2.BAK holds the same bytes.
    for (int k = 0; k <= NUMBERED_MAX; ++k) {
        *name = k == 0 ? planned : numbered_backup_name(planned, k);
        int kind = dos_name_kind(name->c_str());
        if (kind == DOS_NAME_FREE) return BACKUP_COPY;
        if (kind != DOS_NAME_FILE) return BACKUP_REFUSED;
        // A source that bears the backup's name is no backup of itself.
        if (dos_same_file(source.c_str(), name->c_str())) continue;
        // An existing file that cannot be read compares as different, so it is passed over and the
        // next number is tried.
        if (same_file_content(source, *name)) return BACKUP_STANDS;
    }
    return BACKUP_REFUSED;
}
