/*
 * Parses dictionary source text line by line and lays out the binary dictionary image from it.
 * dict_build splits a line into words and hands them to statement, which picks the handler by the
 * first word; handlers append to the Builder, with fields and keys going to the set added last.
 * Once the text is read, assemble writes the header and offset table and has definition encode the
 * sets in number order. The first failure leaves its reason in Builder::error and stops the build.
 */
#include "db/dict_build.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "db/db_bytes.h"
#include "db/db_state.h"
#include "db/index_file.h"

namespace {

struct FieldDefinition {
    std::string name;
    uint16_t offset = 0;
    uint16_t length = 0;
    uint8_t type = 0;
    uint8_t aux = 0;
};

// Owns its segments; definition later lends pointers to them to the index image builder.
struct KeyDefinition {
    std::vector<IndexSegmentDefinition> segments;
    uint8_t duplicates = 0;
    uint8_t filtered = 0;
};

struct SetDefinition {
    int number = -1;
    uint32_t record_length = 0;
    uint8_t flags = 0;
    std::vector<FieldDefinition> fields;
    std::vector<KeyDefinition> keys;
};

// The state of one build. A version of -1 means that no database statement has been accepted yet,
// and a line of 0 makes fail leave out the line prefix.
struct Builder {
    std::string name;
    long version = -1;
    std::vector<SetDefinition> sets;
    int line = 0;
    std::string error;

    // Returns 0 so that a handler can record the reason and fail in one return statement.
    int fail(const std::string& why) {
        error = line ? "line " + std::to_string(line) + ": " + why : why;
        return 0;
    }
};

// The position in this table is the type number stored in the field descriptor, so the order is
// part of the file format. default_segment_type relies on the same numbers.
const char* const kTypeNames[] = {"uint8", "uint16", "int16", "int32",     "double", "text",  "picture",
                                  "bit",   "date",   "time",  "scrambled", "menu",   "lookup"};
constexpr int kTypeCount = 13;

// A whole decimal number in [lo, hi]: 1 with *out, else 0.
int parse_number(const std::string& s, long lo, long hi, long* out) {
    // Without this test an empty string would pass as 0, because strtol stops at once on the
    // terminator. An overflowing number is clamped by strtol and then fails the range test.
    if (s.empty()) return 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < lo || v > hi) return 0;
    *out = v;
    return 1;
}

int parse_type(const std::string& s, uint8_t* out) {
    for (int t = 0; t < kTypeCount; ++t) {
        if (s == kTypeNames[t]) {
            *out = static_cast<uint8_t>(t);
            return 1;
        }
    }
    long v = 0;
    if (!parse_number(s, 0, kTypeCount - 1, &v)) return 0;
    *out = static_cast<uint8_t>(v);
    return 1;
}

// The segment type a field gets without an explicit one; 0xFF = none.
uint8_t default_segment_type(const FieldDefinition& f) {
    switch (f.type) {
    case 0:
    case 11: return 5;
    case 1:
    case 8:
    case 9: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 6;
    // The bit number goes into the low four bits: aux 3 gives 0x13.
    case 7: return static_cast<uint8_t>(0x10 + (f.aux & 0x0F));
    // The remaining types are compared as text, and statement_key then gives the segment the
    // field's length.
    default: return 0;
    }
}

int parse_segment_type(const std::string& s, uint8_t* out) {
    static const struct {
        const char* name;
        uint8_t type;
    } names[] = {
        {"text", 0}, {"nocase", 1}, {"uint16", 2}, {"int16", 3}, {"int32", 4}, {"byte", 5}, {"double", 6},
    };
    for (const auto& n : names) {
        if (s == n.name) {
            *out = n.type;
            return 1;
        }
    }
    long bit = 0;
    // The size test keeps a bare "bit" out; "bit15" becomes 0x1F.
    if (s.size() > 3 && s.compare(0, 3, "bit") == 0 && parse_number(s.substr(3), 0, 15, &bit)) {
        *out = static_cast<uint8_t>(0x10 + bit);
        return 1;
    }
    return 0;
}

