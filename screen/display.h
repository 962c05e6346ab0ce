// The text display of the toolkit: the adapter found at start-up, the three
// colour sets, direct cell writes into the 80x25 video memory, the cursor,
// whole-screen saves and the copy of the screen the user had at start.
//
// Coordinates are rows 0..24 and columns 0..79. A cell is two bytes,
// character then attribute, at byte (row * 80 + column) * 2 of the video
// memory. Writes that would run past the last cell of the screen stop
// there; nothing outside the 4000 bytes is ever touched.
#pragma once
#include <cstdint>

// Adapter kinds, decided once by video_init.
enum AdapterKind : uint8_t {
    ADAPTER_CGA = 2,         // colour, no EGA/VGA: retrace-synchronised writes
    ADAPTER_EGA_COLOUR = 4,  // EGA/VGA with a colour monitor
    ADAPTER_EGA_MONO = 5,    // EGA/VGA with a monochrome monitor
    ADAPTER_MONO = 6,        // monochrome equipment
    ADAPTER_COMPAQ = 7,      // colour, no EGA/VGA, the maker's signature in ROM
};

enum {
    COLOUR_SLOTS = 10,
    SHADOW_ATTR = 0x08,      // dark grey on black, for every window shadow
    SCREEN_CELLS = 2000,
    SCREEN_CELL_BYTES = 4000,
};

// Slot meanings used throughout the toolkit.
enum ColourSlot {
    SLOT_BACKGROUND = 0,     // window background, plain text, normal menu item
    SLOT_HOTKEY = 1,         // hot-key letter of a menu item
    SLOT_DISABLED = 2,       // disabled menu item
    SLOT_FIELD_LEFT = 4,     // a data field just left by its editor
    SLOT_CURRENT = 6,        // current menu item, field being edited, list bar
    SLOT_MESSAGE = 9,        // message text (slot 9 of the standard set: the message line)
};

extern uint8_t adapter_kind;           // an AdapterKind after video_init (4 before)
extern uint8_t colours_standard[COLOUR_SLOTS];
extern uint8_t colours_reverse[COLOUR_SLOTS];
extern uint8_t colours_alert[COLOUR_SLOTS];
extern const uint8_t colours_mono[COLOUR_SLOTS];
// The explode animation of windows. Starts on; video_init switches it off
// on adapters below kind 4.
extern bool explode_enabled;

// Reads the equipment word and the adapter's answers, sets adapter_kind,
// the cursor shapes, and on monochrome equipment or kind 7
// copies the monochrome set over the standard and reverse sets. Sets the
// video mode (3 or 7) only when it differs. Call once at start-up (again in
// tests: it restores the three sets from their defaults first).
void video_init();

// --- cells -----------------------------------------------------------------

// Writes at most `width` characters of `text` with one attribute, filled up
// with blanks to `width`, running on into the next rows like the memory
// does. Width 0 writes nothing. `text` may be null (all blanks).
void put_text(int row, int col, int width, uint8_t attr, const char* text);
void put_char_at(int row, int col, uint8_t ch, uint8_t attr);
// The cell as a 16-bit load gives it: character low byte, attribute high.
uint16_t get_cell_at(int row, int col);
inline uint8_t cell_char(uint16_t cell) { return uint8_t(cell & 0xFF); }
inline uint8_t cell_attr(uint16_t cell) { return uint8_t(cell >> 8); }

// Copy the rectangle (inclusive corners) row by row to or from `buffer`,
// two bytes per cell (character, attribute). Return the position in the
// buffer after the data. REQUIRES: the buffer holds
// (bottom-top+1)*(right-left+1)*2 bytes; top <= bottom, left <= right.
uint8_t* save_rect(int top, int left, int bottom, int right, uint8_t* buffer);
const uint8_t* restore_rect(int top, int left, int bottom, int right, const uint8_t* buffer);
// The same with one attribute byte per cell; restoring keeps the characters.
uint8_t* save_rect_attrs(int top, int left, int bottom, int right, uint8_t* buffer);
const uint8_t* restore_rect_attrs(int top, int left, int bottom, int right,
                                  const uint8_t* buffer);
// Sets the attribute of `count` cells from (row, col) on, keeping the
// characters; runs on into the next rows like the memory does.
void set_attr_run(int row, int col, int count, uint8_t attr);
void set_attr_rect(int top, int left, int bottom, int right, uint8_t attr);

// Blanks the whole screen with slot 0 of the standard set; cursor to 0,0.
void clear_screen();

// --- cursor ----------------------------------------------------------------

// Shape (start and end scan line) and position as the BIOS keeps them.
struct CursorInfo {
    uint8_t start = 0;
    uint8_t end = 0;
    int row = 0;
    int col = 0;
};

void cursor_hide();                    // hidden shape, state -1
void cursor_normal();                  // normal shape, state 0
void cursor_insert();                  // insert shape, state 1
int cursor_state();                    // -1 hidden, 0 normal, 1 insert
// Hide for n < 0, normal for 0, insert for n > 0: restores a saved state.
void cursor_set_state(int n);
void cursor_get(CursorInfo* out);
void cursor_set(const CursorInfo& info);
void cursor_goto(int row, int col);

// --- whole screen ----------------------------------------------------------

// Pushes cursor and all 2000 cells on a last-in, first-out stack. Returns
// 1, or 0 when memory is short (then the caller does not pop).
int screen_push();
// Restores and drops the newest saved screen; nothing when none is saved.
void screen_pop();
// Number of screens on the stack (for checks in callers and tests).
int screen_stack_depth();

// Keeps the screen showing at start-up (cursor and cells) and hides the
// cursor.
void startup_screen_save();
// Puts that screen back (or clears the screen when none was kept) and ends
// the program with `code`.
[[noreturn]] void startup_screen_restore_exit(int code);
