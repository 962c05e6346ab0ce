// Backup names of sources, alone and for a run.
#include "shell/backup_names.h"

#include <map>

#include "platform/dos_drives.h"

std::string backup_name(const std::string& path, const std::string& extension) {
    size_t dot = path.rfind('.');
    size_t sep = path.find_last_of("\\/:");
    std::string base = path;
    // A dot inside a directory name is no extension: in V1.2\MAKE it lies before the separator, so
    // the whole path is kept and the extension appended.
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) base = path.substr(0, dot);
    return base + "." + extension;
}

std::string source_identity(const std::string& path) {
    std::string full;
    if (dos_full_path(path.c_str(), &full) == 0) return full;
    for (char& c : full = path)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return full;
}

std::vector<std::string> run_backup_names(const std::vector<std::string>& sources, const std::string& extension) {
    std::vector<std::string> names;
    for (const std::string& s : sources) names.push_back(backup_name(s, extension));
    // Reads names by reference, so the second call judges the list after renaming; empty names
    // never count as shared.
    auto shared = [&names]() {
        std::map<std::string, int> uses;
        for (const std::string& n : names)
            if (!n.empty()) ++uses[source_identity(n)];
        std::vector<bool> out;
        for (const std::string& n : names) out.push_back(!n.empty() && uses[source_identity(n)] > 1);
        return out;
    };
    std::vector<bool> first = shared();
    for (size_t i = 0; i < names.size(); ++i)
        if (first[i]) names[i] = sources[i] + "." + extension;
    // Renaming can make new clashes: with BAK, a.c, a.h and a.c.x now give a.c.BAK, a.h.BAK and
    // a.c.BAK, so the first and third are cleared.
    std::vector<bool> still = shared();
    for (size_t i = 0; i < names.size(); ++i)
        if (still[i]) names[i].clear();
    return names;
}
