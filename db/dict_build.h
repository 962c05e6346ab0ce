// The dictionary builder: turns the readable dictionary source into the
// bytes of a dictionary file. Used by the dictc tool and by tests that need
// fixture databases.
//
// Source, one statement a line; '#' starts a comment; names are case
// sensitive:
//
//   database NAME version N
//   set S length L [private] [names PREFIX]
//   field N NAME OFFSET LENGTH TYPE [AUX]     # meaning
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
//
// A set with `names` is laid out for the code too (dict_describe): PREFIX
// (capitals, digits and '_') starts the names of its layout, its field
// names are small letters, digits and '_', and the comment after a field
// statement says what the field holds. The image does not carry names.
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

// The layout a source gives its sets, as the code that reads the records
// takes it (tools/dictc makes a header of it).
struct DictFieldInfo {
    std::string name;
    int offset = 0;  // from the start of the stored record, status word included
    int length = 0;
    int type = 0;    // value type number
    int aux = 0;
    std::string note;  // the comment after the statement, "" when none
};
struct DictSetInfo {
    int number = 0;
    int record_length = 0;
    bool is_private = false;
    std::string names;  // PREFIX, "" when the set has none
    std::vector<DictFieldInfo> fields;  // by field number
    std::vector<std::string> keys;      // by key number: the statement after its number
};
struct DictInfo {
    std::string name;
    int version = 0;
    std::vector<DictSetInfo> sets;  // in the order of the source
};

// The layout of a source that builds (dict_build). Returns 1, or 0 with
// the reason as dict_build gives it (*out is then empty).
int dict_describe(const std::string& source, DictInfo* out, std::string* error);

// The name of a value type number as a source writes it; "?" for none.
const char* dict_type_name(int type);
