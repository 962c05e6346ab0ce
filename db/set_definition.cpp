/*
 * Turns the bytes the dictionary keeps for a set into a control block, and takes that block apart
 * again. The load finds the image's bounds in the offset table, reads the image, lets
 * set_definition_check decode it and adds a record buffer. The block enters db->sets only as the
 * last step, so a failed load leaves the entry empty. From then on the table entry is what marks
 * the set as loaded, until set_definition_free clears it.
 */
#include "db/set_definition.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "db/db_bytes.h"
#include "db/db_error.h"
#include "platform/dos_files.h"
#include "screen/error_hook.h"

namespace {

int fields_within_record(const uint8_t* image, int count, uint16_t record_length) {
    for (int f = 0; f < count; ++f) {
        const uint8_t* fd = image + DEF_FIELDS + DEF_FIELD_SIZE * f;
        // Summed in 32 bits: offset FFFFh with length 2 gives 65537 and is refused, where 16 bits
        // would wrap to 1.
        if (static_cast<uint32_t>(le16(fd + FD_OFFSET)) + le16(fd + FD_LENGTH) > record_length) return 0;
    }
    return 1;
}

// Reads `count` bytes at `offset` of the dictionary: 1, or 0 if short.
int read_at(int handle, uint32_t offset, void* out, uint32_t count) {
    // dos_seek takes a signed offset, so a larger value would turn negative.
    if (offset > 0x7FFFFFFF) return 0;
    if (dos_seek(handle, static_cast<int32_t>(offset), DOS_SEEK_SET) != static_cast<int32_t>(offset))
        return 0;
    return dos_read(handle, out, count) == static_cast<int32_t>(count);
}

// A definition that cannot be read is the dictionary's fault: the message
// names the dictionary, not the set's data file.
void report_dictionary_error(const Database* db) {
    std::string name = std::string(db->name) + ".DB";
    report_error(DBE_DICT_READ, name.c_str());
}

}  // namespace

int set_definition_check(SetControl* sc, const uint8_t* image, uint32_t size) {
    if (size < DEF_FIELDS || size > DEF_MAX_SIZE) return 0;
    uint16_t record_length = le16(image + DEF_RECORD_LENGTH);
    int fields = image[DEF_FIELD_COUNT];
    int keys = image[DEF_KEY_COUNT];
    uint32_t index_offset = le16(image + DEF_INDEX_OFFSET);
    uint32_t fields_end = DEF_FIELDS + DEF_FIELD_SIZE * static_cast<uint32_t>(fields);
    if (record_length < DB_MIN_RECORD_LENGTH) return 0;
    // Must come before fields_within_record, which reads every descriptor the count promises.
    if (fields_end > size || (keys && fields_end > index_offset)) return 0;
    if (!fields_within_record(image, fields, record_length)) return 0;
    if (keys) {
        // An offset at or past the end would make size - index_offset below wrap to a huge length.
        if (index_offset >= size || !sc->dict_index) return 0;
        if (!index_load_image(sc->dict_index, image + index_offset, size - index_offset)) return 0;
        if (sc->dict_index->header[IXH_KEYS] != keys) return 0;
        if (!index_fits_record(sc->dict_index, record_length)) return 0;
    }
    sc->record_length = record_length;
    sc->field_count = static_cast<uint8_t>(fields);
    sc->key_count = static_cast<uint8_t>(keys);
    // Only the private bit is taken over: the open-file bits in the same byte describe the running
    // state, and closing acts on them.
    sc->flags = image[DEF_FLAGS] & SET_FLAG_PRIVATE;
    return 1;
}

SetControl* set_definition_load(int set_number) {
    Database* db = db_for_set_number(set_number);
    if (!db) return nullptr;
    if (db->sets[set_number]) {
        report_set_error(DBE_SET_LOADED, set_number);
        return nullptr;
    }
    uint8_t bounds[8];
    // Set s lies between entries s and s + 1 of four bytes each: set 3 reads 8 bytes at table
    // offset 12.
    if (!read_at(db->dict_handle, DB_DICT_TABLE_OFFSET + 4u * set_number, bounds, 8)) {
        report_dictionary_error(db);
        return nullptr;
    }
    uint32_t start = le32(bounds), end = le32(bounds + 4);
    if (start == end) {
        report_set_error(DBE_SET_RANGE, set_number);
        return nullptr;
    }
    // The order test comes first because the unsigned difference would wrap.
    if (end < start || end - start < DEF_FIELDS || end - start > DEF_MAX_SIZE) {
        report_dictionary_error(db);
        return nullptr;
    }
    uint32_t size = end - start;
    SetControl* sc = new (std::nothrow) SetControl();
    uint8_t* image = static_cast<uint8_t*>(std::calloc(size, 1));
    if (!sc || !image) {
        delete sc;
        std::free(image);
        report_set_error(DBE_DEF_MEMORY, set_number);
        return nullptr;
    }
    // The block owns the image from here on, so set_definition_free releases both on a later
    // failure.
    sc->image = image;
    sc->image_size = size;
    sc->set_number = static_cast<uint8_t>(set_number);
    int code = 0;
    if (!read_at(db->dict_handle, start, image, size)) code = DBE_DICT_READ;
    if (!code && image[DEF_KEY_COUNT]) {
        sc->dict_index = new (std::nothrow) IndexControl();
        if (!sc->dict_index) code = DBE_DEF_MEMORY;
    }
    if (!code && !set_definition_check(sc, image, size)) code = DBE_DICT_READ;
    if (!code) {
        sc->buffer = static_cast<uint8_t*>(std::calloc(sc->record_length, 1));
        if (!sc->buffer) code = DBE_BUFFER_MEMORY;
    }
    if (code) {
        set_definition_free(sc);
        if (code == DBE_DICT_READ)
            report_dictionary_error(db);
        else
            report_set_error(code, set_number);
        return nullptr;
    }
    // sc->index moves as keys are selected, while dict_index stays put as the block to free.
    sc->index = sc->dict_index;
    sc->sharing_mode = static_cast<int8_t>(db->access_mode & 0xFF);
    db->sets[set_number] = sc;
    return sc;
}

int set_defined(int set_number) {
    Database* db = db_current();
    uint8_t bounds[8];
    if (!db || !read_at(db->dict_handle, DB_DICT_TABLE_OFFSET + 4u * set_number, bounds, 8)) return 0;
    // Bounds in the wrong order still count as defined; loading such a set then reports the
    // dictionary error.
    return le32(bounds) != le32(bounds + 4);
}

void set_definition_free(SetControl* sc) {
    if (!sc) return;
    Database* db = db_current();
    // Compares the pointer, since a block whose load failed was never entered.
    if (db && sc->set_number < DB_MAX_SETS && db->sets[sc->set_number] == sc)
        db->sets[sc->set_number] = nullptr;
    std::free(sc->buffer);
    std::free(sc->image);
    delete sc->dict_index;
    delete sc;
}
