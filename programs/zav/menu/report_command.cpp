// The report command.
#include "programs/zav/menu/report_command.h"

#include <cstdio>
#include <cstring>

#include "programs/zav/data_dir.h"
#include "programs/zav/menu/reports.h"
#include "programs/zav/places.h"
#include "programs/zav/zav_say.h"

// Turns the first operand into a report kind, opens the database, has report_print make and
// deliver the report, and maps the result to an exit code. The caller must pass at least one
// operand, as operands[0] is read unchecked.
int zav_run_report(const ZavArgs& args) {
    const std::string& which = args.operands[0];
    ReportKind kind;
    if (which == "search") kind = REPORT_SEARCH;
    else if (which == "functions") kind = REPORT_FUNCTIONS;
    else if (which == "replace") kind = REPORT_REPLACE;
    else {
        std::fprintf(stderr, "zav: report: '%s' is no report; search, functions or replace (zav --help lists the "
                             "commands)\n", which.c_str());
        return ZAV_EXIT_USAGE;
    }
    std::string device = args.operands.size() > 1 ? args.operands[1] : "";
    std::string message, done;
    if (zav_db_open(zav_places().data_dir, &message)) {
        zav_say(message);
        return ZAV_EXIT_ERROR;
    }
    // Tag 0 asks for no particular search, and an empty device makes report_print take the one
    // from the settings.
    int rc = report_print(kind, 0, device, &done, &message);
    zav_db_close();
    // Flushed before anything goes to standard error, so that the two come out in order.
    std::fflush(stdout);
    if (rc) {
        std::fprintf(stderr, "zav: report: %s\n", message.c_str());
        // Nothing to report: the set is empty, as grep's 1.
        return rc == 2 ? ZAV_EXIT_NOTHING : ZAV_EXIT_ERROR;
    }
    // With "-" the report itself went to standard output, so no closing message is added.
    if (device != "-") zav_say(done);
    return ZAV_EXIT_OK;
}
