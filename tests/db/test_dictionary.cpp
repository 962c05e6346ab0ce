// db_open's result codes and the dictionary search, and the loading of set
// definitions (sound and damaged).
#include <cstring>
#include <sys/stat.h>

#include "db/db_state.h"
#include "tests/db/db_fixture.h"

namespace db_test {
namespace {

// Checks how a dictionary is found and opened and how set definitions are loaded from it, by
// writing a sound image to the scratch directory, changing chosen bytes and comparing the outcome.
// A failed db_open shows in its return value, while a failed set call reports its code through the
// error hook, from where codes() reads it back. Set calls need a current database, so db_open
// comes before them except where its absence is the point. The patches rely on a fixed layout: a
// 16-byte header, a table of 4-byte offsets, then the definitions.
class DictionaryTest : public DbFixture {};

// A failed build is recorded but does not stop the test, because the fatal ASSERT macros cannot be
// used in a function that returns a value.
std::vector<uint8_t> built(const std::string& source) {
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_TRUE(dict_build(source, &image, &error)) << error;
    return image;
}

TEST_F(DictionaryTest, OpenResultCodes) {
    std::vector<uint8_t> sound = built(small_dictionary());
    std::vector<uint8_t> bad_magic = sound;
    // Byte 5 still belongs to the magic and byte 6 starts the version, so one changed byte is
    // enough to get code 4 or code 5.
    bad_magic[5] = '2';
    std::vector<uint8_t> version2 = sound;
    version2[6] = 2;
    // Ten bytes stop short of the 16-byte header, so this is refused before any offset could be
    // read.
    std::vector<uint8_t> short_header(sound.begin(), sound.begin() + 10);
    struct Case {
        const char* what;
        const std::vector<uint8_t>* dict;  // null: no dictionary file
        const char* name;
        uint16_t version;
        uint16_t user;
        int expected;
    } cases[] = {
        {"sound", &sound, "ZAV", 1, 0, 0},
        {"no dictionary", nullptr, "ZAV", 1, 0, 1},
        {"directory missing", &sound, "C:\\NOPE\\ZAV", 1, 0, 12},
        {"short header", &short_header, "ZAV", 1, 0, 3},
        {"wrong magic", &bad_magic, "ZAV", 1, 0, 4},
        {"version differs", &version2, "ZAV", 1, 0, 5},
        {"any version", &version2, "ZAV", 0, 0, 0},
        {"user above 26", &sound, "ZAV", 1, 27, 13},
        {"user 1 alone", &sound, "ZAV", 1, 1, 0},
        {"extension ignored", &sound, "zav.xyz", 1, 0, 0},
        {"directory given", &sound, "C:\\ZAV", 1, 0, 0},
    };
    for (const Case& c : cases) {
        // Every row writes or removes the file itself, so no row depends on what the one before it
        // left on disk.
        if (c.dict)
            write_file("ZAV.DB", *c.dict);
        else
            remove(host("ZAV.DB").c_str());
        EXPECT_EQ(db_open(c.name, c.version, c.user, 0), c.expected) << c.what;
        EXPECT_EQ(db_current() != nullptr, c.expected == 0) << c.what;
        // Needed after successful rows: a failed open keeps the database that was current, which
        // would break the null check of the next row.
        db_close();
    }
}

TEST_F(DictionaryTest, LongNameIsCutToFiveCharacters) {
    write_dictionary(small_dictionary(), "ABCDE.DB");
    // The name is put in upper case and cut, so "abcdefgh" looks for ABCDE.DB.
    ASSERT_EQ(db_open("abcdefgh", 1, 0, 0), 0);
    EXPECT_STREQ(db_current()->name, "ABCDE");
    EXPECT_STREQ(db_current()->directory, "C:\\");
}

TEST_F(DictionaryTest, CorruptFlagOpensWithAccessModeZero) {
    std::vector<uint8_t> dict = built(small_dictionary());
    dict[10] = 1;
    write_file("ZAV.DB", dict);
    // Unlike the other nonzero results tested here, 18 still leaves a database open, but the
    // requested access mode 1 is replaced by 0.
    EXPECT_EQ(db_open("ZAV", 1, 0, 1), 18);
    ASSERT_NE(db_current(), nullptr);
    EXPECT_EQ(db_current()->access_mode, 0);
}

TEST_F(DictionaryTest, FailedOpenKeepsTheCurrentDatabase) {
    write_dictionary(small_dictionary());
    ASSERT_EQ(db_open("ZAV", 1, 0, 0), 0);
    Database* first = db_current();
    EXPECT_EQ(db_open("C:\\NOPE\\ZAV", 1, 0, 0), 12);
    // The same pointer shows that the first database was neither closed nor opened anew.
    EXPECT_EQ(db_current(), first);
}

TEST_F(DictionaryTest, DbpathFindsTheDictionaryInTheSecondDirectory) {
    mkdir(host("ONE").c_str(), 0777);
    mkdir(host("TWO").c_str(), 0777);
    write_dictionary(small_dictionary(), "TWO/ZAV.DB");
    // ONE holds no dictionary, so the search has to go on to the second entry, whose lower-case
    // spelling comes back in upper case.
    setenv("DBPATH", "C:\\ONE;c:\\two", 1);
    ASSERT_EQ(db_open("ZAV", 1, 0, 0), 0);
    EXPECT_STREQ(db_current()->directory, "C:\\TWO");
    set_error_hook(record_report);
    ASSERT_NE(set_create(1), nullptr);
    set_close(1);
    // Set files are created beside the dictionary that was found, not in the current directory.
    EXPECT_TRUE(host_exists("TWO/ZAV01.DAT"));
    EXPECT_FALSE(host_exists("ZAV01.DAT"));
}

TEST_F(DictionaryTest, SetOperationsWithoutDatabaseReport146) {
    set_error_hook(record_report);
    EXPECT_EQ(set_open(1), nullptr);
    EXPECT_EQ(rec_first(1), 0);
    EXPECT_EQ(set_is_open(1), 0);
    EXPECT_EQ(codes(), (std::vector<int>{146, 146, 146}));
}

TEST_F(DictionaryTest, UndefinedAndOutOfRangeSetsReport140) {
    open_database(small_dictionary(), {});
    // Set numbers end at 63, so 64 is refused by range alone, whereas 3 is in range but has a
    // definition of length zero.
    EXPECT_EQ(set_open(64), nullptr);
    EXPECT_EQ(set_open(3), nullptr);  // equal offset-table entries
    EXPECT_EQ(set_is_open(64), 0);
    EXPECT_EQ(codes(), (std::vector<int>{140, 140, 140}));
    // A refused open must not leave a level behind.
    EXPECT_EQ(db_current()->levels, nullptr);
}

TEST_F(DictionaryTest, DefinitionIsKeptAsReadBesideTheRunTimeFields) {
    open_database(small_dictionary(), {2});
    std::vector<uint8_t> dict = file_bytes("ZAV.DB");
    // Entry n of the offset table is the start of set n and entry n + 1 its end, so set 2 lies
    // between the values stored at bytes 24 and 28.
    uint32_t start = get32(dict, 16 + 4 * 2), end = get32(dict, 16 + 4 * 3);
    ASSERT_NE(set_open(2), nullptr);
    const SetControl* sc = db_loaded_set(2);
    ASSERT_EQ(sc->image_size, end - start);
    EXPECT_EQ(std::memcmp(sc->image, dict.data() + start, sc->image_size), 0);
    EXPECT_EQ(sc->record_length, 20);
    EXPECT_EQ(sc->flags, SET_FLAG_DATA_OPEN | SET_FLAG_INDEX_OPEN);
    EXPECT_EQ(sc->index, sc->dict_index);
    // Three field entries of 6 bytes follow the 20-byte head of the definition, which puts the
    // index block at 38.
    EXPECT_EQ(get16(dict, start + 16), 20 + 6 * 3);  // index block follows the fields
}

// Patches one definition of a sound dictionary and expects 143 on load.
TEST_F(DictionaryTest, DamagedDefinitionsReport143) {
    std::vector<uint8_t> sound = built(small_dictionary());
    uint32_t def1 = get32(sound, 16 + 4 * 1);
    uint32_t def2 = get32(sound, 16 + 4 * 2);
    struct Case {
        const char* what;
        int set_number;
        void (*patch)(std::vector<uint8_t>&, uint32_t def);
    } cases[] = {
        {"record length 0", 1,
         [](std::vector<uint8_t>& d, uint32_t at) {
             d[at + 4] = 0;
             d[at + 5] = 0;
         }},
        {"field past the record", 1, [](std::vector<uint8_t>& d, uint32_t at) { d[at + 20 + 6 + 2] = 200; }},
        {"more fields than the definition holds", 1,
         [](std::vector<uint8_t>& d, uint32_t at) { d[at + 6] = 200; }},
        {"index block past the end", 2,
         [](std::vector<uint8_t>& d, uint32_t at) {
             // The two bytes are stored low byte first and give 0x7FFF, or 32767, far beyond the
             // definition.
             d[at + 16] = 0xFF;
             d[at + 17] = 0x7F;
         }},
        {"fields and index block past the end", 2,
         [](std::vector<uint8_t>& d, uint32_t at) {
             // 200 entries of 6 bytes after the 20-byte head would need 1220 bytes, so both limits
             // are broken at once.
             d[at + 6] = 200;
             d[at + 16] = 0xFF;
             d[at + 17] = 0x7F;
         }},
        {"index block over the fields", 2,
         [](std::vector<uint8_t>& d, uint32_t at) {
             // Offset 20 is where the field entries begin; the sound value is 38.
             d[at + 16] = 20;
             d[at + 17] = 0;
         }},
        {"keys without index block", 2,
         [](std::vector<uint8_t>& d, uint32_t at) {
             d[at + 16] = 0;
             d[at + 17] = 0;
         }},
        {"end before start", 1,
         [](std::vector<uint8_t>& d, uint32_t) {
             // Entry 2, at byte 24, is both the end of set 1 and the start of set 2. Clearing its
             // low bytes puts the end of set 1 before its start.
             d[16 + 8] = 0;
             d[16 + 9] = 0;
         }},
        {"offset past the file", 1, [](std::vector<uint8_t>& d, uint32_t) { d[16 + 8 + 2] = 0x7F; }},
    };
    for (const Case& c : cases) {
        // Each case patches a fresh copy, so damage does not add up from one case to the next.
        std::vector<uint8_t> dict = sound;
        c.patch(dict, c.set_number == 1 ? def1 : def2);
        write_file("ZAV.DB", dict);
        reports().clear();
        // Opening succeeds in spite of the damage, because a definition is checked only when its
        // set is loaded.
        ASSERT_EQ(db_open("ZAV", 1, 0, 0), 0) << c.what;
        set_error_hook(record_report);
        EXPECT_EQ(set_open(c.set_number), nullptr) << c.what;
        EXPECT_EQ(codes(), std::vector<int>{143}) << c.what;
        EXPECT_EQ(db_loaded_set(c.set_number), nullptr) << c.what;
        db_close();
    }
}

}  // namespace
}  // namespace db_test
