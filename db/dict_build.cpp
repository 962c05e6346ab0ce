/*
 * Turns the readable dictionary source into the bytes of a dictionary, and into a description of
 * the layout for code that needs one. Each line is split into words and a comment, and the
 * statement handler checks it against what came before and appends to a shared builder, so a set
 * must precede its fields and a field the keys that use it. Once the last line is read, the
 * collected sets are laid out in number order behind a table of offsets. The first error ends the
 * run. Building and describing share this path, so a source is described only if it also gives an
 * image.
 */
#include "db/dict_build.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "db/db_bytes.h"
#include "db/db_state.h"
#include "db/index_file.h"

namespace {

// One field as written in the source. Its number is not stored, being its position in the set's
// list.
struct FieldDefinition {
    std::string name;
    uint16_t offset = 0;
    uint16_t length = 0;
    uint8_t type = 0;
    uint8_t aux = 0;
    std::string note;  // the comment after the statement
};

// One key, held twice: as segments for the index image, and as text for the description.
struct KeyDefinition {
    std::vector<IndexSegmentDefinition> segments;
    uint8_t duplicates = 0;
    uint8_t filtered = 0;
    std::string text;  // the statement after its number, as written
};

// One set with its fields and keys in source order. The handlers for fields and keys work on the
// set read last.
struct SetDefinition {
    int number = -1;
    uint32_t record_length = 0;
    uint8_t flags = 0;
    std::string names;  // prefix of the layout's names, "" when none
    std::vector<FieldDefinition> fields;
    std::vector<KeyDefinition> keys;
};

// The state the handlers share while a source is read. A version of -1 means no database statement
// has been accepted yet, and that is how the order of statements is enforced.
struct Builder {
    std::string name;
    long version = -1;
    std::vector<SetDefinition> sets;
    int line = 0;
    std::string note;  // the comment of the line being read
    std::string error;

    int fail(const std::string& why) {
        error = line ? "line " + std::to_string(line) + ": " + why : why;
        return 0;
    }
};

// The position of a name is the type number stored in the dictionary, and default_segment_type
// switches on the same numbers. Add new names at the end and raise kTypeCount with them; inserting
// one in the middle would change the meaning of existing files.
const char* const kTypeNames[] = {"uint8", "uint16", "int16", "int32",     "double", "text",  "picture",
                                  "bit",   "date",   "time",  "scrambled", "menu",   "lookup"};
constexpr int kTypeCount = 13;

// A whole decimal number in [lo, hi]: 1 with *out, else 0.
int parse_number(const std::string& s, long lo, long hi, long* out) {
    if (s.empty()) return 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // Trailing characters such as the x in 12x fail on the end pointer. A number too large for
    // long is clamped by strtol and then fails the range test. *out is left alone on failure, so
    // callers keep their initial value.
    if (*end != '\0' || v < lo || v > hi) return 0;
    *out = v;
    return 1;
}

// Names are tried first, then the number, so text and 5 both give type 5.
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
    // Types without a case of their own (text, picture, scrambled, lookup) give 0, a plain copy of
    // the field's bytes, and their segment then takes the field's length.
    switch (f.type) {
    case 0:
    case 11: return 5;
    case 1:
    case 8:
    case 9: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 6;
    // The bit number is carried in the low four bits: a bit field with AUX 5 gives 0x15.
    case 7: return static_cast<uint8_t>(0x10 + (f.aux & 0x0F));
    default: return 0;
    }
}

// Takes names only, no type numbers. On failure *out keeps the default the caller put there.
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
    // The size test rejects a bare "bit" before substr is taken. bit12 gives 0x10 + 12 = 0x1C.
    if (s.size() > 3 && s.compare(0, 3, "bit") == 0 && parse_number(s.substr(3), 0, 15, &bit)) {
        *out = static_cast<uint8_t>(0x10 + bit);
        return 1;
    }
    return 0;
}

int statement_database(Builder& b, const std::vector<std::string>& w) {
    if (w.size() != 4 || w[2] != "version") return b.fail("expected: database NAME version N");
    // A version of 0 is valid, so the test for a second statement is >= 0 and not > 0.
    if (!b.sets.empty() || b.version >= 0) return b.fail("database must come first, once");
    if (w[1].empty() || w[1].size() > DB_NAME_MAX) return b.fail("database name of 1 to 5 characters");
    if (!parse_number(w[3], 0, 0xFFFF, &b.version)) return b.fail("version 0..65535");
    b.name = w[1];
    return 1;
}

