// zavsh: the command interpreter of the suite, the program that COMSPEC
// names. "zavsh /c COMMAND" runs one command: the internal commands COPY
// and CLS itself, any other as a host program found along PATH, its words
// handed over as the argument vector (no host shell ever sees a command
// text). Without /c it starts the user's interactive shell.
//
// The command is the rest of the argument vector after /c: one argument
// is the command text as it stands; several are joined as command words.
// A single argument that begins with "/c " is a DOS command tail, as the
// child runner passes it.
#include <cstring>
#include <strings.h>

#include "platform/console.h"
#include "platform/dos_env.h"
#include "platform/dos_exec.h"
#include "platform/dos_files.h"
#include "programs/zavsh/copy_command.h"
#include "programs/zavsh/host_command.h"
#include "programs/zavsh/interactive.h"
#include "programs/zavsh/shell_output.h"
#include "runner/command_text.h"

namespace {

enum { EXIT_OK = 0, EXIT_FAILED = 1, EXIT_USAGE = 64, STDOUT_HANDLE = 1 };

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The command of "/c COMMAND" in a DOS command tail; false when the tail
// has no /c.
bool tail_command(const char* tail, std::string* command) {
    while (is_blank(*tail)) ++tail;
    if (tail[0] != '/' || (tail[1] != 'c' && tail[1] != 'C') || (tail[2] && !is_blank(tail[2]))) return false;
    tail += 2;
    while (is_blank(*tail)) ++tail;
    *command = tail;
    return true;
}

// Standard output of an internal command: handle 1, or the redirection's
// file (NUL included). -1 with a message when the file cannot be opened.
int open_output(const CommandLine& line) {
    if (line.output.empty()) return STDOUT_HANDLE;
    int h = -1;
    if (line.append) {
        h = dos_open(line.output.c_str(), DOS_WRITE);
        if (h >= 0) dos_seek(h, 0, DOS_SEEK_END);
    }
    if (h < 0) h = dos_create(line.output.c_str(), 0);
    if (h < 0) shell_error("cannot write %s", line.output.c_str());
    return h;
}

int internal_command(const CommandLine& line, bool copy) {
    int out = open_output(line);
    if (out < 0) return EXIT_FAILED;
    int rc = EXIT_OK;
    if (copy) {
        rc = copy_command(std::vector<std::string>(line.words.begin() + 1, line.words.end()), out);
    } else if (out != STDOUT_HANDLE || console_stdout_is_terminal()) {
        shell_print(out, "\x1b[H\x1b[2J");
    }
    if (out != STDOUT_HANDLE) dos_close(out);
    return rc;
}

int run_command(const std::string& text) {
    CommandLine line;
    std::string error;
    if (command_split(text, &line, &error) != 0) {
        shell_error("%s", error.c_str());
        return EXIT_FAILED;
    }
    if (line.words.empty()) return EXIT_OK;
    switch (command_kind(line.words[0])) {
    case COMMAND_COPY: return internal_command(line, true);
    case COMMAND_CLS: return internal_command(line, false);
    default: return host_command(line);
    }
}

}  // namespace

int main(int argc, char** argv) {
    dos_env_init(argv[0]);
    dos_terminate_channel_take();
    if (argc == 1) return interactive_shell();
    std::string command;
    if (strcasecmp(argv[1], "/c") == 0) {
        if (argc == 3) {
            command = argv[2];
        } else {
            std::vector<std::string> words(argv + 2, argv + argc);
            command = command_join(words);
        }
    } else if (argc != 2 || !tail_command(argv[1], &command)) {
        shell_error("usage: zavsh [/c COMMAND]");
        return EXIT_USAGE;
    }
    return run_command(command);
}
