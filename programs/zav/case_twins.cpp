// Names alike but for case.
#include "programs/zav/case_twins.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "platform/dos_search.h"
#include "platform/host_fs.h"

namespace {

// "a, b and c".
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    // The first name is tested before the last, so a single name gets no separator.
    for (size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return out;
}

}  // namespace

void zav_tell_wildcard_twins(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        // Only a wildcard can match several names here; list files and plain names are passed
        // over.
        if (file.empty() || file[0] == '@' || file.find_first_of("*?") == std::string::npos) continue;
        size_t cut = file.find_last_of('/');
        std::string dir = cut == std::string::npos ? "." : file.substr(0, cut + 1);
        std::string pattern = host_upper(cut == std::string::npos ? file : file.substr(cut + 1));
        // opendir would take a wildcard in the directory part literally.
        if (dir.find_first_of("*?") != std::string::npos) continue;
        std::map<std::string, std::vector<std::string>> alike;  // DOS name -> host names
        // A directory that cannot be opened leaves the map empty, so nothing is told about it.
        if (DIR* d = opendir(dir.c_str())) {
            while (struct dirent* e = readdir(d)) {
                std::string dos = host_upper(e->d_name);
                if (e->d_name[0] != '.' && dos_wildcard_match(pattern.c_str(), dos.c_str()))
                    alike[dos].push_back(e->d_name);
            }
            closedir(d);
        }
        for (auto& [dos, names] : alike) {
            if (names.size() < 2) continue;
            // readdir gives names in no fixed order; sorting puts the one named as searched first.
            std::sort(names.begin(), names.end());
            std::fprintf(stderr,
                         "zav: %s differ only in case, which the suite's DOS names cannot tell apart: '%s' "
                         "searches %s alone (name the others one by one to search them)\n",
                         joined(names).c_str(), file.c_str(), names[0].c_str());
        }
    }
}

std::string zav_twins_note(const std::string& host_dir, const std::string& dos_name, const std::string& shown) {
    // Lives as long as the process, so later calls for the same directory and DOS name return "".
    static std::set<std::string> told;
    std::vector<std::string> names;
    if (!host_entries_named(host_dir, dos_name, &names) || names.size() < 2) return "";
    // Entered only once twins are found; a different `shown` does not bring the note again.
    if (!told.insert(host_join(host_dir, dos_name)).second) return "";
    std::sort(names.begin(), names.end());
    return "zav: " + joined(names) + " differ only in case, which the suite's DOS names cannot tell apart: the " +
           "hits of each are printed as " + shown;
}
