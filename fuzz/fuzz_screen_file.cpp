// Loading and drawing screens from a damaged screen file. Each input is a
// whole screen file; it is opened, every screen it indexes (up to a limit)
// is loaded, drawn with its data fields formatted, and everything is
// unloaded again. Errors are recorded, never fatal: the only failures are
// crashes, hangs and sanitizer reports.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/console.h"
#include "platform/dos_drives.h"
#include "screen/display.h"
#include "screen/error_hook.h"
#include "screen/menu.h"
#include "screen/screen_file.h"
#include "screen/value.h"
#include "screen/window.h"

namespace {

int g_errors = 0;
void count_error(int, const char*) { ++g_errors; }

std::string g_host_path;
std::string g_dos_path;

constexpr int MAX_SCREENS = 48;

// Formats every data field into its display buffer, as a form would.
void format_fields(ScreenRecord* rec) {
    static char values[256];
    for (Field* f = rec->fields; f; f = f->next)
        if (field_is_data(f->flags) && f->text) value_format(f->text, values, f->type_word, f->width, f->picture);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("ZAV_CONSOLE", "headless", 1);
    console_use_script("");
    video_init();
    explode_enabled = false;
    set_error_hook(count_error);
    std::string err;
    drives_init(&err);
    g_host_path = "/tmp/zav_fuzz_screen_" + std::to_string(getpid()) + ".scn";
    g_dos_path = dos_from_host(g_host_path);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(g_host_path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (screen_file_open(g_dos_path.c_str()) == 0) {
        int highest = screen_file_highest();
        for (int n = 0; n <= highest && n < MAX_SCREENS; ++n) {
            ScreenRecord* rec = screen_get(n);
            if (!rec) continue;
            format_fields(rec);
            screen_open(n);
            menu_items_draw(n);
            screen_close(n);
        }
        screen_unload_all();
        screen_file_close();
    }
    std::remove(g_host_path.c_str());
    return 0;
}
