// The screen compiler's model of one screen as its source describes it,
// before it is laid out as a screen image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Texts here are code page 437 bytes (the source's UTF-8 converted).

struct ItemSource {
    int line = 0;             // source line, for messages
    uint16_t id = 0;
    uint16_t id2 = 0;
    std::string text;         // without the '&' hot-key marker
    int hot_key = 0;          // position of the hot-key letter in text
    int column = -1;          // interior-relative; -1 = found in the picture
    int row = -1;
    int width = -1;           // -1 = the text's length
    uint8_t flags = 0x10;     // group 1, plus 80h disabled, 08h match second
};

struct FieldSource {
    int line = 0;
    std::string name;         // the placeholder name in the picture
    uint8_t flags = 0;        // group 2 (input) or 4 (display) and flag bits
    int column = -1;          // -1 = from the placeholder
    int row = -1;
    int width = -1;
    uint8_t slot = 0;
    uint8_t tab = 0;
    uint16_t field_id = 0;
    uint16_t occurrence = 0;
    uint16_t type_word = 0;
    uint8_t param1 = 0;
    uint8_t param2 = 0;
    bool has_picture = false;
    std::string picture;      // picture or allowed characters
};

struct ListSource {
    bool present = false;
    uint8_t first_row = 0, last_row = 0, rows_per_entry = 1, per_page = 0;
    uint8_t bar_column = 0, bar_width = 0, key = 0;
    uint16_t context = 0;
    std::vector<uint8_t> sets;
};

struct SlotPaint {
    int slot = 0, row = 0, column = 0, length = 0;
};

struct ScreenSource {
    int line = 0;
    int number = -1;
    int left = 0, top = 0;
    int width = -1, height = -1;        // from the picture unless given by `size`
    int frame = -1;                     // -1 = from the picture, 0 none, 1 frame
    int box_style = -1;                 // 0 single, 1 double, else the character
    uint8_t border_slot = 0;
    uint8_t title_slot = 0;             // with bit 4 for a plain title
    uint8_t flags = 0;
    bool has_colours = false;
    uint8_t colours[10] = {};
    uint16_t key_mask = 0;
    uint16_t help = 0;
    uint8_t msg_column = 0, msg_row = 0, msg_width = 0;
    std::vector<std::string> picture;  // window as drawn, one text per row
    int picture_line = 0;
    std::vector<SlotPaint> paints;
    std::vector<ItemSource> items;
    std::vector<FieldSource> fields;
    ListSource list;
};

// Reads screen sources. Appends every screen of `text` (named `file` in
// messages) to *out. Returns true, or false after printing the problems on
// standard error as "file:line: message".
bool parse_screens(const std::string& text, const std::string& file,
                   std::vector<ScreenSource>* out);

// Lays one screen out as its image. Returns true with the bytes in *image,
// or false after printing the problems.
bool build_image(const ScreenSource& screen, const std::string& file,
                 std::vector<uint8_t>* image);

// Builds the whole screen file from the images by screen number (an empty
// vector = no such screen).
std::vector<uint8_t> build_screen_file(const std::vector<std::vector<uint8_t>>& images);

// Compiles source files into the bytes of a screen file. Returns true, or
// false after printing the problems (then *file_bytes is unspecified).
bool compile_sources(const std::vector<std::string>& paths, std::vector<uint8_t>* file_bytes);
