// Screen records and fields as they live in memory.
//
// A screen file stores each screen as a memory image of a record whose
// pointers are 4-byte fields holding offsets. Those do not hold pointers
// here, so loading a screen copies every field of the image tables into a
// ScreenRecord and its Field chain below, with real pointers where the
// image has offsets. The pointers of a loaded screen point into its image
// block (`image`), which the record owns; texts stay where the image has
// them. Built-in screens are built directly as ScreenRecord/Field values
// (without SCREEN_FROM_FILE) and own nothing.
//
// Image layout of the record (offsets from the start of the image):
//   OFFSET SIZE MEANING
//   00h    4    link to the next loaded screen (set at load)
//   04h    2    screen number (set at load)
//   06h    4    first field (offset from the record, 0 = none)
//   0Ah    4    lookup-list descriptor (offset from the record, 0 = none)
//   0Eh    1    left column (absolute 0-79)
//   0Fh    1    top row (absolute 0-24)
//   10h    1    right column
//   11h    1    bottom row
//   12h    1    border width: 0 none, 1 frame
//   13h    1    box style (0 single, 1 double, other = that character)
//   14h    1    border colour slot (low four bits)
//   15h    1    message area column (relative to the interior)
//   16h    1    message area row (relative to the interior)
//   17h    1    message area width (0 = none)
//   18h    1    screen flags (SCREEN_* below)
//   19h    4    not interpreted
//   1Dh    1    use count (fields of loaded screens naming this one)
//   1Eh    2    function-key mask for menus and forms
//   20h    2    help context number (0 = none)
//   22h    10   colour set, slots 0-9
//   2Ch    1    title column offset from the left column (0 = no title)
//   2Dh    1    title colour slot (low four bits); 10h = no junctions
//   2Eh    4    title text (offset from the record, zero-terminated)
//   32h    4    save-under buffer (run time, 0 in the file)
//   36h    4    message-area buffer (run time, 0 in the file)
//   3Ah    ...  background text, ended by a 00h byte
//
// Image layout of a field (offsets from the start of the field; a menu
// item uses the first 18 bytes, a data field all 34):
//   OFFSET SIZE MEANING
//   00h    4    next field (offset from this field, 0 = last)
//   04h    1    field flags (FIELD_* below)
//   05h    1    column within the interior
//   06h    1    row within the interior
//   07h    1    width in characters
//   08h    1    colour slot of a data field
//   09h    1    menu item: hot-key position in the text; data field: tab number
//   0Ah    4    text (offset from this field): item text, or the display
//               buffer (width + 1 bytes) of a data field
//   0Eh    2    menu item: item id; data field: field identifier
//   10h    2    menu item: second id; data field: occurrence number
//   12h    2    type word (types 11, 12: the argument is a screen number)
//   14h    1    editing parameter 1
//   15h    1    editing parameter 2
//   16h    4    picture (type 6) / allowed characters (type 5), offset from
//               this field, 0 = none; type 12: add routine (run time)
//   1Ah    4    display routine (flag 02h) or entry routine (run time)
//   1Eh    4    check routine (run time)
#pragma once

#include <cstdint>

#include "screen/value_types.h"

// Screen flags.
enum : uint8_t {
    SCREEN_EXPLODE = 0x01,
    SCREEN_SAVE_UNDER = 0x02,
    SCREEN_OWN_COLOURS = 0x04,
    SCREEN_CENTRE_MESSAGES = 0x08,
    SCREEN_FROM_FILE = 0x10,
    SCREEN_SHADOW = 0x20,
    SCREEN_ALTERNATE = 0x40
};

// Field flags: the high four bits are the field's group.
enum : uint8_t {
    FIELD_GROUP_MASK = 0xF0,
    FIELD_MENU_ITEM = 0x10,  // group 1
    FIELD_INPUT = 0x20,      // group 2
    FIELD_DISPLAY = 0x40,    // group 4
    FIELD_DISABLED = 0x80,   // a disabled menu item
    FIELD_MATCH_SECOND = 0x08, // a search by id also compares the second id
    FIELD_ROUTINE_DRAWN = 0x02 // drawn by its display routine
};

