// The DOS shell of Alt+D: the command interpreter run with the module
// swapped out, with the prompt of the configuration record in PROMPT.
#pragma once

enum {
    SHELL_PROMPT_SIZE = 151,     // "PROMPT=" and the prompt
    PROMPT_FILE_LINE = 127,      // read_line size for the first line of a prompt file
    COMSPEC_MAX = 255,
};

// "PROMPT=" and the prompt of the last Alt+D. It is part of the process
// environment from then on (put there as it stands), so it lives for the
// whole run.
extern char shell_prompt_buffer[SHELL_PROMPT_SIZE];

// Takes the shell prompt of the configuration record (offset 420): the text
// itself, or with "@" first the first line of the file it names (a file
// that cannot be opened is reported in the error box, the buffer keeps
// what an earlier call left; an empty file gives an empty prompt), and
// puts it into the environment as PROMPT (an empty prompt removes
// PROMPT). Then saves the screen, runs the interpreter that COMSPEC names,
// else COMMAND.COM found along PATH, with the screen cleared, and puts the
// screen back. Returns the child result: run_child's code, or 6 when no
// interpreter was found.
int dos_shell();
