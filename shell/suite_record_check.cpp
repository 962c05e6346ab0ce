/*
 * Tells stored output lines that a search could have written from damaged ones. One check per set
 * is registered with the database; both share a test of numbers, texts and cells driven by a table
 * of offsets, and the set 8 check then adds its flag and column list.
 */
#include "shell/suite_record_check.h"

#include <cstring>

#include "db/db_bytes.h"
#include "db/record_check.h"
#include "shell/suite_records.h"

namespace {

int32_t s32(const uint8_t* p) { return static_cast<int32_t>(le32(p)); }

// The cells of an output line against its text: attributes of an output
// line only, the text's characters in the first cells, zeros at the end.
int cells_fit(const uint8_t* cells, const uint8_t* text) {
    size_t n = strnlen(reinterpret_cast<const char*>(text), OUTPUT_TEXT_SIZE);
    // Cell i has its character at byte 2 * i and its attribute right after it, so this loop ends
    // at byte 507.
    for (int i = 0; i < OUTPUT_BLANK_CELLS; ++i) {
        uint8_t a = cells[2 * i + 1];
        if (a != ATTR_NORMAL && a != ATTR_MATCHED && a != ATTR_HEADER) return 0;
    }
    for (int i = 2 * OUTPUT_BLANK_CELLS; i < OUTPUT_CELLS_SIZE; ++i)
        if (cells[i]) return 0;
    // Cells past the text are not compared, since a line end leaves a 0 there, not a blank.
    for (size_t i = 0; i < n && i < OUTPUT_BLANK_CELLS; ++i)
        if (cells[2 * i] != text[i]) return 0;
    return 1;
}

int output_line_fits(const OutputLayout& l, const uint8_t* r) {
    // A set without a result tag has -1 here, so the sign is tested before the offset is used.
    if (l.result_tag >= 0 && s32(r + l.result_tag) < 1) return 0;
    if (s32(r + l.output_line) < 1) return 0;
    int32_t line = s32(r + l.line_number);
    if (line < 0 || (line > 0 && r[l.file_name] == 0)) return 0;
    return suite_text_padded(r + l.file_name, l.file_name_size) &&
           suite_text_padded(r + l.directory, l.directory_size) &&
           suite_text_padded(r + l.text, OUTPUT_TEXT_SIZE) && cells_fit(r + l.cells, r + l.text);
}

}  // namespace

int suite_text_padded(const uint8_t* field, int size) {
    const void* nul = std::memchr(field, 0, static_cast<size_t>(size));
    if (!nul) return 1;
    for (const uint8_t* p = static_cast<const uint8_t*>(nul) + 1; p < field + size; ++p)
        if (*p) return 0;
    return 1;
}

int suite_hit_record_fits(const uint8_t* record) { return output_line_fits(kHitLayout, record); }

int suite_replace_record_fits(const uint8_t* record) {
    const OutputLayout& l = kReplaceLayout;
    if (!output_line_fits(l, record) || le16(record + l.excluded) > 1) return 0;
    bool hit = s32(record + l.line_number) > 0;
    bool unused = false;
    for (int i = 0; i < OUTPUT_COLUMN_COUNT; ++i) {
        uint16_t column = le16(record + l.columns + 2 * i);
        if (column == 0) {
            unused = true;
        } else if (unused || !hit || column > 255) {
            return 0;
        }
    }
    return 1;
}

void suite_record_checks_install() {
    db_set_record_check(SET_HITS, suite_hit_record_fits);
    db_set_record_check(SET_REPLACE_HITS, suite_replace_record_fits);
}