// A name for the layout header: a letter, then letters, digits and '_'
// (`upper`: capitals, else small letters).
bool layout_name(const std::string& s, bool upper) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s) {
        // The first character passes through here as well, which is where its case is checked:
        // with upper set, "Rate" gets past the letter test above but fails at the a.
        bool letter = upper ? (c >= 'A' && c <= 'Z') : (c >= 'a' && c <= 'z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
    }
    return true;
}

int statement_set(Builder& b, const std::vector<std::string>& w) {
    long number = 0, length = 0;
    if (w.size() < 4 || w[2] != "length") return b.fail("expected: set S length L [private] [names PREFIX]");
    if (!parse_number(w[1], 0, DB_MAX_SETS - 1, &number)) return b.fail("set number 0..63");
    if (!parse_number(w[3], DB_MIN_RECORD_LENGTH, 0xFFFF, &length)) return b.fail("record length 6..65535");
    for (const SetDefinition& s : b.sets)
        if (s.number == number) return b.fail("set " + w[1] + " defined twice");
    SetDefinition s;
    s.number = static_cast<int>(number);
    s.record_length = static_cast<uint32_t>(length);
    for (size_t i = 4; i < w.size(); ++i) {
        // Options may come in either order. A repeated option, or names without a word after it,
        // falls through to the unknown-option error.
        if (w[i] == "private" && !s.flags) {
            s.flags = SET_FLAG_PRIVATE;
        } else if (w[i] == "names" && s.names.empty() && i + 1 < w.size()) {
            s.names = w[++i];
            if (!layout_name(s.names, true)) return b.fail("names: a prefix of capitals, digits and '_'");
            for (const SetDefinition& other : b.sets)
                if (other.names == s.names) return b.fail("names " + s.names + " given twice");
        } else {
            return b.fail("unknown set option " + w[i]);
        }
    }
    // The set is added only after its whole statement has been accepted; from here on it is the
    // one that field and key statements extend.
    b.sets.push_back(s);
    return 1;
}

int statement_field(Builder& b, const std::vector<std::string>& w) {
    if (b.sets.empty()) return b.fail("field outside a set");
    SetDefinition& s = b.sets.back();
    if (w.size() < 6 || w.size() > 7) return b.fail("expected: field N NAME OFFSET LENGTH TYPE [AUX]");
    long number = 0, offset = 0, length = 0, aux = 0;
    // The written number must equal the count so far: after fields 0, 1 and 2 only 3 is accepted.
    // This keeps the number equal to the position in the list.
    if (!parse_number(w[1], 0, 255, &number) || number != static_cast<long>(s.fields.size()))
        return b.fail("field number must be " + std::to_string(s.fields.size()));
    for (const FieldDefinition& f : s.fields)
        if (f.name == w[2]) return b.fail("field " + w[2] + " defined twice");
    if (!s.names.empty() && !layout_name(w[2], false))
        return b.fail("field " + w[2] + ": a set with names takes small letters, digits and '_'");
    FieldDefinition f;
    f.name = w[2];
    f.note = b.note;
    if (!parse_number(w[3], 2, 0xFFFF, &offset))
        return b.fail("field offset 2..65535 (0 is the status word)");
    if (!parse_number(w[4], 1, 0xFFFF, &length)) return b.fail("field length 1..65535");
    if (!parse_type(w[5], &f.type)) return b.fail("unknown type " + w[5]);
    if (w.size() == 7 && !parse_number(w[6], 0, 255, &aux)) return b.fail("aux 0..255");
    // The sum is the first byte after the field, so it may equal the record length: offset 10 with
    // length 5 needs a record of at least 15. Overlapping fields are accepted.
    if (static_cast<uint32_t>(offset + length) > s.record_length)
        return b.fail("field " + f.name + " ends beyond the record");
    f.offset = static_cast<uint16_t>(offset);
    f.length = static_cast<uint16_t>(length);
    f.aux = static_cast<uint8_t>(aux);
    s.fields.push_back(f);
    return 1;
}

