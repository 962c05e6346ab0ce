/*
 * Makes the Linux console send escape sequences of their own for Ctrl+Left, Ctrl+Right, Alt+F3 and
 * Alt+F4. Installing borrows four function keys whose strings are empty, loads the sequences into
 * them and points the key combinations at them. The former entries and strings stay in one shared
 * record, from which restoring, or a failed install, puts them back. All keyboard access goes
 * through a replaceable table of operations, by default ioctls.
 */
#include "platform/vt_keymap.h"

#include <csignal>
#include <cstring>
#include <linux/keyboard.h>
#include <sys/ioctl.h>

namespace {

// Keymap tables by modifier: one bit per modifier (linux/keyboard.h).
constexpr unsigned char kCtrlTable = 1 << KG_CTRL;
constexpr unsigned char kAltTable = 1 << KG_ALT;

// Keycodes of the PC keyboard.
enum : unsigned char { KEYCODE_F3 = 61, KEYCODE_F4 = 62, KEYCODE_LEFT = 105, KEYCODE_RIGHT = 106 };

struct Remap {
    unsigned char table;
    unsigned char keycode;
    const char* sequence;
};

// The position here also pairs each remap with its slot in g_saved.entries and g_saved.strings.
const Remap kRemaps[] = {
    {kCtrlTable, KEYCODE_LEFT, "\x1b[1;5D"},
    {kCtrlTable, KEYCODE_RIGHT, "\x1b[1;5C"},
    {kAltTable, KEYCODE_F3, "\x1b[1;3R"},
    {kAltTable, KEYCODE_F4, "\x1b[1;3S"},
};
constexpr int kCount = sizeof kRemaps / sizeof kRemaps[0];

// Function keys below this one carry the strings of the keys the console
// names (F1..F20, Find, Insert, ...): never taken.
constexpr int kLowestFree = 30;

// Serves as a probe: a terminal that is not a Linux console refuses this request. The type itself
// is not used.
int ioctl_type(int fd) {
    char type = 0;
    return ioctl(fd, KDGKBTYPE, &type) == 0 ? 0 : -1;
}
int ioctl_get_entry(int fd, kbentry* e) { return ioctl(fd, KDGKBENT, e) == 0 ? 0 : -1; }
int ioctl_set_entry(int fd, const kbentry* e) {
    return ioctl(fd, KDSKBENT, const_cast<kbentry*>(e)) == 0 ? 0 : -1;
}
int ioctl_get_string(int fd, kbsentry* s) { return ioctl(fd, KDGKBSENT, s) == 0 ? 0 : -1; }
int ioctl_set_string(int fd, const kbsentry* s) {
    return ioctl(fd, KDSKBSENT, const_cast<kbsentry*>(s)) == 0 ? 0 : -1;
}

// What install replaced, for restore. `entries_set` and `strings_set`
// count the replacements made so far, so that a refused step puts back
// exactly those.
struct Saved {
    kbentry entries[kCount] = {};
    kbsentry strings[kCount] = {};
    int entries_set = 0;
    int strings_set = 0;
};

const VtKeymapOps* g_ops = &vt_keymap_ioctl;
Saved g_saved;
// A sig_atomic_t because the terminal's signal handler reaches vt_keymap_restore.
volatile sig_atomic_t g_installed = 0;

// Looks for kCount function keys with an empty string, from the top.
bool find_free_functions(int fd) {
    int found = 0;
    for (int f = MAX_NR_FUNC - 1; f >= kLowestFree && found < kCount; --f) {
        kbsentry s = {};
        s.kb_func = static_cast<unsigned char>(f);
        if (g_ops->get_string(fd, &s) != 0) return false;
        // Saves the function number with its empty string, all that put_back needs to empty it
        // again.
        if (s.kb_string[0] == 0) g_saved.strings[found++] = s;
    }
    return found == kCount;
}

// Entries go back before strings, so no key is left pointing at an emptied string. Zeroed counts
// make a second call do nothing.
void put_back(int fd) {
    for (int i = g_saved.entries_set - 1; i >= 0; --i) g_ops->set_entry(fd, &g_saved.entries[i]);
    for (int i = g_saved.strings_set - 1; i >= 0; --i) g_ops->set_string(fd, &g_saved.strings[i]);
    g_saved.entries_set = 0;
    g_saved.strings_set = 0;
}

// Strings are loaded first, so a key never points at a function without its sequence. On failure
// the counts tell put_back how far it got.
bool replace_all(int fd) {
    for (int i = 0; i < kCount; ++i) {
        kbsentry s = {};
        s.kb_func = g_saved.strings[i].kb_func;
        std::strncpy(reinterpret_cast<char*>(s.kb_string), kRemaps[i].sequence, sizeof s.kb_string - 1);
        if (g_ops->set_string(fd, &s) != 0) return false;
        g_saved.strings_set = i + 1;
    }
    for (int i = 0; i < kCount; ++i) {
        kbentry e = {};
        e.kb_table = kRemaps[i].table;
        e.kb_index = kRemaps[i].keycode;
        if (g_ops->get_entry(fd, &e) != 0) return false;
        g_saved.entries[i] = e;
        // K puts the type in the high byte and the function number in the low one: KT_FN (1) with
        // function 255 is 01FFh.
        e.kb_value = static_cast<unsigned short>(K(KT_FN, g_saved.strings[i].kb_func));
        if (g_ops->set_entry(fd, &e) != 0) return false;
        g_saved.entries_set = i + 1;
    }
    return true;
}

}  // namespace

const VtKeymapOps vt_keymap_ioctl = {ioctl_type, ioctl_get_entry, ioctl_set_entry, ioctl_get_string,
                                     ioctl_set_string};

// Restoring uses the table current at that time, so change it only while nothing is installed.
void vt_keymap_use(const VtKeymapOps* ops) { g_ops = ops ? ops : &vt_keymap_ioctl; }

int vt_keymap_install(int fd) {
    if (g_installed) return 1;
    if (g_ops->keyboard_type(fd) != 0) return 0;
    g_saved = Saved{};
    if (!find_free_functions(fd)) return 0;
    if (!replace_all(fd)) {
        put_back(fd);
        return 0;
    }
    g_installed = 1;
    return 1;
}

void vt_keymap_restore(int fd) {
    if (!g_installed) return;
    // Cleared first, so a call from a signal handler during put_back returns at once.
    g_installed = 0;
    put_back(fd);
}