int statement_database(Builder& b, const std::vector<std::string>& w) {
    if (w.size() != 4 || w[2] != "version") return b.fail("expected: database NAME version N");
    // The version doubles as the sign that a database statement was accepted, and parse_number
    // sets it on success alone.
    if (!b.sets.empty() || b.version >= 0) return b.fail("database must come first, once");
    if (w[1].empty() || w[1].size() > DB_NAME_MAX) return b.fail("database name of 1 to 5 characters");
    if (!parse_number(w[3], 0, 0xFFFF, &b.version)) return b.fail("version 0..65535");
    b.name = w[1];
    return 1;
}

int statement_set(Builder& b, const std::vector<std::string>& w) {
    long number = 0, length = 0;
    if (w.size() < 4 || w.size() > 5 || w[2] != "length") return b.fail("expected: set S length L [private]");
    if (!parse_number(w[1], 0, DB_MAX_SETS - 1, &number)) return b.fail("set number 0..63");
    if (!parse_number(w[3], DB_MIN_RECORD_LENGTH, 0xFFFF, &length)) return b.fail("record length 6..65535");
    if (w.size() == 5 && w[4] != "private") return b.fail("unknown set option " + w[4]);
    // A repeated number must be refused here, because assemble keeps one definition per number and
    // would silently drop the earlier one.
    for (const SetDefinition& s : b.sets)
        if (s.number == number) return b.fail("set " + w[1] + " defined twice");
    SetDefinition s;
    s.number = static_cast<int>(number);
    s.record_length = static_cast<uint32_t>(length);
    s.flags = w.size() == 5 ? SET_FLAG_PRIVATE : 0;
    b.sets.push_back(s);
    return 1;
}

int statement_field(Builder& b, const std::vector<std::string>& w) {
    if (b.sets.empty()) return b.fail("field outside a set");
    SetDefinition& s = b.sets.back();
    if (w.size() < 6 || w.size() > 7) return b.fail("expected: field N NAME OFFSET LENGTH TYPE [AUX]");
    long number = 0, offset = 0, length = 0, aux = 0;
    // The written number must equal the count so far, which makes a field's position in the
    // vector, and so its descriptor's position, its field number.
    if (!parse_number(w[1], 0, 255, &number) || number != static_cast<long>(s.fields.size()))
        return b.fail("field number must be " + std::to_string(s.fields.size()));
    for (const FieldDefinition& f : s.fields)
        if (f.name == w[2]) return b.fail("field " + w[2] + " defined twice");
    FieldDefinition f;
    f.name = w[2];
    if (!parse_number(w[3], 2, 0xFFFF, &offset))
        return b.fail("field offset 2..65535 (0 is the status word)");
    if (!parse_number(w[4], 1, 0xFFFF, &length)) return b.fail("field length 1..65535");
    if (!parse_type(w[5], &f.type)) return b.fail("unknown type " + w[5]);
    if (w.size() == 7 && !parse_number(w[6], 0, 255, &aux)) return b.fail("aux 0..255");
    // A field may end exactly at the record's end: offset 10 with length 4 fits a record of 14
    // bytes but not one of 13.
    if (static_cast<uint32_t>(offset + length) > s.record_length)
        return b.fail("field " + f.name + " ends beyond the record");
    f.offset = static_cast<uint16_t>(offset);
    f.length = static_cast<uint16_t>(length);
    f.aux = static_cast<uint8_t>(aux);
    s.fields.push_back(f);
    return 1;
}

