// Field identifiers and the set accessors.
//
// A field identifier holds the set number in its high byte and the field
// number (0-based, dictionary order) in its low byte. An identifier whose
// bits 6300h are all set (high byte 99) names a value area of the screen
// toolkit instead; field_address hands it to the toolkit's area_address.
#pragma once
#include <cstdint>

// Address of occurrence `occurrence` of a field: buffer + offset +
// occurrence * length. Reports 158 (null) when the field number is not
// below the set's field count or the occurrence would end outside the
// record; 146/140/141 for the set. Installed as the toolkit's resolver.
void* field_address(uint16_t field_id, int occurrence);

// Offset, length and value type of a field (0 after a reported error).
uint16_t field_offset(uint16_t field_id);
uint16_t field_length(uint16_t field_id);
uint8_t field_type(uint16_t field_id);

// Accessors; each reports 146, 140 or 141 and returns 0 (null, -1 for
// set_current_key) when the set is not usable.
uint8_t* set_buffer(int set_number);
uint16_t set_record_length(int set_number);
int set_field_count(int set_number);
int set_key_count(int set_number);
int set_current_key(int set_number);  // -1 when the set has no keys

// Makes key k current; reports 158 when the set has no keys or k is not
// below the key count. The record position stays; the index has no
// current entry until the next move.
void set_select_key(int set_number, int key);

uint32_t rec_position(int set_number);
void rec_set_position(int set_number, uint32_t position);
