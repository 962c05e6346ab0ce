// The screen file: opening it along DBPATH, loading screens by number, the
// screen loader hook, and the fields' references on sub-screens.
#include "screen/screen_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos_env.h"
#include "platform/dos_files.h"
#include "screen/error_hook.h"
#include "screen/window.h"

namespace {

constexpr char k_magic[] = "NSS101";
constexpr int HEADER_SIZE = 16;
constexpr int INDEX_START = 16;
constexpr int NAME_MAX = 80;       // characters of the name kept
constexpr int NAME_LIMIT = 79;     // the extension is added only within this
constexpr int OPEN_MODE = 0xA0 | DOS_READ; // deny write, not inherited
constexpr int MAX_SUBSCREEN_DEPTH = 32;    // nested sub-screen loads

int g_handle = -1;
int g_highest = -1;
ListOpenHook g_list_open = nullptr;
ListCloseHook g_list_close = nullptr;
// Nesting level of fields_prepare, which is entered again when screen_get loads and registers a
// sub-screen.
int g_prepare_depth = 0;

ScreenRecord* no_file_loader(int number) {
    report_screen_error(SCN_NO_FILE_OPEN, number);
    return nullptr;
}

// Never null, so screen_loader calls it without a check. Opening a file and closing one both
// replace whatever was installed.
ScreenLoader g_loader = no_file_loader;

bool is_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

// The name with ".SCN" added when its last part has no '.'.
std::string complete_name(const char* name) {
    std::string s(name, strnlen(name, NAME_MAX));
    size_t last = s.find_last_of("\\/:");
    size_t base = last == std::string::npos ? 0 : last + 1;
    // Only a dot after the last separator counts, so "V1.2\MAIN" becomes "V1.2\MAIN.SCN". A name
    // of more than 75 characters stays without the extension.
    if (s.find('.', base) == std::string::npos && s.size() + 4 <= NAME_LIMIT) s += ".SCN";
    return s;
}

bool is_file(const std::string& path) {
    int attr = dos_get_attr(path.c_str());
    // A negative result counts as not there, and a directory of the same name is passed over.
    return attr >= 0 && !(attr & DOS_ATTR_DIRECTORY);
}

// The name itself (current directory), then each directory of DBPATH for
// a name without drive or directory. Empty when not found.
std::string find_file(const std::string& name) {
    if (is_file(name)) return name;
    for (char c : name)
        if (is_separator(c)) return "";
    std::string list = dos_getenv("DBPATH");
    size_t start = 0;
    // The last entry has no ';' after it, so end becomes list.size() and the next start, one past
    // that, ends the loop. Empty entries, as in "A;;B", are skipped.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        if (!dir.empty()) {
            if (!is_separator(dir.back())) dir += '\\';
            if (is_file(dir + name)) return dir + name;
        }
        start = end + 1;
    }
    return "";
}

int open_failed(int code, const std::string& name, int handle) {
    if (handle >= 0) dos_close(handle);
    report_error(code, name.c_str());
    return code;
}

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool is_subscreen_field(const Field* f) {
    int type = type_of(f->type_word);
    return field_is_data(f->flags) && (type == VT_MENU || type == VT_LOOKUP);
}

} // namespace

// ---- hooks ------------------------------------------------------------------

ScreenRecord* screen_loader(int number) { return g_loader(number); }
void set_screen_loader(ScreenLoader loader) { g_loader = loader ? loader : no_file_loader; }
ScreenLoader get_screen_loader() { return g_loader; }

void set_list_hooks(ListOpenHook open_hook, ListCloseHook close_hook) {
    g_list_open = open_hook;
    g_list_close = close_hook;
}

// ---- the file -------------------------------------------------------------------

int screen_file_open(const char* name) {
    if (g_handle >= 0) screen_file_close();
    std::string completed = complete_name(name);
    std::string path = find_file(completed);
    if (path.empty()) return open_failed(SCN_NOT_FOUND, completed, -1);
    int handle = dos_open(path.c_str(), OPEN_MODE);
    if (handle < 0) return open_failed(SCN_OPEN_FAILED, completed, -1);
    uint8_t header[HEADER_SIZE];
    if (dos_read(handle, header, HEADER_SIZE) != HEADER_SIZE)
        return open_failed(SCN_HEADER_SHORT, completed, handle);
    // Compares the six characters without the terminating zero of k_magic.
    if (std::memcmp(header, k_magic, 6) != 0) return open_failed(SCN_BAD_MAGIC, completed, handle);
    // The globals are set only once the header has passed. As an earlier file was closed at the
    // top, a failed open leaves no file open.
    g_handle = handle;
    // Low byte first: 2Ch 01h gives 300.
    g_highest = header[8] | (header[9] << 8);
    g_loader = screen_load;
    return 0;
}