int statement_key(Builder& b, const std::vector<std::string>& w) {
    if (b.sets.empty()) return b.fail("key outside a set");
    SetDefinition& s = b.sets.back();
    long number = 0;
    if (w.size() < 4) return b.fail("expected: key K unique|duplicates [filtered] SEGMENT...");
    // The limit of 254 allows at most 255 keys, which the one-byte key count can hold.
    if (!parse_number(w[1], 0, 254, &number) || number != static_cast<long>(s.keys.size()))
        return b.fail("key number must be " + std::to_string(s.keys.size()));
    KeyDefinition k;
    if (w[2] == "duplicates")
        k.duplicates = 1;
    else if (w[2] != "unique")
        return b.fail("key must be unique or duplicates");
    size_t i = 3;
    // The fourth word exists because shorter statements were refused above. Here "filtered" is
    // read as the option, not as a field name; if nothing follows it, the segment count check
    // below fails.
    if (w[i] == "filtered") {
        k.filtered = 1;
        ++i;
    }
    for (; i < w.size(); ++i) {
        std::string field = w[i], type;
        // "NAME:nocase" splits into field NAME and type nocase. With nothing after the colon, the
        // type stays empty and the default applies.
        size_t colon = field.find(':');
        if (colon != std::string::npos) {
            type = field.substr(colon + 1);
            field.resize(colon);
        }
        const FieldDefinition* f = nullptr;
        // The search covers the fields declared so far, so a field must stand above the keys that
        // use it.
        for (const FieldDefinition& c : s.fields)
            if (c.name == field) f = &c;
        if (!f) return b.fail("unknown field " + field);
        IndexSegmentDefinition seg;
        seg.field_offset = f->offset;
        seg.type = default_segment_type(*f);
        if (!type.empty() && !parse_segment_type(type, &seg.type))
            return b.fail("unknown segment type " + type);
        // Types 0 and 1 are the text forms and take their length from the field. The limit is
        // checked before the cast to one byte; the numeric and bit types leave the length at its
        // initial value.
        if (seg.type <= 1) {
            if (f->length > INDEX_MAX_KEY_LENGTH) return b.fail("text segment longer than 80 bytes");
            seg.length = static_cast<uint8_t>(f->length);
        }
        k.segments.push_back(seg);
    }
    if (k.segments.empty() || k.segments.size() > 255) return b.fail("a key needs 1 to 255 segments");
    s.keys.push_back(k);
    return 1;
}

// Needs at least one word, which dict_build ensures by skipping blank and comment lines.
int statement(Builder& b, const std::vector<std::string>& w) {
    if (w[0] == "database") return statement_database(b, w);
    if (b.version < 0) return b.fail("the source must begin with: database NAME version N");
    if (w[0] == "set") return statement_set(b, w);
    if (w[0] == "field") return statement_field(b, w);
    if (w[0] == "key") return statement_key(b, w);
    return b.fail("unknown statement " + w[0]);
}

// The definition bytes of one set.
int definition(Builder& b, const SetDefinition& s, std::vector<uint8_t>* out) {
    // The index block starts right after the descriptors: with 3 fields, at 20 + 6 * 3 = 38.
    size_t fields_end = DEF_FIELDS + DEF_FIELD_SIZE * s.fields.size();
    // The zero fill also leaves the run-time fields at 0, as the file format requires.
    out->assign(fields_end, 0);
    uint8_t* d = out->data();
    put_le16(d + DEF_RECORD_LENGTH, static_cast<uint16_t>(s.record_length));
    d[DEF_FIELD_COUNT] = static_cast<uint8_t>(s.fields.size());
    d[DEF_KEY_COUNT] = static_cast<uint8_t>(s.keys.size());
    d[DEF_FLAGS] = s.flags;
    for (size_t i = 0; i < s.fields.size(); ++i) {
        uint8_t* fd = d + DEF_FIELDS + DEF_FIELD_SIZE * i;
        put_le16(fd + FD_OFFSET, s.fields[i].offset);
        put_le16(fd + FD_LENGTH, s.fields[i].length);
        fd[FD_TYPE] = s.fields[i].type;
        fd[FD_AUX] = s.fields[i].aux;
    }
    if (!s.keys.empty()) {
        put_le16(out->data() + DEF_INDEX_OFFSET, static_cast<uint16_t>(fields_end));
        std::vector<IndexKeyDefinition> keys(s.keys.size());
        for (size_t k = 0; k < s.keys.size(); ++k) {
            // The pointer is borrowed from s, which outlives the call to index_image_build.
            keys[k].segments = s.keys[k].segments.data();
            keys[k].segment_count = static_cast<uint8_t>(s.keys[k].segments.size());
            keys[k].duplicates = s.keys[k].duplicates;
            keys[k].filtered = s.keys[k].filtered;
        }
        uint8_t image[INDEX_IMAGE_HEADER_OFFSET + INDEX_MAX_HEADER_LENGTH];
        uint32_t size = index_image_build(keys.data(), static_cast<int>(keys.size()), image, sizeof image);
        if (size == 0) return b.fail("set " + std::to_string(s.number) + ": keys too long or too many");
        out->insert(out->end(), image, image + size);
    }
    if (out->size() > DEF_MAX_SIZE)
        return b.fail("set " + std::to_string(s.number) + ": definition of 64 KB or more");
    return 1;
}

