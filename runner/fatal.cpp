// The fatal end of a run.
#include "runner/fatal.h"

#include <cstring>

#include "platform/console.h"
#include "platform/dos_files.h"
#include "runner/runner.h"

namespace {

enum : uint16_t { STDOUT_HANDLE = 1 };

const char kQuestion[] = "\r\nDo you want to R)eboot, or F)lush the application (risking lockup)? ";

void print(const char* text) { dos_write(STDOUT_HANDLE, text, static_cast<uint32_t>(std::strlen(text))); }

// Any code other than RUNNER_FATAL_EMS gets the text about the memory file.
const char* fatal_text(int code) {
    return code == RUNNER_FATAL_EMS ? "Unable to read EMS!" : "The memory file is missing!";
}

}  // namespace

[[noreturn]] void runner_fatal(int code, VectorRun* run) {
    print("\r\nFATAL ERROR: ");
    print(fatal_text(code));
    if (vectors_on_nothing_handler()) {
        print(kQuestion);
        for (;;) {
            // The low byte of the key is its character. Other keys are dropped and the next one is
            // read, without printing the question again.
            char c = static_cast<char>(bios_key_read() & 0xFF);
            if (c == 'R' || c == 'r') platform_exit(code);
            if (c == 'F' || c == 'f') break;
        }
        vectors_put_back(run);
    } else if (vectors_keeper_holds_any()) {
        // No question is asked here. The vectors are changed before platform_exit, while the
        // program still runs.
        vectors_all_to_keeper(*run);
    }
    platform_exit(code);
}
