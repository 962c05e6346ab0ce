// The dictionary builder: turns the readable dictionary source into the
// bytes of a dictionary file. Used by the dictc tool and by tests that need
// fixture databases.
//
// Source, one statement a line; '#' starts a comment; names are case
// sensitive:
//
//   database NAME version N
//   set S length L [private]
//   field N NAME OFFSET LENGTH TYPE [AUX]
//   key K unique|duplicates [filtered] SEGMENT...
//
// Fields and keys belong to the set above them and are numbered from 0 in
// order (the number is written out so that the source documents it; the
// builder checks it). TYPE is a value type name (uint8 uint16 int16 int32
// double text picture bit date time scrambled menu lookup) or its number;
// AUX is the auxiliary length (for bit, the bit number). A SEGMENT is a
// field name, optionally with ":" and a segment type (text nocase uint16
// int16 int32 byte double, or bitN); without one the type follows from the
// field's type: texts are copied, 16-bit values as uint16/int16, int32 as
// int32, uint8 and menu as byte, double as double, bit as bit<AUX>, date
// and time as uint16.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Builds the dictionary image. Returns 1, or 0 with "line N: reason" in
// *error (out is then left empty).
int dict_build(const std::string& source, std::vector<uint8_t>* out, std::string* error);

// Reads a source file and writes the dictionary file (host paths).
// Returns 1, or 0 with the reason in *error.
int dict_build_file(const char* source_path, const char* output_path, std::string* error);