void screen_file_close() {
    if (g_handle >= 0) dos_close(g_handle);
    g_handle = -1;
    g_highest = -1;
    g_loader = no_file_loader;
}

int screen_file_highest() { return g_highest; }

// Reads two index entries, then the image into a scratch block from which screen_image_parse makes
// its own copy. Registering comes last, so a failed load leaves nothing registered.
ScreenRecord* screen_load(int n) {
    if (g_handle < 0) return no_file_loader(n);
    if (n < 0 || n > g_highest) {
        report_screen_error(SCN_NO_SUCH_SCREEN, n);
        return nullptr;
    }
    uint8_t entries[8];
    // Entries are 4 bytes each: n = 3 reads bytes 28 to 35, its own start and entry 4, which marks
    // its end. The highest screen therefore needs one more entry behind it.
    int32_t index_at = INDEX_START + 4 * n;
    if (dos_seek(g_handle, index_at, DOS_SEEK_SET) != index_at ||
        dos_read(g_handle, entries, 8) != 8) {
        report_screen_error(SCN_READ_FAILED, n);
        return nullptr;
    }
    uint32_t start = le32(entries);
    // The difference is taken modulo 64K, so an image may cross a 64K boundary: start 1FFF0h and
    // end 20010h give 0010h - FFF0h = 20h, 32 bytes.
    uint32_t size = ((le32(entries + 4) & 0xFFFF) - (start & 0xFFFF)) & 0xFFFF;
    if (size == 0) {
        report_screen_error(SCN_NO_SUCH_SCREEN, n);
        return nullptr;
    }
    uint8_t* image = static_cast<uint8_t*>(std::malloc(size));
    if (!image) {
        report_screen_error(SCN_NO_MEMORY, n);
        return nullptr;
    }
    int code = 0;
    ScreenRecord* rec = nullptr;
    // An offset above 7FFFFFFFh does not fit the int32_t passed to dos_seek, so it is refused
    // before the cast.
    if (start > 0x7FFFFFFFu || dos_seek(g_handle, static_cast<int32_t>(start), DOS_SEEK_SET) !=
                                   static_cast<int32_t>(start) ||
        dos_read(g_handle, image, size) != static_cast<int32_t>(size))
        code = SCN_READ_FAILED;
    else
        code = screen_image_parse(image, size, n, &rec);
    std::free(image);
    if (code != 0) {
        report_screen_error(code, n);
        return nullptr;
    }
    // Registering runs fields_prepare, which may come back into this function for sub-screens.
    // That works because each load seeks for itself and the scratch block is already freed.
    screen_register(rec, n);
    return rec;
}

// ---- fields of a registered screen ---------------------------------------------

void fields_prepare(ScreenRecord* screen) {
    if (g_prepare_depth >= MAX_SUBSCREEN_DEPTH) {
        // Sub-screens nested this deep can only come from a cycle-free chain
        // of damaged or hostile screens; refuse rather than run out of stack.
        report_screen_error(SCN_READ_FAILED, screen->number);
        return;
    }
    ++g_prepare_depth;
    for (Field* f = screen->fields; f; f = f->next) {
        if (!is_subscreen_field(f)) continue;
        ScreenRecord* sub = screen_get(type_arg(f->type_word));
        // Counted per field: two fields naming the same screen add 2, and fields_release drops
        // them one at a time.
        if (sub) ++sub->use_count;
    }
    --g_prepare_depth;
    if (screen->list_descriptor) {
        if (g_list_open) g_list_open(screen);
        else report_screen_error(SCN_NO_LOOKUP_LISTS, screen->number);
    }
}

void fields_release(ScreenRecord* screen) {
    // Reverse order of fields_prepare: the list is closed while the sub-screen references are
    // still held.
    if (screen->list_descriptor && g_list_close) g_list_close(screen);
    for (Field* f = screen->fields; f; f = f->next) {
        if (!is_subscreen_field(f)) continue;
        int number = type_arg(f->type_word);
        ScreenRecord* sub = screen_find(number);
        // A count already at 0 is left alone, so it cannot go negative here.
        if (!sub || sub->use_count <= 0) continue;
        // With a count of 2 the first release leaves 1 and the screen stays; the second reaches 0
        // and unloads it. A built-in screen only has its count lowered.
        if (--sub->use_count == 0 && (sub->flags & SCREEN_FROM_FILE)) screen_unload(number);
    }
}
