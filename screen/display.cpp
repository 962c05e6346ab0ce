/*
 * Draws by writing straight into the 80x25 text video memory, and goes to the BIOS for the video
 * mode, the cursor and the full clear. video_init settles the adapter kind, cursor shapes and
 * colour sets that later calls rely on, so it comes first. Rectangle and single-cell calls drop
 * positions off the screen, while text and attribute runs count cells through memory and wrap into
 * the next row. Whole screens are kept as blocks of cursor and cells, on a linked stack or in one
 * separate start-up copy.
 */
#include "screen/display.h"

#include <cstring>
#include <new>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/video.h"

uint8_t adapter_kind = ADAPTER_EGA_COLOUR;

namespace {

// The three colour sets as they start, slots 0..9.
#define STANDARD_SET 0x1B, 0x1E, 0x13, 0x1A, 0x1F, 0x1F, 0x4F, 0x1B, 0x5F, 0x4F
#define REVERSE_SET 0x70, 0x74, 0x78, 0x71, 0x7F, 0x7E, 0x4F, 0x70, 0x74, 0x4F
#define ALERT_SET 0x4F, 0x4F, 0x47, 0x4F, 0x4F, 0x4F, 0x0F, 0x4F, 0x74, 0x4F
// Constant copies from which video_init refills the working sets, since those are writable from
// other files and may be overwritten by the monochrome set. Sharing the macros keeps both
// initialisers equal.
constexpr uint8_t kStandardDefault[COLOUR_SLOTS] = {STANDARD_SET};
constexpr uint8_t kReverseDefault[COLOUR_SLOTS] = {REVERSE_SET};
constexpr uint8_t kAlertDefault[COLOUR_SLOTS] = {ALERT_SET};

// Signature text of the ROM of colour machines whose built-in display
// looks best in the monochrome attributes.
constexpr const char* kMonoRomSignature = "COMPAQ";

constexpr int kModeColour = 3;
constexpr int kModeMono = 7;
// The BIOS takes bit 5 of the start scan line as "cursor off", so a start of 6 becomes 26h.
constexpr uint8_t kCursorHiddenBit = 0x20;

struct CursorShapes {
    uint8_t normal_start, normal_end;
    uint8_t insert_start, insert_end;
};
constexpr CursorShapes kColourShapes = {6, 7, 3, 7};
constexpr CursorShapes kMonoShapes = {11, 12, 6, 12};

CursorShapes g_shapes = kColourShapes;
int g_cursor_state = 0;

// --- whole-screen stack and the start-up copy -------------------------------

// One saved screen: OFFSET SIZE MEANING
//   link           the block saved before this one
//   cursor         shape and position
//   cells    4000  the screen, character and attribute per cell
struct ScreenBlock {
    ScreenBlock* link = nullptr;
    CursorInfo cursor;
    uint8_t cells[SCREEN_CELL_BYTES] = {};
};

ScreenBlock* g_stack = nullptr;
int g_stack_depth = 0;
// Held apart from the stack, so pushes and pops leave it alone, and it needs no allocation.
ScreenBlock g_startup;
bool g_startup_valid = false;

void save_whole(ScreenBlock* block) {
    cursor_get(&block->cursor);
    std::memcpy(block->cells, video_memory(), SCREEN_CELL_BYTES);
}

void restore_whole(const ScreenBlock& block) {
    cursor_set(block.cursor);
    std::memcpy(video_memory(), block.cells, SCREEN_CELL_BYTES);
}

// Byte offset of a cell, or -1 outside the screen.
int cell_offset(int row, int col) {
    // The column needs its own check: column 80 of row 0 would otherwise give the offset of row 1,
    // column 0.
    if (row < 0 || row >= VIDEO_ROWS || col < 0 || col >= VIDEO_COLS) return -1;
    return (row * VIDEO_COLS + col) * 2;
}

// Cell index of (row, col) for runs that go on into the next rows.
int cell_index(int row, int col) { return row * VIDEO_COLS + col; }

bool index_on_screen(int index) { return index >= 0 && index < SCREEN_CELLS; }

}  // namespace

uint8_t colours_standard[COLOUR_SLOTS] = {STANDARD_SET};
uint8_t colours_reverse[COLOUR_SLOTS] = {REVERSE_SET};
uint8_t colours_alert[COLOUR_SLOTS] = {ALERT_SET};
const uint8_t colours_mono[COLOUR_SLOTS] = {0x07, 0x0F, 0x01, 0x70, 0x0F,
                                            0x0F, 0x70, 0x70, 0x70, 0x70};
