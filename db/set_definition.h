// Loading a set's definition from the dictionary into a set control block,
// and freeing it again.
#pragma once
#include <cstdint>

#include "db/db_state.h"

// Checks a definition image of `size` bytes: the record length (at least
// 6, the status word and a free slot's link), the field descriptors within
// the definition and every field within the record, the index control
// block inside the definition, its descriptors, and every key segment
// within the record. On success fills the decoded members of *sc (record
// length, counts, stored flags) and loads sc->dict_index from the image
// when the set has keys (sc->dict_index must then be allocated). Returns 1
// when sound, 0 otherwise (nothing is reported).
int set_definition_check(SetControl* sc, const uint8_t* image, uint32_t size);

// Loads the definition of set s into a new control block entered in the
// set table: reports 146, 140, 142, 143, 144 or 145 and returns null on
// failure (the table entry stays empty).
SetControl* set_definition_load(int set_number);

// 1 when the dictionary defines set s (its two offset-table entries
// differ), 0 when it does not or the table cannot be read. Reports
// nothing. REQUIRES: a database is open and 0 <= s < 64.
int set_defined(int set_number);

// Frees the control block, its buffer, image and index block, and empties
// the set-table entry. The files must already be closed.
void set_definition_free(SetControl* sc);
