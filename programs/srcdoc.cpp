// srcdoc: the documentation and set-up module of the suite. The menu
// program starts it with the suite marker, a job marker and the job's
// arguments; the job marker picks the file-time job, the documentation
// job, the drive display, or else the set-up menu.
#include "docjobs/analysis_check.h"
#include "docjobs/doc_writer.h"
#include "docjobs/file_times.h"
#include "platform/dos_env.h"
#include "setup/drive_display.h"
#include "setup/setup_menu.h"
#include "shell/job_dispatch.h"

namespace {

// The drive display ends the module with 0 whatever it met.
int drives(int argc, char** argv) {
    drive_display(argc, argv);
    return 0;
}

// Tested in this order; the first match wins.
const ModuleJob kJobs[] = {
    {"*SETFTIME*", 1, set_file_times},
    {"*FNCHDRS*", 0, write_function_headers},
    {"*DRIVES*", 1, drives},
    {nullptr, 1, setup_menu},   // any other marker, or none
};

}  // namespace

int main(int argc, char** argv) {
    analysis_record_checks_install();
    dos_env_init(argv[0]);
    return dispatch_job(kJobs, argc, argv);
}
