// Loading and drawing screens from a damaged screen file. An input that
// begins with the file magic is taken as a whole screen file; any other
// input patches bytes of a valid file built once here (groups of offset
// low, offset high, value). The file is opened, every screen it indexes (up
// to a limit) is loaded, drawn with its data fields formatted, and
// everything is unloaded again. Errors are recorded, never fatal: the only
// failures are crashes, hangs and sanitizer reports.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/fuzz_scratch.h"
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

// ---- a valid file to patch ----------------------------------------------------

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, size_t at, unsigned v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

size_t add_text(Bytes& b, const char* text) {
    size_t at = b.size();
    for (const char* p = text; *p; ++p) b.push_back(static_cast<uint8_t>(*p));
    b.push_back(0);
    return at;
}

// A framed window with a title and a background that uses every escape.
Bytes window(int left, int top, int right, int bottom) {
    Bytes b(0x3A, 0);
    b[0x0E] = static_cast<uint8_t>(left);
    b[0x0F] = static_cast<uint8_t>(top);
    b[0x10] = static_cast<uint8_t>(right);
    b[0x11] = static_cast<uint8_t>(bottom);
    b[0x12] = 1;
    b[0x13] = 1;
    b[0x17] = 10;
    b[0x18] = 0x02 | 0x20;
    const uint8_t background[] = {'A', 0x1B, 0x85, 'B', 0x1B, 0x71, 'C', 0x0A, 0x1B, 0x00, 2, 0, 0x0A,
                                  0x1B, 0x01, 'D', 0x1B, 0x02, 0x1B, 0x03, 'E', 0x00};
    b.insert(b.end(), background, background + sizeof background);
    b[0x2C] = 2;
    put16(b, 0x2E, static_cast<unsigned>(add_text(b, "Title")));
    return b;
}

// Appends a field (menu item or data field) to the chain that ends at *last.
size_t add_field(Bytes& b, size_t* last, uint8_t flags, int col, int row, int width, unsigned id,
                 unsigned type_word, const char* text, const char* picture) {
    size_t f = b.size();
    bool data = (flags & 0x60) != 0;
    b.resize(f + (data ? 34 : 18), 0);
    if (*last == 0) put16(b, 0x06, static_cast<unsigned>(f));
    else put16(b, *last, static_cast<unsigned>(f - *last));
    *last = f;
    b[f + 4] = flags;
    b[f + 5] = static_cast<uint8_t>(col);
    b[f + 6] = static_cast<uint8_t>(row);
    b[f + 7] = static_cast<uint8_t>(width);
    b[f + 9] = 1;
    put16(b, f + 0x0E, id);
    if (data) put16(b, f + 0x12, type_word);
    put16(b, f + 0x0A, static_cast<unsigned>(add_text(b, text) - f));
    if (picture) put16(b, f + 0x16, static_cast<unsigned>(add_text(b, picture) - f));
    return f;
}

Bytes valid_file() {
    Bytes menu = window(10, 5, 30, 9);
    size_t last = 0;
    add_field(menu, &last, 0x10, 1, 0, 8, 1, 0, "First", nullptr);
    add_field(menu, &last, 0x90, 1, 1, 8, 2, 0, "Second", nullptr);
    Bytes form = window(0, 10, 60, 16);
    last = 0;
    add_field(form, &last, 0x20, 1, 0, 6, 0x6300, 0x6000, "      ", "nn-nnn");
    add_field(form, &last, 0x20, 1, 1, 11, 0x6301, 0x8023, "           ", nullptr);
    add_field(form, &last, 0x40, 1, 2, 8, 0x6302, 0xB000, "        ", nullptr); // menu choice of screen 0
    add_field(form, &last, 0x40, 1, 3, 9, 0x6303, 0x9001, "         ", nullptr);
    Bytes file = {'N', 'S', 'S', '1', '0', '1', 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    size_t start = 16 + 4 * 3;
    file.resize(start, 0);
    put16(file, 16, static_cast<unsigned>(start));
    put16(file, 20, static_cast<unsigned>(start + menu.size()));
    put16(file, 24, static_cast<unsigned>(start + menu.size() + form.size()));
    file.insert(file.end(), menu.begin(), menu.end());
    file.insert(file.end(), form.begin(), form.end());
    return file;
}

Bytes g_valid;

// Formats every data field into its display buffer, as a form would.
void format_fields(ScreenRecord* rec) {
    static char values[256] = {1, 2, 3, 4, 5, 6, 7, 8};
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
    g_host_path = fuzz_scratch_dir() + "/F.SCN";
    g_dos_path = dos_from_host(g_host_path);
    g_valid = valid_file();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(g_host_path.c_str(), "wb");
    if (!f) return 0;
    if (size >= 6 && std::memcmp(data, "NSS101", 6) == 0) {
        std::fwrite(data, 1, size, f);
    } else {
        Bytes file = g_valid;
        for (size_t i = 0; i + 3 <= size; i += 3) {
            size_t at = data[i] | (data[i + 1] << 8);
            if (at < file.size()) file[at] = data[i + 2];
        }
        std::fwrite(file.data(), 1, file.size(), f);
    }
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