// Resolves each segment to the offset and type of a field already defined in the set, so the
// result no longer depends on field names.
int statement_key(Builder& b, const std::vector<std::string>& w) {
    if (b.sets.empty()) return b.fail("key outside a set");
    SetDefinition& s = b.sets.back();
    long number = 0;
    if (w.size() < 4) return b.fail("expected: key K unique|duplicates [filtered] SEGMENT...");
    if (!parse_number(w[1], 0, 254, &number) || number != static_cast<long>(s.keys.size()))
        return b.fail("key number must be " + std::to_string(s.keys.size()));
    KeyDefinition k;
    // Joins the words with single spaces, so the description does not depend on the spacing of the
    // source.
    for (size_t i = 2; i < w.size(); ++i) k.text += (i > 2 ? " " : "") + w[i];
    if (w[2] == "duplicates")
        k.duplicates = 1;
    else if (w[2] != "unique")
        return b.fail("key must be unique or duplicates");
    size_t i = 3;
    // Recognised only directly after unique or duplicates. A key with nothing behind it passes the
    // word count above and is refused below for having no segments.
    if (w[i] == "filtered") {
        k.filtered = 1;
        ++i;
    }
    for (; i < w.size(); ++i) {
        std::string field = w[i], type;
        // NAME:TYPE is split here. With nothing after the colon the type stays empty and the
        // field's default applies, as without a colon.
        size_t colon = field.find(':');
        if (colon != std::string::npos) {
            type = field.substr(colon + 1);
            field.resize(colon);
        }
        const FieldDefinition* f = nullptr;
        for (const FieldDefinition& c : s.fields)
            if (c.name == field) f = &c;
        if (!f) return b.fail("unknown field " + field);
        IndexSegmentDefinition seg;
        seg.field_offset = f->offset;
        seg.type = default_segment_type(*f);
        if (!type.empty() && !parse_segment_type(type, &seg.type))
            return b.fail("unknown segment type " + type);
        // Types 0 and 1 (text and nocase) are the ones whose length comes from the field. The
        // limit also keeps the length within the byte it is cast to. It covers one segment only;
        // the sum over the key is checked by index_image_build.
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

int statement(Builder& b, const std::vector<std::string>& w) {
    if (w[0] == "database") return statement_database(b, w);
    // Later handlers rely on this test and do not check for the database statement themselves.
    if (b.version < 0) return b.fail("the source must begin with: database NAME version N");
    if (w[0] == "set") return statement_set(b, w);
    if (w[0] == "field") return statement_field(b, w);
    if (w[0] == "key") return statement_key(b, w);
    return b.fail("unknown statement " + w[0]);
}

// The definition bytes of one set.
int definition(Builder& b, const SetDefinition& s, std::vector<uint8_t>* out) {
    size_t fields_end = DEF_FIELDS + DEF_FIELD_SIZE * s.fields.size();
    // Zero filling matters: a set without keys leaves its index offset at 0.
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
        // The index image follows directly after the last field entry, so its offset is the size
        // of the definition so far.
        put_le16(out->data() + DEF_INDEX_OFFSET, static_cast<uint16_t>(fields_end));
        std::vector<IndexKeyDefinition> keys(s.keys.size());
        for (size_t k = 0; k < s.keys.size(); ++k) {
            // Borrowed pointers into the set's own segment lists, which stay unchanged until the
            // image is built.
            keys[k].segments = s.keys[k].segments.data();
            keys[k].segment_count = static_cast<uint8_t>(s.keys[k].segments.size());
            keys[k].duplicates = s.keys[k].duplicates;
            keys[k].filtered = s.keys[k].filtered;
        }
        uint8_t image[INDEX_IMAGE_HEADER_OFFSET + INDEX_MAX_HEADER_LENGTH];
        uint32_t size = index_image_build(keys.data(), static_cast<int>(keys.size()), image, sizeof image);
        if (size == 0) return b.fail("set " + std::to_string(s.number) + ": keys too long or too many");
        // The insert may move the vector's storage, so d must not be used after it.
        out->insert(out->end(), image, image + size);
    }
    if (out->size() > DEF_MAX_SIZE)
        return b.fail("set " + std::to_string(s.number) + ": definition of 64 KB or more");
    return 1;
}

// Lays out magic, version, offset table and definitions. Sets are placed by number, whatever their
// order in the source. The database name is not written; it is only handed out by dict_describe.
int assemble(Builder& b, std::vector<uint8_t>* out) {
    std::vector<uint8_t> file(DB_DICT_DEFS_OFFSET, 0);
    std::memcpy(file.data(), DB_DICT_MAGIC, 6);
    put_le16(file.data() + DB_DICT_VERSION_OFFSET, static_cast<uint16_t>(b.version));
    std::vector<const SetDefinition*> by_number(DB_MAX_SETS, nullptr);
    for (const SetDefinition& s : b.sets) by_number[s.number] = &s;
    for (int s = 0; s < DB_MAX_SETS; ++s) {
        // Written for undefined sets too, which then share the offset of the next entry and have
        // length 0. If set 0 is missing and set 1 takes 100 bytes, entries 0 and 1 both hold the
        // start of the definitions and entry 2 holds that plus 100.
        put_le32(file.data() + DB_DICT_TABLE_OFFSET + 4 * s, static_cast<uint32_t>(file.size()));
        if (!by_number[s]) continue;
        std::vector<uint8_t> def;
        if (!definition(b, *by_number[s], &def)) return 0;
        file.insert(file.end(), def.begin(), def.end());
    }
    // One entry beyond the last set, so that the end of set 63 can be found like any other.
    put_le32(file.data() + DB_DICT_TABLE_OFFSET + 4 * DB_MAX_SETS, static_cast<uint32_t>(file.size()));
    *out = std::move(file);
    return 1;
}

// The first # ends the statement even inside a word; the rest, trimmed, becomes the note.
std::vector<std::string> words_of(const std::string& line, std::string* note) {
    size_t hash = line.find('#');
    std::string text = line.substr(0, hash);
    note->clear();
    if (hash != std::string::npos) {
        size_t from = line.find_first_not_of(" \t", hash + 1), to = line.find_last_not_of(" \t\r");
        // For a # followed only by a carriage return, from lands on the return and to on the #, so
        // to < from and the note stays empty.
        if (from != std::string::npos && to >= from) *note = line.substr(from, to - from + 1);
    }
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Reads every statement of the source and lays out the image. 1, or 0
// with the reason in *error.
int build(const std::string& source, Builder* b, std::vector<uint8_t>* out, std::string* error) {
    std::istringstream in(source);
    std::string line;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so reported numbers match the source
        // as an editor shows it.
        ++b->line;
        std::vector<std::string> words = words_of(line, &b->note);
        // Also guarantees statement a first word to look at.
        if (words.empty()) continue;
        if (!statement(*b, words)) {
            *error = b->error;
            return 0;
        }
    }
    // Errors from here on concern a whole set or the whole source, so they are reported without a
    // line number.
    b->line = 0;
    if (b->version < 0) {
        *error = "no database statement";
        return 0;
    }
    if (!assemble(*b, out)) {
        *error = b->error;
        return 0;
    }
    return 1;
}

}  // namespace

