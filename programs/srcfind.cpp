// srcfind: the search module of the suite. The menu program starts it with
// the suite marker, a job marker and the job's arguments; the job marker
// picks the text search, the search phase of search and replace, the
// replace phase, or else the identifier search.
#include "platform/dos_env.h"
#include "search/job_replace.h"
#include "search/job_table.h"
#include "shell/job_dispatch.h"

namespace {

// Tested in this order; the first match wins.
const ModuleJob kJobs[] = {
    {"*GTS*", 0, text_search},
    {"*SAR*", 0, sar_search},
    {"*REPL*", 0, replace_sources},
    {nullptr, 0, identifier_search},   // any other marker ("*GIP*")
};

}  // namespace

int main(int argc, char** argv) {
    dos_env_init(argv[0]);
    return dispatch_job(kJobs, argc, argv);
}
