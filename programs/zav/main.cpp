// zav: the suite's menu program, command-line form. Creates and resets the
// user's database, runs the searches of srcfind and prints their results,
// and prints the sets of the database.
#include <cstdio>
#include <string>

#include "db/db.h"
#include "platform/dos_env.h"
#include "programs/zav/command_line.h"
#include "programs/zav/data_dir.h"
#include "programs/zav/record_print.h"
#include "programs/zav/search_command.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "zav: %s\n", message.c_str());
    return ZAV_EXIT_ERROR;
}

int run_init() {
    std::string dir, message;
    if (zav_data_dir(&dir, &message) || zav_init(dir, &message)) return fail(message);
    std::printf("zav: data reset in %s\n", dir.c_str());
    return ZAV_EXIT_OK;
}

int run_show(int set) {
    std::string dir, message;
    if (zav_data_dir(&dir, &message) || zav_db_open(dir, &message)) return fail(message);
    zav_print_set(set, stdout);
    db_close();
    return ZAV_EXIT_OK;
}

}  // namespace

int main(int argc, char** argv) {
    dos_env_init(argv[0]);
    ZavArgs args;
    std::string message;
    if (zav_parse_args(argc, argv, &args, &message) != 0) {
        std::fprintf(stderr, "zav: %s\n", message.c_str());
        return ZAV_EXIT_USAGE;
    }
    switch (args.command) {
    case ZavCommand::help: std::fputs(zav_usage(), stdout); return ZAV_EXIT_OK;
    case ZavCommand::init: return run_init();
    case ZavCommand::show: return run_show(args.set_number);
    case ZavCommand::find:
    case ZavCommand::text:
    case ZavCommand::replace_search: return zav_search(args);
    }
    return ZAV_EXIT_ERROR;
}