constexpr int field_group(uint8_t flags) { return flags >> 4; }
constexpr bool field_is_data(uint8_t flags) {
    return field_group(flags) == 2 || field_group(flags) == 4;
}
// A menu item, enabled (group 1) or disabled (flag 80h on top): it has a
// text that a stored menu choice shows, though menus skip it.
constexpr bool field_is_menu_item(uint8_t flags) {
    return (flags & 0x70) == FIELD_MENU_ITEM;
}

// Sizes of the stored tables.
constexpr int SCREEN_HEADER_SIZE = 0x3A;  // record up to the background text
constexpr int MENU_ITEM_SIZE = 0x12;
constexpr int DATA_FIELD_SIZE = 0x22;
constexpr int LIST_DESCRIPTOR_SIZE = 0x40; // up to the saved bar attributes

// Routines a program attaches to a data field.
// Draws a field itself: (display text, absolute row, column, width).
using FieldDisplayRoutine = void (*)(const char* text, int row, int column, int width);
// Before a field is edited: (value address, caller context); > 0 edit it,
// -1 skip forward, -2 skip backward.
using FieldEntryRoutine = int (*)(void* value, void* context);
// After the built-in checks: (scratch value, caller context, bit number for
// type 7 or width otherwise); sets pending_error to refuse the value.
using FieldCheckRoutine = int (*)(void* value, void* context, int size);
// Adds the first entry to an empty lookup list: (caller context); 0 = none.
using LookupAddRoutine = int (*)(void* context);

struct Field {
    Field* next = nullptr;        // next field of the chain, null = last
    uint8_t flags = 0;
    uint8_t column = 0;           // within the interior
    uint8_t row = 0;
    uint8_t width = 0;
    uint8_t colour_slot = 0;      // data field
    uint8_t hot_key_or_tab = 0;   // menu item: hot-key position; data field: tab number
    char* text = nullptr;         // item text, or display buffer of width + 1 bytes
    uint16_t id = 0;              // item id / field identifier
    uint16_t id2 = 0;             // second id / occurrence number
    uint16_t type_word = 0;
    uint8_t edit_param1 = 0;
    uint8_t edit_param2 = 0;
    const char* picture = nullptr; // picture or allowed characters, null = none
    LookupAddRoutine lookup_add = nullptr;    // type 12 (the image's picture slot)
    FieldDisplayRoutine display = nullptr;    // flag 02h
    FieldEntryRoutine entry = nullptr;
    FieldCheckRoutine check = nullptr;
};

struct ScreenRecord {
    ScreenRecord* next = nullptr; // next loaded screen (list of the window layer)
    uint16_t number = 0;
    Field* fields = nullptr;      // first field, null = none
    uint8_t* list_descriptor = nullptr; // LIST_DESCRIPTOR_SIZE+ bytes in the image, null = none
    void* list_state = nullptr;   // run-time state of an open lookup list
    uint8_t left = 0;             // absolute columns and rows
    uint8_t top = 0;
    uint8_t right = 0;
    uint8_t bottom = 0;
    uint8_t border_width = 0;
    uint8_t box_style = 0;
    uint8_t border_slot = 0;
    uint8_t msg_column = 0;       // relative to the interior
    uint8_t msg_row = 0;
    uint8_t msg_width = 0;
    uint8_t flags = 0;            // SCREEN_*
    int use_count = 0;            // references from fields of loaded screens
    uint16_t key_mask = 0;
    uint16_t help_context = 0;
    uint8_t colours[10] = {};
    uint8_t title_offset = 0;     // 0 = no title
    uint8_t title_slot = 0;       // low four bits slot; 10h no junctions
    const char* title = nullptr;  // null = none
    uint8_t* save_under = nullptr;   // run time (window layer)
    uint8_t* message_buffer = nullptr; // run time (window layer)
    const char* background = nullptr; // background text, ends with 00h; null = empty
    // Bytes of the background text up to and including its end byte, as
    // checked at load (escapes followed); 0 for a built-in record.
    uint32_t background_length = 0;

    // Owned by a screen loaded from the file (SCREEN_FROM_FILE), else null:
    // the image block the pointers above point into, its size, and the
    // array holding the Field chain.
    uint8_t* image = nullptr;
    uint32_t image_size = 0;
    Field* field_store = nullptr;
    int field_count = 0;
};
