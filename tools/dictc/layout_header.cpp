/*
 * Turns a described dictionary into the text of a C++ header, gathered in one string that the
 * caller gets back; nothing is written to disk here. After a fixed preamble, set_names adds
 * constants for the sets that have a prefix, and then two tables cover the sets with or without
 * one. Constants and tables follow the order of the vectors in DictInfo, so a field's index there
 * is its number in both.
 */
#include "tools/dictc/layout_header.h"

#include "platform/ascii_case.h"

#include <cstdio>

namespace {

// Cuts a result longer than 511 characters, which is why a field's note is joined on outside it.
// The arguments go to a C variadic call, so strings must be passed as c_str().
std::string format(const char* f, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, f, args...);
    return buf;
}

// A C string literal of a plain name (letters, digits, '_').
std::string literal(const std::string& s) { return "\"" + s + "\""; }

void set_names(const DictSetInfo& s, std::string* out) {
    std::string& h = *out;
    h += format("\n// ---- Set %d, %s_: records of %d bytes%s\n", s.number, s.names.c_str(), s.record_length,
                s.is_private ? ", private" : "");
    for (size_t k = 0; k < s.keys.size(); ++k) h += format("// key %zu: %s\n", k, s.keys[k].c_str());
    h += format("inline constexpr int %s_RECORD_SIZE = %d;\n", s.names.c_str(), s.record_length);
    for (size_t n = 0; n < s.fields.size(); ++n) {
        const DictFieldInfo& f = s.fields[n];
        // Only the field's name is put in upper case; the prefix is used as it stands. Names in
        // one set that differ only in letter case would therefore give the same constant twice.
        std::string name = s.names + "_" + ascii_upper(f.name);
        h += format("inline constexpr int %s = %d;  // %s", name.c_str(), f.offset, dict_type_name(f.type));
        if (f.type == 7) h += format(" %d", f.aux);  // bit: its number
        // A comment that ends in a backslash would take the next line in.
        h += f.note.empty() ? "\n" : ": " + f.note + (f.note.back() == '\\' ? " .\n" : "\n");
        h += format("inline constexpr int %s_SIZE = %d;\n", name.c_str(), f.length);
        // The set number sits above the low byte and the field's index in it: field 18 of set 3
        // gives 3 * 256 + 18 = 786, written 0x0312. An index above 255 would run into the next
        // set's identifiers.
        h += format("inline constexpr int %s_ID = 0x%04X;\n", name.c_str(), s.number * 256 + static_cast<int>(n));
    }
}

}  // namespace

std::string layout_header(const DictInfo& info, const std::string& source_name) {
    std::string h;
    h += "// Made by dictc from " + source_name + ": the layout of the records of database " + info.name +
         format(", version %d.\n", info.version);
    h += "// Edit the dictionary source, not this file. Offsets count from the start of\n"
         "// the stored record, status word included; numbers are little-endian.\n"
         "#pragma once\n";
    // A set without a prefix gets no constants but still has its rows in the tables below.
    for (const DictSetInfo& s : info.sets)
        if (!s.names.empty()) set_names(s, &h);
    h += "\n// Every set of the dictionary, and every field of each, in order.\n"
         "struct DictSetLayout {\n"
         "    int set, record_length, fields, keys;\n"
         "};\n"
         "struct DictFieldLayout {\n"
         "    int set, field;\n"
         "    const char* name;\n"
         "    int offset, size, type, aux;\n"
         "};\n"
         "inline constexpr DictSetLayout kDictSets[] = {\n";
    for (const DictSetInfo& s : info.sets)
        h += format("    {%d, %d, %zu, %zu},\n", s.number, s.record_length, s.fields.size(), s.keys.size());
    h += "};\ninline constexpr DictFieldLayout kDictFields[] = {\n";
    // The rows of all sets form one flat table, so a set's fields start after the sum of the
    // earlier sets' field counts: after sets of 3 and 5 fields, the third starts at row 8.
    for (const DictSetInfo& s : info.sets)
        for (size_t n = 0; n < s.fields.size(); ++n) {
            const DictFieldInfo& f = s.fields[n];
            h += format("    {%d, %zu, %s, %d, %d, %d, %d},\n", s.number, n, literal(f.name).c_str(), f.offset,
                        f.length, f.type, f.aux);
        }
    h += "};\n";
    return h;
}
