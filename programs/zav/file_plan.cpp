#include "programs/zav/file_plan.h"

#include <cstdio>

#include "platform/dos_drives.h"
#include "programs/zav/drive_map.h"
#include "programs/zav/include_follow.h"
#include "programs/zav/places.h"
#include "programs/zav/record_print.h"
#include "programs/zav/zav_say.h"

namespace {

enum { LIST_LINE_MAX = 78 };   // a line of the modules' list files

void tell(FilePlan* plan, const std::string& text) {
    zav_say(text);
    ++plan->problems;
}

// Why the DOS path of the file `host` does not serve `use`: `reason` the
// limit it passes, then why no drive letter helped.
std::string why_unfit(const std::string& host, ZavPathUse use, const std::string& reason) {
    std::string name = host.substr(host.rfind('/') + 1);
    return reason + ", and " +
           (!zav_path_fits("X:\\" + name, name, use) ? "its name alone is too long for one"
            : !zav_drive_map_is_own()                 ? "ZAV_DRIVES is set, so zav gives no directory a drive letter"
                                                       : "every free drive letter went to another directory");
}

}  // namespace

bool zav_plan_files(const std::vector<std::string>& operands, const ZavArgs& args, bool follow_includes,
                    bool qualified, ZavPathUse use, FilePlan* plan) {
    FileArgSettings settings;
    settings.globs = args.globs;
    settings.no_ignore = args.no_ignore;
    std::vector<std::string> problems;
    bool whole = zav_expand_files(operands, settings, &plan->files, &problems);
    if (whole && follow_includes) {
        std::vector<std::string> dirs = zav_include_dirs(&problems);
        whole = zav_follow_includes(&plan->files, dirs, zav_places().suite_dir, qualified, &problems);
    }
    for (const std::string& p : problems) tell(plan, p);
    if (!whole) return false;

    std::vector<std::string> hosts;
    for (const ZavFile& f : plan->files) hosts.push_back(f.host);
    std::vector<std::string> entries;
    std::vector<size_t> unfit = zav_drives_for(hosts, use, &entries);
    for (size_t i = 0; i < plan->files.size(); ++i)
        plan->files[i].dos = plan->files[i].host.empty() ? zav_dos_argument(plan->files[i].given) : entries[i];
    std::vector<bool> out(plan->files.size(), false);
    for (size_t i : unfit) {
        const std::string& host = plan->files[i].host;
        if (!zav_path_fits(plan->files[i].dos, host.substr(host.rfind('/') + 1), ZavPathUse::opened)) {
            out[i] = true;
            continue;
        }
        // Opened, but too long for the copies of the job that rewrites it:
        // told now, and by that job when it leaves the file as it is.
        zav_say(zav_shown_path(host) + ": " +
                       (use == ZavPathUse::replaced ? "zav replace" : "zav document") + " would leave it as it is: " +
                       why_unfit(host, use, "its DOS path " + plan->files[i].dos +
                                           " is too long for the COPY commands that copy it to its backup and back"));
    }
    // A name found nowhere goes to the module as written, for it to say so,
    // unless no list line can hold it.
    for (size_t i = 0; i < plan->files.size(); ++i)
        if (plan->files[i].host.empty() && plan->files[i].dos.size() > LIST_LINE_MAX) {
            tell(plan, plan->files[i].given + ": no such file");
            out[i] = true;
        }
    std::vector<ZavFile> kept;
    for (size_t i = 0; i < plan->files.size(); ++i) {
        if (!out[i]) {
            kept.push_back(plan->files[i]);
            continue;
        }
        if (plan->files[i].host.empty()) continue;
        const std::string& host = plan->files[i].host;
        tell(plan, zav_shown_path(host) + ": not searched: " +
                       why_unfit(host, ZavPathUse::opened, "its DOS path " + plan->files[i].dos + " is longer than the " +
                                           std::to_string(ZAV_DOS_PATH_MAX) + " characters a source path may hold"));
    }
    plan->files.swap(kept);
    return true;
}
