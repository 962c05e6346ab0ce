// srcfunc: the suite's function analyzer. Reads a project's C sources (file
// names, wildcards and "@" list files, as the searches take them), cuts
// them into tokens as a C compiler does, and writes one analysis run into
// sets 4 to 7 of the suite database: the definitions, the calls between
// functions, one record per function, and the functions called but defined
// nowhere.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/db.h"
#include "docjobs/analysis_check.h"
#include "platform/dos_drives.h"
#include "platform/dos_env.h"
#include "programs/srcfunc/analysis_write.h"
#include "programs/srcfunc/module_read.h"
#include "search/file_list.h"

namespace {

enum { EXIT_OK = 0, EXIT_FAILED = 1, EXIT_LEFT_OUT = 2, EXIT_USAGE = 64, EXIT_SIGNAL_BASE = 128 };

// SIGINT, SIGTERM and SIGHUP are noted: while the files are read they
// stop the run before anything is written; once the database is open the
// run is written to its end, since a set cut in the middle would leave its
// index out of step with its data.
volatile sig_atomic_t g_signal = 0;

void note_signal(int sig) { g_signal = sig; }

void install_signals() {
    struct sigaction sa = {};
    sa.sa_handler = note_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

const char kUsage[] =
    "usage: srcfunc FILE...\n"
    "\n"
    "Analyses the C sources named by the FILE arguments (names, the wildcards\n"
    "* and ?, or @LISTFILE with one name a line; a name without an extension\n"
    "is also tried with .C) and writes a new analysis run into sets 4 to 7 of\n"
    "the suite database ZAV (found in the current directory, along DBPATH or\n"
    "beside the program), in place of the run before it. Files whose names or\n"
    "lines do not fit the records, and files that cannot be found or read,\n"
    "are left out, each with a message.\n"
    "\n"
    "Exit status: 0 the run was written; 2 it was written, with files left\n"
    "out; 1 a list file could not be read, or the database could not be used\n"
    "(nothing written); 64 a bad command line; 128 + N signal N came while the\n"
    "files were read (nothing written; once the run is being written a signal\n"
    "waits for its end).\n";

// Every file argument in order. Returns 0, or 1 after a message (a list
// file or a named file that cannot be read).
int read_arguments(int argc, char** argv, ModuleSet* set) {
    for (int i = 1; i < argc && !g_signal; ++i) {
        FileArgIter it;
        SearchStatus status;
        if (file_arg_begin(&it, argv[i], &status) != SEARCH_OK) return module_error(status);
        char name[FILE_ARG_SIZE];
        int rc = 0;
        bool failed = false;
        while (!g_signal && !failed && (rc = file_arg_next(&it, name, sizeof name, &status)) > 0)
            failed = read_module(name, set) != 0;
        file_arg_end(&it);
        if (rc < 0) return module_error(status);
        if (failed) return EXIT_FAILED;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    dos_env_init(argv[0]);
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return EXIT_USAGE;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, stdout);
        return EXIT_OK;
    }
    install_signals();
    std::string err;
    if (!drives_init(&err)) {
        srcfunc_message(err);
        return EXIT_FAILED;
    }
    ModuleSet set;
    if (read_arguments(argc, argv, &set) != 0) return EXIT_FAILED;
    if (g_signal) {
        srcfunc_message("interrupted while the files were read; nothing was written");
        return EXIT_SIGNAL_BASE + g_signal;
    }

    suite_record_checks_install();
    analysis_record_checks_install();
    int rc = db_open("ZAV", 1, 0, 0);
    if (rc == DBE_CORRUPT) {
        db_close();
        srcfunc_message("the database was not closed cleanly; repair it first (zav repair)");
        return EXIT_FAILED;
    }
    if (rc != 0) {
        srcfunc_message(db_format_error(rc, "ZAV.DB"));
        return EXIT_FAILED;
    }
    AnalysisTotals totals;
    std::string full;
    int written = write_analysis(set.modules, &totals, &full);
    if (written != ANALYSIS_WRITTEN) {
        db_close();
        if (written == ANALYSIS_NO_CONFIG) srcfunc_message("the database holds no configuration record (run zav init)");
        else
            srcfunc_message("the analysis of these files does not fit " + full + " (" +
                            std::to_string(set.modules.size()) + " files): nothing of it was written; analyse fewer "
                            "files at once");
        return EXIT_FAILED;
    }
    db_close();
    std::printf("srcfunc: analysis %d: %zu files, %ld functions, %ld calls", totals.number, set.modules.size(),
                totals.definitions, totals.calls);
    if (totals.calls_left_out > 0)
        std::printf(" of these functions (the %ld calls of functions defined elsewhere are counted, not kept: all "
                    "calls would leave no room for the documentation's line moves)",
                    totals.calls_left_out);
    std::printf(", %ld functions defined elsewhere", totals.external);
    if (set.left_out > 0) std::printf("; %d files left out", set.left_out);
    std::printf("\n");
    return set.left_out > 0 ? EXIT_LEFT_OUT : EXIT_OK;
}
