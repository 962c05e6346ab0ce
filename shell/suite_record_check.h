// What the output lines of sets 3 and 8 can hold, as the searches write
// them (shell/suite_records.h), checked on every record read: a record
// that fails is damage, never a result (db/record_check.h).
#pragma once
#include <cstdint>

// 1 when the text field of `size` bytes is NUL-padded: no byte but NUL
// after its first NUL (a field without NUL fills its width).
int suite_text_padded(const uint8_t* field, int size);

// The checks of one output line: a result tag (set 3) and an output line
// number of at least 1; a line number of 0 or more, and a file name on
// every hit line (line number above 0); NUL-padded texts; cells whose
// attributes are those of an output line, whose characters are the
// line's text and whose last four bytes are 0; for set 8 an exclusion flag
// of 0 or 1 and columns (1..255) only on a hit line, in front of the
// unused zeros. 1 when the record passes.
int suite_hit_record_fits(const uint8_t* record);
int suite_replace_record_fits(const uint8_t* record);

// Installs the checks above for sets 3 and 8.
void suite_record_checks_install();
