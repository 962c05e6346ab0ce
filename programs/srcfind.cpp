// srcfind: the search module of the suite. The menu program starts it with
// the suite marker, a job marker and the job's arguments; the job marker
// picks the text search, the search phase of search and replace, the
// replace phase, or else the identifier search.
#include <cstdlib>

#include "platform/dos_env.h"
#include "search/job_identifier.h"
#include "search/job_replace_search.h"
#include "search/job_scan.h"
#include "search/job_text.h"
#include "shell/error_box.h"
#include "shell/startup_guard.h"

namespace {

// The rewrite of the sources is not part of this program yet: the replace
// phase says so and ends as a failed job.
[[noreturn]] void replace_phase(const char* suite_marker) {
    startup_guard(0, suite_marker);
    error_set("", "The replace phase is not available in this version.");
    error_box_exit();
}

}  // namespace

int main(int argc, char** argv) {
    dos_env_init(argv[0]);
    const char* suite_marker = argc > 1 ? argv[1] : nullptr;
    const char* job_marker = argc > 2 ? argv[2] : nullptr;

    if (marker_match(job_marker, "*GTS*")) {
        text_search(argc, argv);
        return 0;
    }
    if (marker_match(job_marker, "*SAR*")) {
        replace_switch++;
        return sar_search(argc, argv);
    }
    if (marker_match(job_marker, "*REPL*")) replace_phase(suite_marker);

    startup_guard(0, suite_marker);
    return identifier_search(argc, argv);
}
