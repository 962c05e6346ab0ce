// Host programs started by zavsh.
#include "programs/zavsh/host_command.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/dos_drives.h"
#include "platform/dos_exec.h"
#include "platform/dos_files.h"
#include "platform/process.h"
#include "programs/zavsh/shell_output.h"

namespace {

enum { EXIT_CANNOT_EXECUTE = 126, EXIT_NOT_FOUND = 127, EXIT_FAILED = 1 };

// The host form of the PATH value: as it stands when it is a host list;
// each entry through the drive map when it is a DOS list (it holds ';').
std::string host_path_list() {
    const char* value = std::getenv("PATH");
    std::string path = value ? value : "";
    if (path.find(';') == std::string::npos) return path;
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t end = path.find(';', pos);
        std::string entry = path.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        std::string host;
        if (!entry.empty() && dos_resolve(entry.c_str(), true, &host) == 0) {
            if (!out.empty()) out += ':';
            out += host;
        }
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return out;
}

// The program word as a host name: a word in DOS form (with a drive or a
// '\') names its file through the drive map, as COMSPEC does; any other
// word is looked for as it stands and along PATH.
std::string program_name(const std::string& word) {
    bool dos_form = word.find('\\') != std::string::npos ||
                    (word.size() >= 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0])));
    std::string host;
    if (dos_form && dos_resolve(word.c_str(), true, &host) == 0) return host;
    return word;
}

}  // namespace

int redirect_host_path(const std::string& dos_path, std::string* host) {
    if (dos_is_null_device(dos_path.c_str())) {
        *host = "/dev/null";
        return 0;
    }
    return dos_resolve(dos_path.c_str(), false, host);
}

int host_command(const CommandLine& line) {
    ProcessSpec spec;
    std::string program;
    int err = process_find_program(program_name(line.words[0]), host_path_list(), &program);
    if (err) {
        shell_error("%s: %s", line.words[0].c_str(),
                    err == EACCES ? "cannot be executed" : "no such program or command");
        return err == EACCES ? EXIT_CANNOT_EXECUTE : EXIT_NOT_FOUND;
    }
    if (!line.input.empty() && redirect_host_path(line.input, &spec.stdin_path) != 0) {
        shell_error("cannot read %s", line.input.c_str());
        return EXIT_FAILED;
    }
    if (!line.output.empty() && redirect_host_path(line.output, &spec.stdout_path) != 0) {
        shell_error("cannot write %s", line.output.c_str());
        return EXIT_FAILED;
    }
    spec.append_stdout = line.append;
    spec.argv = line.words;
    spec.argv[0] = program;
    spec.env = process_environment();
    spec.terminal = true;
    ProcessEnd end;
    err = process_run(spec, &end);
    if (err) {
        shell_error("%s: %s", line.words[0].c_str(), std::strerror(err));
        return err == ENOENT ? EXIT_NOT_FOUND : EXIT_CANNOT_EXECUTE;
    }
    dos_report_terminate(static_cast<uint8_t>(end.status & 0xFF));
    // An interrupt of the program (passed on, or Ctrl-C typed at it on the
    // terminal) ends the interpreter by the same signal, so that the one
    // who started us learns of it as a shell's caller does.
    if (end.passed_on) {
        std::signal(end.passed_on, SIG_DFL);
        std::raise(end.passed_on);
    }
    return end.status;
}
