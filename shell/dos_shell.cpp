#include "shell/dos_shell.h"

#include <cstdio>
#include <cstring>

#include "db/navigation.h"
#include "db/set_open.h"
#include "platform/dos_env.h"
#include "runner/runner.h"
#include "screen/display.h"
#include "shell/env_path.h"
#include "shell/suite_files.h"
#include "shell/text_file.h"

char shell_prompt_buffer[SHELL_PROMPT_SIZE] = {};

namespace {

// Formats the prompt from the configuration record's field into the
// buffer; with a prompt file that cannot be opened the buffer stays as it
// was.
void take_prompt(const uint8_t* record) {
    char field[CFG_SHELL_PROMPT_SIZE + 1] = {};
    std::memcpy(field, record + CFG_SHELL_PROMPT, CFG_SHELL_PROMPT_SIZE);
    if (field[0] != '@') {
        std::snprintf(shell_prompt_buffer, sizeof shell_prompt_buffer, "PROMPT=%s", field);
        return;
    }
    TextFile file;
    if (!open_with_message(&file, field + 1)) return;
    char line[PROMPT_FILE_LINE] = {};
    if (!read_line(line, sizeof line, &file)) line[0] = 0;
    text_file_close(&file);
    line[std::strcspn(line, "\n")] = 0;
    std::snprintf(shell_prompt_buffer, sizeof shell_prompt_buffer, "PROMPT=%s", line);
}

// The interpreter: COMSPEC, else COMMAND.COM along PATH. 0 when none.
int find_interpreter(char* out, size_t size) {
    env_value("COMSPEC", out, size);
    if (out[0]) return 1;
    return search_env_path(out, size, "COMMAND.COM", "PATH");
}

}  // namespace

int dos_shell() {
    uint8_t* record = set_open(SET_CONFIG);
    if (record) {
        rec_first(SET_CONFIG);
        take_prompt(record);
        if (shell_prompt_buffer[0]) dos_putenv(shell_prompt_buffer);
        set_close(SET_CONFIG);
    }
    int pushed = screen_push();
    char interpreter[COMSPEC_MAX + 1] = {};
    int result = RUNNER_NO_INTERPRETER;
    if (find_interpreter(interpreter, sizeof interpreter)) {
        clear_screen();
        // The child gets the environment as it stands now, PROMPT included.
        runner_set_env(nullptr);
        result = run_child(runner_settings(), 0, interpreter);
    }
    if (pushed) screen_pop();
    return result;
}
