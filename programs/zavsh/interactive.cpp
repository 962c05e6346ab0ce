// The interactive shell and the translation of the DOS prompt codes: $p
// directory, $n drive, $g >, $l <, $b |, $q =, $$ $, $_ line break, $e
// escape, $h backspace, $t time, $d date, $v version; other codes show
// nothing, as in DOS.
#include "programs/zavsh/interactive.h"

#include <cstdlib>

#include "platform/ascii_case.h"
#include "platform/dos_drives.h"
#include "platform/process.h"

namespace {

const char kDefaultShell[] = "/bin/sh";
const char kVarPrefix[] = "ZAVSH_P";

struct PromptBuilder {
    bool bash = false;
    HostPrompt out;
    std::string literal;      // the literal piece being gathered
    bool in_escape = false;   // inside an escape sequence begun by $e

    void flush() {
        if (literal.empty()) return;
        std::string name = kVarPrefix + std::to_string(out.vars.size() + 1);
        out.vars.push_back(name + "=" + literal);
        std::string ref = "${" + name + "}";
        out.ps1 += bash && in_escape ? "\\[" + ref + "\\]" : ref;
        literal.clear();
    }
    void dynamic(const char* bash_form, const char* sh_form) {
        flush();
        out.ps1 += bash ? bash_form : sh_form;
    }
    // An escape sequence ends with its final letter: the literal up to it
    // takes no room on the line.
    void add(char c) {
        literal += c;
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (in_escape && letter && literal.size() > 1) {
            flush();
            in_escape = false;
        }
    }
    void escape() {
        flush();
        in_escape = true;
        literal += '\x1b';
    }
};

// Sets NAME=VALUE in `env`, replacing an entry of that name.
void env_set(std::vector<std::string>* env, const std::string& entry) {
    std::string head = entry.substr(0, entry.find('=') + 1);
    for (std::string& e : *env)
        if (e.compare(0, head.size(), head) == 0) {
            e = entry;
            return;
        }
    env->push_back(entry);
}

}  // namespace

HostPrompt prompt_for_shell(const std::string& dos_prompt, bool bash, char drive) {
    PromptBuilder b;
    b.bash = bash;
    for (size_t i = 0; i < dos_prompt.size(); ++i) {
        char c = dos_prompt[i];
        if (c != '$' || i + 1 == dos_prompt.size()) {
            b.add(c);
            continue;
        }
        char code = ascii_lower(dos_prompt[++i]);
        switch (code) {
        case 'p': b.dynamic("\\w", "${PWD}"); break;
        case 'n': b.add(drive); break;
        case 'g': b.add('>'); break;
        case 'l': b.add('<'); break;
        case 'b': b.add('|'); break;
        case 'q': b.add('='); break;
        case '$': b.add('$'); break;
        case '_': b.add('\n'); break;
        case 'e': b.escape(); break;
        case 'h':
            if (!b.literal.empty()) b.literal.pop_back();
            break;
        case 't': b.dynamic("\\t", ""); break;
        case 'd': b.dynamic("\\d", ""); break;
        case 'v': b.literal += "zavsh"; break;
        default: break;
        }
    }
    b.flush();
    return b.out;
}

int interactive_shell() {
    const char* shell_value = std::getenv("SHELL");
    std::string shell = shell_value && *shell_value ? shell_value : kDefaultShell;
    const char* path = std::getenv("PATH");
    std::string found;
    if (process_find_program(shell, path ? path : "", &found) != 0) found = kDefaultShell;

    ProcessSpec spec;
    spec.argv = {found, "-i"};
    spec.env = process_environment();
    const char* prompt = std::getenv("PROMPT");
    if (prompt) {
        size_t slash = found.rfind('/');
        bool bash = found.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, "bash") == 0;
        std::string dos = dos_from_host(".");
        HostPrompt p = prompt_for_shell(prompt, bash, dos.empty() ? 'C' : dos[0]);
        for (const std::string& v : p.vars) env_set(&spec.env, v);
        env_set(&spec.env, "PS1=" + p.ps1);
        // bash reads its start-up file after the environment, and that
        // file sets PS1: set it again before each prompt.
        if (bash) {
            env_set(&spec.env, "ZAVSH_PS1=" + p.ps1);
            env_set(&spec.env, "PROMPT_COMMAND=PS1=$ZAVSH_PS1");
        }
    }
    spec.terminal = true;
    ProcessEnd end;
    if (process_run(spec, &end) != 0) return 127;
    return end.status;
}
