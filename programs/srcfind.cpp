// srcfind: the search module of the suite. The menu program starts it with
// the suite marker, a job marker and the job's arguments; the job marker
// picks the text search, the search phase of search and replace, the
// replace phase, or else the identifier search.
#include "platform/dos_env.h"
#include "search/job_table.h"
#include "shell/error_box.h"
#include "shell/job_dispatch.h"

namespace {

// The rewrite of the sources is not part of this program yet: the replace
// phase says so and ends as a failed job.
int replace_phase(int, char**) {
    error_set("", "The replace phase is not available in this version.");
    error_box_exit();
}

// Tested in this order; the first match wins.
const ModuleJob kJobs[] = {
    {"*GTS*", 0, text_search},
    {"*SAR*", 0, sar_search},
    {"*REPL*", 0, replace_phase},
    {nullptr, 0, identifier_search},   // any other marker ("*GIP*")
};

}  // namespace

int main(int argc, char** argv) {
    dos_env_init(argv[0]);
    return dispatch_job(kJobs, argc, argv);
}