int dict_build(const std::string& source, std::vector<uint8_t>* out, std::string* error) {
    out->clear();
    Builder b;
    if (build(source, &b, out, error)) return 1;
    out->clear();
    return 0;
}

const char* dict_type_name(int type) { return type >= 0 && type < kTypeCount ? kTypeNames[type] : "?"; }

// Runs the complete build and drops the image, so limits found only during layout, such as keys
// that are too long, are refused here too. *out is filled only after that succeeds.
int dict_describe(const std::string& source, DictInfo* out, std::string* error) {
    *out = DictInfo{};
    Builder b;
    std::vector<uint8_t> image;
    if (!build(source, &b, &image, error)) return 0;
    out->name = b.name;
    out->version = static_cast<int>(b.version);
    for (const SetDefinition& s : b.sets) {
        DictSetInfo set;
        set.number = s.number;
        set.record_length = static_cast<int>(s.record_length);
        set.is_private = s.flags & SET_FLAG_PRIVATE;
        set.names = s.names;
        for (const FieldDefinition& f : s.fields)
            set.fields.push_back(DictFieldInfo{f.name, f.offset, f.length, f.type, f.aux, f.note});
        for (const KeyDefinition& k : s.keys) set.keys.push_back(k.text);
        out->sets.push_back(std::move(set));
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
    // Built before the output is opened: a source with an error leaves an existing dictionary file
    // untouched.
    if (!dict_build(text.str(), &image, error)) return 0;
    std::ofstream out(output_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // Closing flushes the buffered bytes, so a write that fails only then is still caught by the
    // test below.
    out.close();
    if (!out) {
        *error = std::string("cannot write ") + output_path;
        return 0;
    }
    return 1;
}
