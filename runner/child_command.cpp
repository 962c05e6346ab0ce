// The child of a run: interpreter, command tail, environment, EXEC.
#include "runner/child_command.h"

#include "platform/dos_env.h"
#include "platform/dos_exec.h"
#include "runner/command_text.h"

namespace {

// Turns a command and an environment into what dos_exec takes, and runs them. While dos_exec runs,
// count_terminate gathers exit codes in the globals below, which runner_exec clears before and
// reads after, so two runs must not overlap.
const char kDefaultInterpreter[] = "C:\\COMMAND.COM";
const char kTailHead[] = "/c ";

// Terminate calls of the EXEC under way.
int g_terminates = 0;
uint8_t g_kept = 0;
uint8_t g_last = 0;

void count_terminate(uint8_t code) {
    ++g_terminates;
    // Odd calls set g_kept and every call sets g_last: codes 4 then 0 leave 4 and 0.
    if (g_terminates % 2 == 1) g_kept = code;
    g_last = code;
}

}  // namespace

std::string runner_interpreter() {
    std::string value = dos_getenv("COMSPEC");
    return dos_env_isset("COMSPEC") ? value : kDefaultInterpreter;
}

std::string runner_command_tail(const char* command) {
    std::string tail;
    if (!command || !*command || *command == '\r' || *command == '\n') return tail;
    tail = kTailHead;
    for (const char* p = command; *p && *p != '\r' && tail.size() < RUNNER_TAIL_MAX; ++p)
        if (*p != '\n') tail += *p;
    return tail;
}

RunnerEnv runner_child_env(const char* const* env) {
    RunnerEnv out;
    if (!env) return out;
    uint32_t bytes = 0;
    for (const char* const* e = env; *e; ++e) {
        std::string s = *e;
        // One overlong string gives up the whole list, never a partial one.
        if (s.size() > RUNNER_ENV_STRING_MAX) return RunnerEnv{};
        bytes += static_cast<uint32_t>(s.size()) + 1;
        out.strings.push_back(std::move(s));
    }
    // Rounds up to 16-byte paragraphs and adds one: 33 bytes give 4.
    uint32_t paragraphs = (bytes + 15) / 16 + 1;
    out.paragraphs = static_cast<uint16_t>(paragraphs > 0xFFFF ? 0xFFFF : paragraphs);
    out.usable = true;
    return out;
}

bool runner_tail_needs_terminal(const std::string& tail) {
    // A tail without the head, such as an empty one, carries no command to judge, so it gets the
    // terminal.
    if (tail.compare(0, sizeof kTailHead - 1, kTailHead) != 0) return true;
    return command_needs_terminal(tail.substr(sizeof kTailHead - 1));
}

RunnerExec runner_exec(const std::string& program, const std::string& tail,
                       const std::vector<std::string>* env) {
    RunnerExec out;
    g_terminates = 0;
    g_kept = 0;
    g_last = 0;
    DosTerminateHook old = dos_set_terminate_hook(count_terminate);
    DosExecRequest request;
    request.program = program;
    request.tail = tail;
    request.env = env;
    request.terminal = runner_tail_needs_terminal(tail);
    DosExecEnd end;
    out.error = dos_exec(request, &end);
    // Restored before the error check, so a failed EXEC does not leave the hook set.
    dos_set_terminate_hook(old);
    if (out.error) return out;
    out.passed_on = end.passed_on;
    out.output = std::move(end.output);
    // A single terminate call sets shell_code alone; exit_code needs a second.
    if (g_terminates > 1) out.exit_code = g_kept;
    if (g_terminates > 0) out.shell_code = g_last;
    return out;
}

bool runner_command_fits(const char* command) {
    std::string tail = runner_command_tail(command);
    // The 3 is the head's length: "dir" gives 6 on both sides, while a dropped line feed, a cut or
    // an empty command makes them differ.
    return command && std::string(command).size() + 3 == tail.size();
}
