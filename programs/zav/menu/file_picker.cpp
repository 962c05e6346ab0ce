// The file picker.
#include "programs/zav/menu/file_picker.h"

#include <algorithm>

#include "platform/host_walk.h"
#include "programs/zav/menu/list_window.h"
#include "programs/zav/menu/menu_keys.h"
#include "programs/zav/menu/menu_screens.h"
#include "programs/zav/menu/picker_path.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/message_line.h"
#include "screen/sound.h"
#include "screen/window.h"

namespace {

enum { HEAD_LINE = 0, DIR_LINE = 1, FIRST_LINE = 2, LINES = 16 };

struct Entry {
    std::string name;
    bool dir = false;
};

struct Picker {
    std::string dir;               // relative to the working directory, "" for it
    std::vector<Entry> entries;
    std::vector<std::string> marked;
    ListWindow window;
};

Picker* picker_of(void* c) { return static_cast<Picker*>(c); }
// Rows count from 1, so 0 is free to mean "no row"; the entry of a row is entries[row - 1].
uint32_t first(void* c) { return picker_of(c)->entries.empty() ? 0 : 1; }
uint32_t last(void* c) { return static_cast<uint32_t>(picker_of(c)->entries.size()); }
// Gives the row next to `row` in the direction of d, or 0 past either end: with 5 entries, down
// from 5 and up from 1 both give 0.
uint32_t step(void* c, uint32_t row, int d) {
    uint32_t n = last(c);
    if (d > 0) return row < n ? row + 1 : 0;
    return row > 1 ? row - 1 : 0;
}

// Compares whole strings, so a path must be spelled as file_picker_path builds it, both when
// marking and when drawing.
bool is_marked(const Picker& p, const std::string& path) {
    return std::find(p.marked.begin(), p.marked.end(), path) != p.marked.end();
}

void draw_entry(void* c, uint32_t row, int screen_row, int column, int width, bool bar) {
    Picker* p = picker_of(c);
    const Entry& e = p->entries[row - 1];
    std::string name = e.name + (e.dir ? "/" : "");
    // A longer name is cut to 56 + 3 = 59 characters, so the padding below is at least one space.
    // Without the cut, 60 - name.size() would wrap for a name of 61 or more, as the size is
    // unsigned.
    if (name.size() > 59) name = name.substr(0, 56) + "...";
    bool marked = e.name != ".." && is_marked(*p, file_picker_path(p->dir, e.name));
    std::string kind = e.dir ? "dir" : "file";
    std::string line = " " + name + std::string(60 - name.size(), ' ') + kind + std::string(8 - kind.size(), ' ') +
                       (marked ? "   *" : "");
    put_text(screen_row, column, width, bar ? list_bar_attr(p->window) : list_text_attr(p->window), line.c_str());
}

// The entries of p->dir: ".." first, then the directories, then the files,
// each in byte order. false when the directory cannot be read.
bool load(Picker* p) {
    // The listing is gathered apart and p->entries is replaced only at the end, so a failed read
    // leaves the old entries as they were.
    std::vector<HostDirEntry> found;
    if (host_read_dir(p->dir.empty() ? "." : p->dir, &found) != 0) return false;
    std::vector<Entry> dirs, files;
    for (const HostDirEntry& f : found) {
        // This drops a ".." in the listing too, so the one put in front below is not doubled.
        if (f.name.empty() || f.name[0] == '.') continue;
        if (f.kind == HOST_KIND_DIR) dirs.push_back({f.name, true});
        else if (f.kind == HOST_KIND_FILE) files.push_back({f.name, false});
    }
    auto by_name = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(dirs.begin(), dirs.end(), by_name);
    std::sort(files.begin(), files.end(), by_name);
    // After a successful load row 1 is "..", even in an empty directory.
    p->entries.assign(1, Entry{"..", true});
    p->entries.insert(p->entries.end(), dirs.begin(), dirs.end());
    p->entries.insert(p->entries.end(), files.begin(), files.end());
    return true;
}

void draw_dir(const Picker& p, ScreenRecord* rec) {
    std::string text = " Directory: " + (p.dir.empty() ? std::string(".") : p.dir) + "   (" +
                       std::to_string(p.marked.size()) + " marked)";
    put_text(screen_abs_row(rec, DIR_LINE), screen_abs_col(rec, 0), rec->right - rec->left - 1,
             screen_attr(rec, SLOT_BACKGROUND), text.c_str());
}

}  // namespace

std::vector<std::string> file_picker_run() {
    Picker p;
    p.window.screen = SCREEN_MENU_FILE_PICKER;
    p.window.first_line = FIRST_LINE;
    p.window.lines = LINES;
    // The window keeps pointers to p itself, so p must stay in place while the window is in use.
    p.window.source = RowSource{&p, first, last, step};
    p.window.draw = draw_entry;
    p.window.context = &p;
    p.window.empty_text = " (nothing here)";
    // Loading comes before the screen is opened, so this return has no screen to close.
    if (!load(&p)) {
        pending_error = "The working directory cannot be read";
        return {};
    }
    ScreenRecord* rec = screen_open(SCREEN_MENU_FILE_PICKER);
    if (!rec) return {};
    Pager pager;
    bool take = false;
    for (;;) {
        // Drawn on each pass, because the last key may have changed the directory or the number of
        // marks.
        draw_dir(p, rec);
        window_message_pending(rec);
        int key = list_run(p.window, &pager, fkey_bit(10), HELP_FORMS);
        window_message_clear(rec);
        // A menu request is tested before F10, so it drops the marks even when F10 was the key.
        if (menu_request() != MENU_NO_REQUEST || key == KEY_ESC) break;
        if (key == KEY_F10) {
            take = true;
            break;
        }
        if (!pager.bar) continue;
        // A copy, because load() below replaces the vector the entry lives in.
        const Entry e = p.entries[pager.bar - 1];
        std::string path = file_picker_path(p.dir, e.name);
        if (key == KEY_ENTER && e.dir) {
            std::string was = p.dir;
            p.dir = path;
            // On failure p.dir goes back to the directory the kept entries belong to; otherwise
            // paths would join the new directory with old names.
            if (!load(&p)) {
                p.dir = was;
                load(&p);
                pending_error = "That directory cannot be read";
            }
            // The pager's position belongs to the listing before, so paging starts afresh.
            pager = Pager{};
        } else if ((key == ' ' || key == KEY_ENTER || key == KEY_INS) && e.name != "..") {
            // Marks are toggled and outlive a change of directory. Unmarking keeps the order of
            // the others; marking again puts the path last.
            auto at = std::find(p.marked.begin(), p.marked.end(), path);
            if (at == p.marked.end()) p.marked.push_back(path);
            else p.marked.erase(at);
            pager_line(&pager, p.window.source, +1);
        } else if (key) {
            error_beep();
        }
    }
    screen_close(SCREEN_MENU_FILE_PICKER);
    screen_unload(SCREEN_MENU_FILE_PICKER);
    return take ? p.marked : std::vector<std::string>{};
}