bool explode_enabled = true;

void video_init() {
    // The refill comes before detection because a monochrome result copies over two of these sets
    // below.
    std::memcpy(colours_standard, kStandardDefault, COLOUR_SLOTS);
    std::memcpy(colours_reverse, kReverseDefault, COLOUR_SLOTS);
    std::memcpy(colours_alert, kAlertDefault, COLOUR_SLOTS);
    explode_enabled = true;

    bool mono_colours = false;
    int mode = kModeColour;
    // Bits 4 and 5 of the equipment word, both set, mean a monochrome adapter, which runs in mode
    // 7 rather than 3.
    if ((bios_equipment() & 0x30) == 0x30) {
        adapter_kind = ADAPTER_MONO;
        g_shapes = kMonoShapes;
        mode = kModeMono;
        mono_colours = true;
    } else {
        adapter_kind = ADAPTER_CGA;
        g_shapes = kColourShapes;
        // BH preset to 80h comes back changed only from an EGA/VGA BIOS.
        uint8_t bh = bios_ega_info(0x80);
        if (bh != 0x80) {
            // Maps the BIOS answer to the adapter kinds: 0 for colour gives 4, 1 for monochrome
            // gives 5.
            adapter_kind = uint8_t(bh + 4);
        } else if (bios_rom_has(kMonoRomSignature)) {
            // Only the colours become monochrome here; the mode stays 3 and the cursor keeps the
            // colour shapes.
            adapter_kind = ADAPTER_COMPAQ;
            mono_colours = true;
        }
    }
    // The alert set is left at its defaults whatever the adapter.
    if (mono_colours) {
        std::memcpy(colours_standard, colours_mono, COLOUR_SLOTS);
        std::memcpy(colours_reverse, colours_mono, COLOUR_SLOTS);
    }
    // Setting a mode clears the display, so skipping it when the mode is already right keeps the
    // text now showing.
    if (bios_video_mode() != mode) bios_set_video_mode(mode);
    // Of the kinds set above, this catches kind 2; monochrome equipment, kind 6, keeps the
    // animation.
    if (adapter_kind < ADAPTER_EGA_COLOUR) explode_enabled = false;
}

// --- cells ---------------------------------------------------------------------

void put_text(int row, int col, int width, uint8_t attr, const char* text) {
    uint8_t* mem = video_memory();
    int index = cell_index(row, col);
    // Once set, the text is not read again, so nothing behind its terminator is touched while
    // blanks fill the rest.
    bool ended = text == nullptr;
    for (int i = 0; i < width; ++i, ++index) {
        uint8_t ch = ' ';
        if (!ended) {
            if (text[i] == '\0') {
                ended = true;
            } else {
                ch = uint8_t(text[i]);
            }
        }
        // Skips the cell but still moves on in the text: "ABCD" at row 0, column -2 shows C in
        // column 0.
        if (!index_on_screen(index)) continue;
        mem[index * 2] = ch;
        mem[index * 2 + 1] = attr;
    }
}

void put_char_at(int row, int col, uint8_t ch, uint8_t attr) {
    int off = cell_offset(row, col);
    if (off < 0) return;
    video_memory()[off] = ch;
    video_memory()[off + 1] = attr;
}

uint16_t get_cell_at(int row, int col) {
    int off = cell_offset(row, col);
    // Off the screen the answer is 0, which is also what a cell with character 0 and attribute 0
    // gives.
    if (off < 0) return 0;
    const uint8_t* mem = video_memory();
    return uint16_t(mem[off] | (mem[off + 1] << 8));
}

// Cells outside the screen take their place in the buffer (zeros when
// saved, skipped when restored) so that a save and its restore agree.
uint8_t* save_rect(int top, int left, int bottom, int right, uint8_t* buffer) {
    const uint8_t* mem = video_memory();
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            int off = cell_offset(r, c);
            *buffer++ = off < 0 ? 0 : mem[off];
            *buffer++ = off < 0 ? 0 : mem[off + 1];
        }
    }
    // Lets a caller store several blocks one after another: 2 rows of 3 columns move the pointer
    // on by 12 bytes.
    return buffer;
}

const uint8_t* restore_rect(int top, int left, int bottom, int right, const uint8_t* buffer) {
    uint8_t* mem = video_memory();
    for (int r = top; r <= bottom; ++r) {
        // The buffer advances in the loop header so that the continue below also steps over the
        // pair saved for an off-screen cell.
        for (int c = left; c <= right; ++c, buffer += 2) {
            int off = cell_offset(r, c);
            if (off < 0) continue;
            mem[off] = buffer[0];
            mem[off + 1] = buffer[1];
        }
    }
    return buffer;
}

