// zavsh without /c: the user's interactive shell, with the prompt that the
// DOS PROMPT variable describes.
#pragma once
#include <string>
#include <vector>

// The prompt of a DOS PROMPT text for a host shell: `ps1` references the
// variables of `vars` ("NAME=VALUE", the literal pieces of the prompt) and
// PWD for "$p", so that no piece of the text is ever expanded or run by the
// shell. `bash`: bash's forms (\w for the directory, \t and \d, the escape
// sequences marked as taking no room). `drive`: the letter for "$n".
struct HostPrompt {
    std::string ps1;
    std::vector<std::string> vars;
};
HostPrompt prompt_for_shell(const std::string& dos_prompt, bool bash, char drive);

// Starts SHELL (else /bin/sh) as an interactive shell with the prompt of
// PROMPT when it is set, waits for it and returns its exit status.
int interactive_shell();
