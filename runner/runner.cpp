// The child runner's run: preparation, swap plan and vector check, the
// memory written to EMS or the memory file, the child run with the chain
// rewritten, and everything put back.
//
// A run passes through: idle, prepared (state saved, plan made; failures
// return with nothing changed but the memory file deleted), swapped
// (memory written, chain rewritten), child running, restoring (vectors,
// handles, headers, memory read back), idle. A failure while restoring
// cannot return: it is one of the fatal results.
#include "runner/runner.h"

#include <csignal>

#include "platform/dos_files.h"
#include "platform/dos_machine.h"
#include "platform/dos_search.h"
#include "runner/child_command.h"
#include "runner/fatal.h"
#include "runner/machine_state.h"
#include "runner/memory_blocks.h"
#include "runner/runner_stub.h"
#include "runner/swap_store.h"
#include "runner/vector_check.h"

namespace {

enum { INTERPRETER_SEARCH_ATTRS = 0x27, VEC_KEYBOARD = 0x09, VEC_DOS = 0x21, DOS_NO_MEMORY = 8 };

struct Options {
    int use_ems = 1;
    int use_keeper = 1;
    int overwrite_temp = 0;
    int restore_dir = 0;
    int save_screen = 0;
    const char* const* env = nullptr;
};

// Everything one run saves and builds; static, as the runner's buffers
// are.
struct Run {
    ScreenCopy screen;
    MouseState mouse;
    VideoState video;
    uint32_t dta = 0;
    RunnerEnv env;
    std::string program;
    std::string tail;
    std::vector<MemoryBlock> blocks;
    SwapPlan plan;
    std::vector<SwapPiece> pieces;
    VectorRun vectors;
    SwapStore store;
    HandleState handles;
    PlaceState place;
    int passed_on = 0;
};

Options g_options;
Run g_run;
uint16_t g_exit_code = RUNNER_NO_EXIT_CODE;
uint16_t g_shell_code = RUNNER_NO_EXIT_CODE;
std::string g_child_output;
int g_passed_signal = 0;

bool file_exists(const std::string& path) {
    DosFindData dta;
    return dos_find_first(path.c_str(), INTERPRETER_SEARCH_ATTRS, &dta) == 0;
}

// The lines of `text` joined with "; ", each without its line end and the
// blanks at either end; empty lines dropped.
std::string one_line(const std::string& text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        size_t first = text.find_first_not_of(" \t", at);
        size_t last = text.find_last_not_of(" \t", end - 1);
        if (first < end && last != std::string::npos && last >= first) {
            if (!out.empty()) out += "; ";
            out.append(text, first, last - first + 1);
        }
        at = end + 1;
    }
    return out;
}

// Steps 7 to 9 of the preparation: the interpreter, the tail, the chain.
int prepare(Run* r, const char* command) {
    r->program = runner_interpreter();
    if (!file_exists(r->program)) return RUNNER_NO_INTERPRETER;
    r->tail = runner_command_tail(command);
    return blocks_walk(dos_psp_segment(), &r->blocks);
}

// The swap plan, the vector check, the memory written out and the handle
// table saved. On failure nothing is left changed.
int swap_out_memory(Run* r, const char* path_list, uint16_t kilobytes) {
    uint16_t wanted = swap_wanted(kilobytes, r->env.usable ? r->env.paragraphs : 0);
    r->plan = swap_plan_make(&r->blocks, wanted, stub_end_segment());
    int rc = vectors_check(r->blocks, r->plan, g_options.use_keeper != 0, &r->vectors);
    if (rc) return rc;
    if (r->plan.total > 0) {
        r->pieces = swap_pieces(r->blocks, r->plan);
        rc = swap_out(r->pieces, r->plan.total, g_options.use_ems != 0, path_list, g_options.overwrite_temp != 0,
                      &r->store);
    }
    if (!rc) {
        dos_flush_buffers();
        rc = handles_save(&r->handles);
        if (rc) swap_discard(&r->store);
    }
    if (rc) vectors_put_back(&r->vectors);
    return rc;
}

