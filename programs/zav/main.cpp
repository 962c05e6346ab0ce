// zav: the suite's menu program. Creates and resets the user's database,
// runs the searches of srcfind and prints their results, and prints the
// sets of the database; without a command, on a terminal, the full-screen
// menu (programs/zav/menu/). The commands are the table of commands.cpp.
#include <cstdio>
#include <cstring>
#include <string>

#include "programs/zav/command_line.h"
#include "programs/zav/data_dir.h"
#include "programs/zav/db_access.h"
#include "programs/zav/menu/menu_command.h"
#include "programs/zav/places.h"
#include "programs/zav/signals.h"
#include "programs/zav/zav_say.h"

int main(int argc, char** argv) {
    ZavArgs args;
    std::string message;
    // Without a command, the menu where it can run.
    char menu_word[] = "menu";
    char* menu_argv[] = {argv[0], menu_word, nullptr};
    if (argc < 2 && zav_menu_possible(&message)) {
        argc = 2;
        argv = menu_argv;
    }
    if (zav_parse_args(argc, argv, &args, &message) != 0) {
        zav_say(message);
        return ZAV_EXIT_USAGE;
    }
    zav_signals_install();
    // Every command but help works on the data directory; the searches
    // and show share it (programs/zav/db_access.h).
    const char* word = args.command->word;
    bool shared = std::strcmp(word, "find") == 0 || std::strcmp(word, "text") == 0 || std::strcmp(word, "show") == 0;
    zav_db_set_sharing(shared);
    if (std::strcmp(word, "help") != 0 && zav_places_init(argv[0], shared, &message)) {
        zav_say(message);
        return zav_signal_noted() ? ZAV_EXIT_INTERRUPTED : ZAV_EXIT_ERROR;
    }
    int status = args.command->run(args);
    std::fflush(stdout);
    if (status == ZAV_EXIT_ERROR) zav_full_disk_tell(zav_places().data_dir);
    return status;
}