// Stores half as much as save_rect, so its buffer fits only restore_rect_attrs with the same
// corners.
uint8_t* save_rect_attrs(int top, int left, int bottom, int right, uint8_t* buffer) {
    const uint8_t* mem = video_memory();
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            int off = cell_offset(r, c);
            *buffer++ = off < 0 ? 0 : mem[off + 1];
        }
    }
    return buffer;
}

const uint8_t* restore_rect_attrs(int top, int left, int bottom, int right,
                                  const uint8_t* buffer) {
    uint8_t* mem = video_memory();
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c, ++buffer) {
            int off = cell_offset(r, c);
            if (off >= 0) mem[off + 1] = *buffer;
        }
    }
    return buffer;
}

void set_attr_run(int row, int col, int count, uint8_t attr) {
    uint8_t* mem = video_memory();
    int index = cell_index(row, col);
    for (int i = 0; i < count; ++i, ++index) {
        // A run of 2 from row 0, column 79 colours that cell and row 1, column 0.
        if (index_on_screen(index)) mem[index * 2 + 1] = attr;
    }
}

void set_attr_rect(int top, int left, int bottom, int right, uint8_t attr) {
    uint8_t* mem = video_memory();
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            // Each cell is clipped by itself, so a rectangle reaching past column 79 does not
            // spill into the next row.
            int off = cell_offset(r, c);
            if (off >= 0) mem[off + 1] = attr;
        }
    }
}

void clear_screen() {
    // Uses the working standard set, so the blank colour follows video_init and later changes to
    // slot 0.
    bios_scroll_clear(0, 0, VIDEO_ROWS - 1, VIDEO_COLS - 1, colours_standard[0]);
    bios_cursor_pos_set(0, 0);
}

// --- cursor --------------------------------------------------------------------

void cursor_hide() {
    bios_cursor_shape_set(uint8_t(g_shapes.normal_start | kCursorHiddenBit), g_shapes.normal_end);
    g_cursor_state = -1;
}

void cursor_normal() {
    bios_cursor_shape_set(g_shapes.normal_start, g_shapes.normal_end);
    g_cursor_state = 0;
}

void cursor_insert() {
    bios_cursor_shape_set(g_shapes.insert_start, g_shapes.insert_end);
    g_cursor_state = 1;
}

int cursor_state() { return g_cursor_state; }

// Counterpart of cursor_state: keep its number, change the cursor, then pass the number back here.
void cursor_set_state(int n) {
    if (n < 0) {
        cursor_hide();
    } else if (n == 0) {
        cursor_normal();
    } else {
        cursor_insert();
    }
}

void cursor_get(CursorInfo* out) {
    bios_cursor_shape_get(&out->start, &out->end);
    bios_cursor_pos_get(&out->row, &out->col);
}

// Sets shape and position only; the number given by cursor_state stays as it was.
void cursor_set(const CursorInfo& info) {
    bios_cursor_shape_set(info.start, info.end);
    bios_cursor_pos_set(info.row, info.col);
}

void cursor_goto(int row, int col) { bios_cursor_pos_set(row, col); }

// --- whole screen ----------------------------------------------------------------

int screen_push() {
    // The non-throwing form turns a lack of memory into the 0 result, with the stack unchanged.
    ScreenBlock* block = new (std::nothrow) ScreenBlock;
    if (!block) return 0;
    save_whole(block);
    block->link = g_stack;
    g_stack = block;
    ++g_stack_depth;
    return 1;
}

// The stack owns its blocks: the newest is drawn back, unlinked and then freed, in that order,
// because the link is read from the block itself.
void screen_pop() {
    ScreenBlock* block = g_stack;
    if (!block) return;
    restore_whole(*block);
    g_stack = block->link;
    --g_stack_depth;
    delete block;
}

int screen_stack_depth() { return g_stack_depth; }

void startup_screen_save() {
    // Must come before cursor_hide, or the copy would hold the hidden shape and the user would get
    // no cursor back at exit. A second call replaces the first copy.
    save_whole(&g_startup);
    g_startup_valid = true;
    cursor_hide();
}

void startup_screen_restore_exit(int code) {
    if (g_startup_valid) {
        // Brings back the cursor as well as the cells, whatever is still on the screen stack.
        restore_whole(g_startup);
    } else {
        clear_screen();
    }
    platform_exit(code);
}
