// Every setting the programs read from the environment or the
// configuration record, given the input as its value. Byte 0 % 9 picks it:
//   0 ZAV_DRIVES (refused with a message, or a drive map whose drives all
//     resolve), 1 ZAV_CLOCK, 2 DBPATH, INCLUDE and PATH (the path lists in
//     DOS or host form and the search along them), 3 COMSPEC (the
//     interpreter and the command tails it gets), 4 and 5 the viewer and
//     editor templates (the command made of a template, the file argument,
//     the program looked for), 6 ZAV_EMS_PAGES, 7 ZAV_MOUSE_STATE (the
//     drivers set up from them and used), 8 the swap path list of the
//     runner's memory file (the file made in the first directory that has
//     room, and removed again)
// The drive map is put back after each input. Nothing may crash, hang, or
// touch memory outside its buffers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "platform/dos_clock.h"
#include "platform/dos_drivers.h"
#include "platform/dos_ems.h"
#include "platform/dos_machine.h"
#include "platform/dos_env.h"
#include "runner/child_command.h"
#include "runner/memory_file.h"
#include "shell/env_path.h"
#include "shell/program_launch.h"

namespace {

void restore_drives() {
    setenv("ZAV_DRIVES", ("C:" + fuzz_scratch_dir()).c_str(), 1);
    std::string err;
    if (!drives_init(&err)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz_scratch_dir();
    int which = data[0] % 9;
    std::string value(reinterpret_cast<const char*>(data + 1), size - 1);
    value = value.substr(0, value.find('\0'));
    switch (which) {
    case 0: {
        setenv("ZAV_DRIVES", value.c_str(), 1);
        std::string err;
        if (drives_init(&err)) {
            (void)dos_from_host(fuzz_scratch_dir());
            char out[256];
            search_env_path(out, sizeof out, "X.C", "INCLUDE");
        } else if (err.empty()) {
            std::abort();  // refused without a word
        }
        restore_drives();
        break;
    }
    case 1: {
        setenv("ZAV_CLOCK", value.c_str(), 1);
        std::string err;
        if (clock_init(&err)) {
            DosDateTime now;
            dos_get_datetime(&now);
        } else if (err.empty()) {
            std::abort();
        }
        unsetenv("ZAV_CLOCK");
        std::string ignored;
        clock_init(&ignored);
        break;
    }
    case 2:
        for (const char* var : {"DBPATH", "INCLUDE", "PATH"}) {
            setenv(var, value.c_str(), 1);
            (void)dos_path_list(value);
            char out[256];
            search_env_path(out, sizeof out, "X.C", var);
        }
        setenv("PATH", "/usr/bin:/bin", 1);
        unsetenv("DBPATH");
        unsetenv("INCLUDE");
        break;
    case 3: {
        setenv("COMSPEC", value.c_str(), 1);
        std::string interpreter = runner_interpreter();
        std::string tail = runner_command_tail(value.c_str());
        if (tail.size() > RUNNER_TAIL_MAX) std::abort();
        (void)runner_command_fits(value.c_str());
        unsetenv("COMSPEC");
        break;
    }
    case 4:
    case 5: {
        size_t cut = value.find('|');
        std::string templ = value.substr(0, cut);
        std::string file = cut == std::string::npos ? "A.C" : value.substr(cut + 1);
        (void)launch_command(templ.c_str(), launch_file_argument(file.c_str()), which == 4 ? 12 : -1);
        if (templ.size() < 200) (void)find_program(templ.c_str());
        break;
    }
    case 6: {
        // As the machine reads it.
        int pages = dos_count_setting(value.c_str(), DOS_EMS_MAX_PAGES);
        if (pages < 0 || pages > DOS_EMS_MAX_PAGES) std::abort();
        dos_ems_reset();
        if (pages > 0) dos_ems_install(static_cast<uint16_t>(pages));
        uint16_t handle = 0, frame = 0;
        if (ems_status() == 0 && ems_page_frame(&frame) == 0 && ems_allocate(1, &handle) == 0) {
            ems_map(0, 0, handle);
            ems_release(handle);
        }
        dos_ems_reset();
        break;
    }
    case 7: {
        int bytes = dos_count_setting(value.c_str(), DOS_MOUSE_MAX_STATE);
        if (bytes < 0 || bytes > DOS_MOUSE_MAX_STATE) std::abort();
        dos_drivers_reset();
        if (bytes > 0) dos_mouse_install(static_cast<uint16_t>(bytes));
        std::string state(mouse_state_size(), '\0');
        mouse_save_state(reinterpret_cast<uint8_t*>(state.data()));
        mouse_restore_state(reinterpret_cast<const uint8_t*>(state.data()));
        dos_drivers_reset();
        break;
    }
    default: {
        MemoryFile file;
        if (memory_file_create(value.c_str(), 16, true, &file) == 0) {
            dos_close(file.handle);
            dos_delete(file.name.c_str());
        }
        break;
    }
    }
    return 0;
}