// The environment block of the child: in the freed memory when something
// was swapped, else allocated from DOS. *allocated is the segment to free
// afterwards (0 none). The strings to pass, or null for ours.
const std::vector<std::string>* child_environment(Run* r, uint16_t* env_segment, uint16_t* allocated) {
    const std::vector<std::string>* env = r->env.usable ? &r->env.strings : nullptr;
    *allocated = 0;
    if (r->plan.total > 0) {
        *env_segment = blocks_free_for_child(r->blocks, r->plan, dos_psp_segment(), env, r->env.paragraphs);
    } else {
        *env_segment = 0;
        uint16_t seg = 0;
        if (env && dos_alloc(r->env.paragraphs, &seg, nullptr) == 0) {
            env_block_fill(seg, *env);
            *env_segment = seg;
            *allocated = seg;
        }
    }
    return *env_segment ? env : nullptr;
}

// The child run and the restoration. Returns the result; a failure to
// read the memory back does not return.
int run_and_restore(Run* r) {
    uint16_t env_segment = 0, allocated = 0;
    const std::vector<std::string>* env = child_environment(r, &env_segment, &allocated);
    stub_store_exec(r->tail, env_segment);
    place_save(&r->place);
    uint32_t old_dos = dos_get_vector(VEC_DOS);
    uint32_t old_keyboard = dos_get_vector(VEC_KEYBOARD);
    dos_set_vector(VEC_DOS, stub_address(STUB_DOS_HOOK));
    dos_set_vector(VEC_KEYBOARD, stub_address(STUB_KEYBOARD_HOOK));

    RunnerExec ran = runner_exec(r->program, r->tail, env);

    dos_set_vector(VEC_KEYBOARD, old_keyboard);
    dos_set_vector(VEC_DOS, old_dos);
    g_exit_code = ran.exit_code;
    g_shell_code = ran.shell_code;
    g_child_output = one_line(ran.output);
    r->passed_on = ran.passed_on;
    vectors_after_child(&r->vectors);
    if (g_options.restore_dir) place_restore(r->place);
    handles_restore(r->handles);
    if (r->plan.total > 0) blocks_restore(r->blocks);
    if (allocated) dos_free(allocated);
    dos_set_dta(r->dta);
    int fatal = swap_in(r->pieces, &r->store);
    if (fatal) runner_fatal(fatal, &r->vectors);
    vectors_put_back(&r->vectors);
    if (r->vectors.changed) return RUNNER_VECTOR_CHANGED;
    return ran.error == DOS_NO_MEMORY ? RUNNER_NO_MEMORY : ran.error;
}

}  // namespace

int run_child(const char* path_list, uint16_t kilobytes, const char* command) {
    Run* r = &g_run;
    *r = Run{};
    g_exit_code = RUNNER_NO_EXIT_CODE;
    g_shell_code = RUNNER_NO_EXIT_CODE;
    g_child_output.clear();
    g_passed_signal = 0;
    stub_install();
    if (g_options.save_screen) screen_save(&r->screen);
    mouse_save(&r->mouse);
    r->env = runner_child_env(g_options.env);
    vectors_save();
    r->dta = dos_get_dta();
    dos_set_dta(stub_address(STUB_DTA));
    video_save(&r->video);

    int rc = prepare(r, command);
    if (!rc) rc = swap_out_memory(r, path_list, kilobytes);
    if (!rc) rc = run_and_restore(r);

    dos_set_dta(r->dta);
    video_restore(r->video, g_options.save_screen != 0);
    if (g_options.save_screen) screen_restore(r->screen);
    mouse_restore(r->mouse);
    g_passed_signal = r->passed_on;
    if (r->passed_on) raise(r->passed_on);
    return rc;
}

void runner_set_env(const char* const* env) { g_options.env = env; }

void runner_use_ems(int flag) { g_options.use_ems = flag != 0 ? 1 : 0; }

int runner_ems_flag() { return g_options.use_ems; }

void runner_use_keeper(int flag) { g_options.use_keeper = flag != 0 ? 1 : 0; }

void runner_overwrite_temp(int flag) { g_options.overwrite_temp = flag != 0 ? 1 : 0; }

void runner_restore_dir(int flag) { g_options.restore_dir = flag; }

void runner_save_screen(int flag) { g_options.save_screen = flag; }

uint16_t runner_exit_code() { return g_exit_code; }

uint16_t runner_shell_code() { return g_shell_code; }

const char* runner_child_output() { return g_child_output.c_str(); }

int runner_passed_signal() { return g_passed_signal; }