int assemble(Builder& b, std::vector<uint8_t>* out) {
    std::vector<uint8_t> file(DB_DICT_DEFS_OFFSET, 0);
    std::memcpy(file.data(), DB_DICT_MAGIC, 6);
    put_le16(file.data() + DB_DICT_VERSION_OFFSET, static_cast<uint16_t>(b.version));
    std::vector<const SetDefinition*> by_number(DB_MAX_SETS, nullptr);
    // Sets may appear in the source in any order; this table puts them into number order for the
    // file.
    for (const SetDefinition& s : b.sets) by_number[s.number] = &s;
    for (int s = 0; s < DB_MAX_SETS; ++s) {
        // The offset is written before the definition is appended, and also for an undefined set.
        // If set 0 takes 38 bytes and set 1 is undefined, entries 0, 1 and 2 are 276, 314 and 314,
        // and the equal pair marks set 1 as undefined.
        put_le32(file.data() + DB_DICT_TABLE_OFFSET + 4 * s, static_cast<uint32_t>(file.size()));
        if (!by_number[s]) continue;
        std::vector<uint8_t> def;
        if (!definition(b, *by_number[s], &def)) return 0;
        file.insert(file.end(), def.begin(), def.end());
    }
    // The last entry is the file's length, which gives the end of set 63.
    put_le32(file.data() + DB_DICT_TABLE_OFFSET + 4 * DB_MAX_SETS, static_cast<uint32_t>(file.size()));
    *out = std::move(file);
    return 1;
}

std::vector<std::string> words_of(const std::string& line) {
    // Without a '#', find returns npos and substr keeps the whole line. The extraction below
    // treats a carriage return as white space, so lines ending in CR LF parse alike.
    std::string text = line.substr(0, line.find('#'));
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

}  // namespace

int dict_build(const std::string& source, std::vector<uint8_t>* out, std::string* error) {
    // Cleared first and filled by assemble after the sets have been encoded, so a failed build
    // leaves it empty.
    out->clear();
    Builder b;
    std::istringstream in(source);
    std::string line;
    while (std::getline(in, line)) {
        ++b.line;
        std::vector<std::string> words = words_of(line);
        if (words.empty()) continue;
        if (!statement(b, words)) {
            *error = b.error;
            return 0;
        }
    }
    // Errors from here on belong to no source line; definition names the set instead.
    b.line = 0;
    if (b.version < 0) {
        *error = "no database statement";
        return 0;
    }
    if (!assemble(b, out)) {
        *error = b.error;
        return 0;
    }
    return 1;
}

int dict_build_file(const char* source_path, const char* output_path, std::string* error) {
    std::ifstream in(source_path, std::ios::binary);
    if (!in) {
        *error = std::string("cannot read ") + source_path;
        return 0;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> image;
    // The image is complete before the output is opened, so a faulty source leaves an existing
    // dictionary file untouched.
    if (!dict_build(text.str(), &image, error)) return 0;
    std::ofstream out(output_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // Closing before the test flushes the buffered bytes, so this one check catches a failed open,
    // write or flush.
    out.close();
    if (!out) {
        *error = std::string("cannot write ") + output_path;
        return 0;
    }
    return 1;
}
