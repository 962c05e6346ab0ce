// The screen file: opening (name completion, DBPATH, every error code),
// loading and relocation, sub-screen use counts, lookup-list hooks, and
// damaged files that must be refused without a read outside the image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "screen/screen_file.h"
#include "test_window_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

// Opens compiled screen files by DOS name, loads screens from them and checks the records, the
// error codes and the refusal of damaged data. SetUp builds ZAV.SCN in a scratch directory and
// makes that the current directory, so tests can use bare names. Loading tests open a file first,
// fetch screens by number and read the outcome from the record or the shared errors() log. The
// damage tests take one screen's bytes from small_image and wrap them with file_of where a whole
// file is needed. TearDown resets the process-wide state, such as the list hooks and DBPATH.
std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A scratch directory made the DOS current directory, holding ZAV.SCN
// compiled by scnc from the fixture sources.
class ScreenFileTest : public WindowFixture {
protected:
    ScratchDir scratch_{"zav_screen_file"};
    std::string dir = scratch_.path().string();
    std::string saved_cwd;

    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(scratch_.ok());
        std::string err;
        ASSERT_TRUE(drives_init(&err)) << err;
        dos_get_cwd(0, &saved_cwd);
        ASSERT_EQ(dos_chdir(dos_from_host(dir).c_str()), 0);
        compile({"menu.scr", "form.scr"}, dir + "/ZAV.SCN");
    }

    void TearDown() override {
        // Screens are unloaded while the list hooks are still set, because unloading a screen with
        // a lookup list calls the close hook.
        screen_unload_all();
        screen_file_close();
        set_list_hooks(nullptr, nullptr);
        // The name saved by dos_get_cwd has no leading backslash, so one is added to make the path
        // absolute.
        dos_chdir(("\\" + saved_cwd).c_str());
        unsetenv("DBPATH");
        WindowFixture::TearDown();
    }

    // Returns nothing because gtest's fatal assertions need a void function; a failure here leaves
    // only this function.
    static void compile(const std::vector<std::string>& sources, const std::string& out) {
        std::vector<fs::path> paths;
        for (const std::string& s : sources) paths.push_back(fs::path(ZAV_SOURCE_DIR) / "tests/screen/fixtures" / s);
        ASSERT_EQ(compile_screens(paths, out), 0) << "is the scnc target built?";
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }
};

TEST_F(ScreenFileTest, NameCompletionAndSearch) {
    // The dot in SUB.D checks that completion looks for an extension in the last part of the name
    // only: SUB.D\ZAV must still become SUB.D\ZAV.SCN.
    ASSERT_EQ(dos_mkdir("SUB.D"), 0);
    ASSERT_EQ(dos_mkdir("ELSE"), 0);
    write_bytes(path("SUB.D/ZAV.SCN"), read_bytes(path("ZAV.SCN")));
    write_bytes(path("ELSE/OTHER.SCN"), read_bytes(path("ZAV.SCN")));
    write_bytes(path("ZAV.BIN"), read_bytes(path("ZAV.SCN")));
    // The first DBPATH entry does not exist, so OTHER is found only if the search goes on to the
    // second.
    setenv("DBPATH", (dos_from_host(dir) + "\\NOWHERE;" + dos_from_host(dir + "/ELSE")).c_str(), 1);
    const char* opened[] = {"ZAV", "zav.scn", "ZAV.BIN", "SUB.D\\ZAV", "SUB.D/ZAV", "OTHER"};
    for (const char* name : opened) {
        EXPECT_EQ(screen_file_open(name), 0) << name;
        EXPECT_EQ(screen_file_highest(), 40) << name;
        screen_file_close();
    }
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(screen_file_highest(), -1);
}

TEST_F(ScreenFileTest, OpenErrorsCallTheHookWithTheCompletedName) {
    std::vector<uint8_t> good = read_bytes(path("ZAV.SCN"));
    write_bytes(path("SHORT.SCN"), std::vector<uint8_t>(good.begin(), good.begin() + 15));
    std::vector<uint8_t> bad = good;
    bad[5] = '2';
    write_bytes(path("BADID.SCN"), bad);
    ASSERT_EQ(dos_mkdir("SUB.D"), 0);
    // The code tells the stage that failed: 1 for not found, 3 for a file shorter than the 16-byte
    // header, 4 for a wrong identifier.
    const struct { const char* name; int code; const char* detail; } cases[] = {
        {"MISSING", 1, "MISSING.SCN"},
        {"SUB.D\\MISSING", 1, "SUB.D\\MISSING.SCN"}, // the '.' of a directory does not count
        {"SHORT", 3, "SHORT.SCN"},
        {"BADID", 4, "BADID.SCN"},
        {"SUB.D", 1, "SUB.D"},                       // a directory is no screen file
    };
    for (const auto& c : cases) {
        errors().clear();
        EXPECT_EQ(screen_file_open(c.name), c.code) << c.name;
        ASSERT_EQ(errors().size(), 1u) << c.name;
        EXPECT_EQ(errors()[0].first, c.code);
        EXPECT_EQ(errors()[0].second, c.detail);
        EXPECT_EQ(screen_file_highest(), -1) << "nothing kept open";
    }
    errors().clear();
    // ZAV.SCN exists, so the open itself is made to fail, which gives 2 instead of the 1 of a
    // missing file. The second call takes the failure off again for the opens that follow.
    dos_fail_after('o', 0, 5);
    EXPECT_EQ(screen_file_open("ZAV"), 2);
    dos_fail_after('o', -1, 0);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], std::make_pair(2, std::string("ZAV.SCN")));
    // A long name gets no extension when it would pass 79 characters.
    std::string long_name(77, 'N');
    errors().clear();
    screen_file_open(long_name.c_str());
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].second, long_name);
}

TEST_F(ScreenFileTest, LoadRelocatesTheRecordAndItsFields) {
    ASSERT_EQ(screen_file_open("ZAV"), 0);
    // screen_get loads the screen when it is not yet in memory, while screen_find only looks among
    // loaded ones, so both must give the same record.
    ScreenRecord* menu = screen_get(23);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(screen_find(23), menu);
    EXPECT_EQ(menu->number, 23);
    EXPECT_EQ(menu->left, 20);
    EXPECT_EQ(menu->top, 5);
    EXPECT_EQ(menu->right, 20 + 33);
    EXPECT_EQ(menu->bottom, 5 + 7);
    EXPECT_EQ(menu->border_width, 1);
    EXPECT_EQ(menu->box_style, 1);
    EXPECT_EQ(menu->border_slot, 7);
    EXPECT_EQ(menu->flags, SCREEN_SAVE_UNDER | SCREEN_SHADOW | SCREEN_EXPLODE | SCREEN_FROM_FILE);
    // Bit n stands for function key n, so F10 and F12 give 1400h.
    EXPECT_EQ(menu->key_mask, (1u << 10) | (1u << 12));
    EXPECT_EQ(menu->help_context, 12);
    EXPECT_EQ(menu->msg_column, 1);
    EXPECT_EQ(menu->msg_row, 5);
    EXPECT_EQ(menu->msg_width, 30);
    EXPECT_STREQ(menu->title, "Set-up");
    EXPECT_EQ(menu->title_offset, 6);
    EXPECT_EQ(menu->title_slot, 8);
    EXPECT_EQ(menu->list_descriptor, nullptr);
    ASSERT_NE(menu->background, nullptr);
    // The newline leaves inside row 0 empty and two blanks lead to column 2, where the first item,
    // "Viewer and editor", stands on row 1.
    EXPECT_EQ(std::string(menu->background, 4), "\n  V");
    EXPECT_EQ(menu->background[menu->background_length - 1], '\0');

    const struct { const char* text; int id, id2, col, row, width, hot; uint8_t flags; } items[] = {
        {"Viewer and editor", 0, 0, 2, 1, 28, 0, FIELD_MENU_ITEM},
        {"Drive scenarios", 1, 0, 2, 2, 28, 0, FIELD_MENU_ITEM | FIELD_DISABLED},
        {"Miscellaneous", 3, 0, 2, 3, 28, 0, FIELD_MENU_ITEM | FIELD_MATCH_SECOND},
    };
    const Field* f = menu->fields;
    for (const auto& want : items) {
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->text, want.text);
        EXPECT_EQ(f->id, want.id);
        EXPECT_EQ(f->column, want.col);
        EXPECT_EQ(f->row, want.row);
        EXPECT_EQ(f->width, want.width);
        EXPECT_EQ(f->hot_key_or_tab, want.hot);
        EXPECT_EQ(f->flags, want.flags);
        // Pointers lead into the record's own copy of the image.
        EXPECT_GE(reinterpret_cast<const uint8_t*>(f->text), menu->image);
        EXPECT_LT(reinterpret_cast<const uint8_t*>(f->text), menu->image + menu->image_size);
        f = f->next;
    }
    EXPECT_EQ(f, nullptr);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ScreenFileTest, DataFieldsCarryTypesPicturesAndIdentifiers) {
    ASSERT_EQ(screen_file_open("ZAV"), 0);
    ScreenRecord* form = screen_get(40);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->flags & SCREEN_OWN_COLOURS, SCREEN_OWN_COLOURS);
    EXPECT_EQ(form->colours[0], 0x70); // own colours kept
    EXPECT_EQ(form->title_slot, 0x13);
    EXPECT_STREQ(form->title, "Options");
    EXPECT_EQ(form->title_offset, 4);
    const Field* name = form->fields;
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->flags, FIELD_INPUT);
    EXPECT_EQ(name->column, 9);
    EXPECT_EQ(name->row, 0);
    EXPECT_EQ(name->width, 17);
    // 63h in the high byte marks a value area and the low byte is its number, here area 0.
    EXPECT_EQ(name->id, 0x6300);
    EXPECT_EQ(name->type_word, make_type_word(VT_TEXT, TEXT_PAD_BLANKS));
    EXPECT_EQ(name->edit_param1, 0x83);          // required, minimum 3
    EXPECT_EQ(name->edit_param2, 0x80 | 0x04 | 0x40);
    EXPECT_EQ(name->hot_key_or_tab, 1);
    EXPECT_EQ(std::strlen(name->text), 17u);      // the display buffer, width + 1 bytes
    const Field* phone = name;
    while (phone && phone->hot_key_or_tab != 5) phone = phone->next;
    ASSERT_NE(phone, nullptr);
    // Outside the value areas the high byte is the set and the low byte the field: set 5, field 7.
    EXPECT_EQ(phone->id, 0x0507);
    EXPECT_EQ(phone->id2, 2);
    EXPECT_STREQ(phone->picture, "nn-nnn");
    // The search goes on from phone, so the display field must follow it in the chain. The flags
    // are compared whole, with no further bit allowed.
    const Field* paid = phone;
    while (paid && paid->flags != FIELD_DISPLAY) paid = paid->next;
    ASSERT_NE(paid, nullptr);
    EXPECT_EQ(paid->type_word, make_type_word(VT_BIT, 3));
    EXPECT_EQ(paid->column, 36);
    EXPECT_EQ(paid->colour_slot, 2);
    // The slot paint of "F10" is in the background text.
    std::string bg(form->background, form->background_length);
    // An escape byte followed by q switches to slot 1 and one followed by p goes back to slot 0,
    // so just F10 is painted.
    EXPECT_NE(bg.find("Press \x1bqF10\x1bp"), std::string::npos);
}

TEST_F(ScreenFileTest, SubScreensAreSharedAndGoWithTheirLastUser) {
    ASSERT_EQ(screen_file_open("ZAV"), 0);
    ASSERT_NE(screen_get(40), nullptr);
    ScreenRecord* colours = screen_find(30);
    ASSERT_NE(colours, nullptr) << "loaded by the form's menu-choice fields";
    EXPECT_EQ(colours->use_count, 2);
    ScreenRecord* other = screen_list_head();
    int loaded = 0;
    for (; other; other = other->next) loaded += other->number == 30;
    EXPECT_EQ(loaded, 1) << "loaded once";
    EXPECT_EQ(screen_unload(40), 0);
    EXPECT_EQ(screen_find(30), nullptr);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ScreenFileTest, NumbersOutsideTheIndexAndEmptyEntries) {
    ASSERT_EQ(screen_file_open("ZAV"), 0);
    EXPECT_NE(screen_load(40), nullptr); // the highest number
    // 41 lies past the index, 39 and 0 are empty entries in it, and 65535 is the largest 16-bit
    // number, where entry n + 1 would wrap to 0 in 16 bits.
    const int missing[] = {41, 39, 0, 65535};
    for (int n : missing) {
        errors().clear();
        EXPECT_EQ(screen_load(n), nullptr);
        ASSERT_EQ(errors().size(), 1u);
        EXPECT_EQ(errors()[0], std::make_pair(121, "SCREEN #" + std::to_string(n)));
    }
    screen_file_close();
    errors().clear();
    // With no file open the code is 120, apart from the 121 of a number the file does not hold.
    EXPECT_EQ(screen_loader(23), nullptr);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], std::make_pair(120, std::string("SCREEN #23")));
}

TEST_F(ScreenFileTest, LoadingTwiceRegistersACopyThatHidesTheFirst) {
    ASSERT_EQ(screen_file_open("ZAV"), 0);
    ScreenRecord* first = screen_get(30);
    ScreenRecord* second = screen_load(30);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(screen_find(30), second);
    // Unloading by number removes the record that screen_find gives, here the copy; first stays
    // valid and shows again.
    screen_unload(30);
    EXPECT_EQ(screen_find(30), first);
}

// ---- lookup-list descriptors ----

std::vector<int> g_list_calls;
void list_open(ScreenRecord* s) { g_list_calls.push_back(s->number); }
// The negative number tells a close from an open, so one list shows both and their order: 5, -5.
void list_close(ScreenRecord* s) { g_list_calls.push_back(-s->number); }

TEST_F(ScreenFileTest, ListDescriptorsNeedTheListHooks) {
    std::ofstream(path("list.scr")) << "screen 5\nsize 20 6\nlist rows 1 4 per-entry 1 page 4 bar 0 18 key 1 sets 3 8\n";
    ASSERT_EQ(compile_screens({path("list.scr")}, path("LIST.SCN")), 0);
    ASSERT_EQ(screen_file_open("LIST"), 0);
    ScreenRecord* s = screen_get(5);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->list_descriptor, nullptr);
    // The count at 1Eh says how many set numbers, one byte each, start at 2Ch: here 3 and 8.
    EXPECT_EQ(s->list_descriptor[0x1E], 2);   // number of sets
    EXPECT_EQ(s->list_descriptor[0x2C], 3);
    EXPECT_EQ(s->list_descriptor[0x2D], 8);
    EXPECT_EQ(s->list_descriptor[0x09], 18);  // bar width
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], std::make_pair(130, std::string("SCREEN #5")));
    // Needed before the second half: the open hook runs on loading, so screen 5 must not be in
    // memory any more.
    screen_unload(5);

    errors().clear();
    g_list_calls.clear();
    set_list_hooks(list_open, list_close);
    ASSERT_NE(screen_get(5), nullptr);
    screen_unload(5);
    EXPECT_EQ(g_list_calls, (std::vector<int>{5, -5}));
    EXPECT_TRUE(errors().empty());
}

// ---- damaged files ----

// A small valid image: background "AB", the title "T" and one menu item.
std::vector<uint8_t> small_image() {
    // 3Ah header bytes, all zero at first: left and top are 0, and a zero offset means that there
    // is no such part, as for the list descriptor at 0Ah.
    std::vector<uint8_t> img(0x3A, 0);
    img[0x10] = 9;  // right column
    img[0x11] = 2;  // bottom row
    img.push_back('A');
    img.push_back('B');
    img.push_back(0);              // 3Ah..3Ch
    img.push_back('T');
    img.push_back(0);              // title at 3Dh
    img[0x2C] = 1;
    img[0x2E] = 0x3D;
    size_t item = img.size();      // 3Fh
    img.resize(item + MENU_ITEM_SIZE, 0);
    // One byte is enough, as 3Fh is below 256. This offset and the title's count from the start of
    // the image, while the link and text offsets inside an item count from the item.
    img[0x06] = static_cast<uint8_t>(item);
    img[item + 4] = FIELD_MENU_ITEM;
    img[item + 7] = 3;
    img[item + 0x0A] = MENU_ITEM_SIZE; // text right after the item
    img.push_back('O');
    img.push_back('K');
    img.push_back(0);
    return img;
}

std::vector<uint8_t> file_of(const std::vector<uint8_t>& image) {
    std::vector<uint8_t> f = {'N', 'S', 'S', '1', '0', '1', 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    // Three entries follow the 16-byte header, so the image starts at 16 + 12 = 28. Entries 0 and
    // 1 both hold 28, which leaves screen 0 empty.
    uint32_t start = 16 + 4 * 3;
    uint32_t entries[3] = {start, start, start + static_cast<uint32_t>(image.size())};
    for (uint32_t e : entries)
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(e >> (8 * i)));
    f.insert(f.end(), image.begin(), image.end());
    return f;
}

TEST_F(ScreenFileTest, DamagedImagesAreRefusedWith122) {
    const size_t item = 0x3F;
    // Each function damages a fresh valid image. The unended background and the escape count cases
    // also zero the offsets at 06h and 2Eh, because the shortened image no longer holds the item
    // and title; otherwise the refusal could come from those instead of the fault under test.
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"field chain loops", [](auto& i) {
             // A second item whose link leads back to the first.
             size_t second = i.size();
             i.resize(second + MENU_ITEM_SIZE, 0);
             i[item] = static_cast<uint8_t>(second - item);
             i[second + 4] = FIELD_MENU_ITEM;
             // A step back in 16 bits: a distance of 40 would become 65536 - 40 = 65496, and
             // adding it wraps round to the first item.
             uint16_t back = static_cast<uint16_t>(item - second);
             i[second] = static_cast<uint8_t>(back);
             i[second + 1] = static_cast<uint8_t>(back >> 8);
         }},
        {"field chain points outside", [](auto& i) { i[item] = 0x00; i[item + 1] = 0x10; }},
        {"first field outside", [](auto& i) { i[0x06] = 0xF0; i[0x07] = 0x0F; }},
        {"field cut by the end", [](auto& i) { i[0x06] = static_cast<uint8_t>(i.size() - 6); }},
        {"item text outside", [](auto& i) { i[item + 0x0A] = 0x40; }},
        {"item text without end", [](auto& i) { i.back() = 'X'; }},
        {"no item text", [](auto& i) { i[item + 0x0A] = 0; }},
        {"title outside", [](auto& i) { i[0x2E] = 0xFF; }},
        {"background without end", [](auto& i) { i.resize(0x3C); i[0x06] = 0; i[0x2E] = 0; }},
        {"escape count past the end", [](auto& i) { i.resize(0x3A); i.push_back(0x1B); i.push_back(0x00); i.push_back(200); i.push_back(0); i[0x06] = 0; i[0x2E] = 0; }},
        {"list descriptor outside", [](auto& i) { i[0x0A] = 0x40; }},
        {"window past column 79", [](auto& i) { i[0x10] = 80; }},
        {"window upside down", [](auto& i) { i[0x0F] = 5; }},
        {"header only", [](auto& i) { i.resize(0x3A); }},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> img = small_image();
        c.damage(img);
        // A non-null marker that must never be followed; it shows that a refusal sets the pointer
        // to null rather than leaving it alone.
        ScreenRecord* rec = reinterpret_cast<ScreenRecord*>(1);
        EXPECT_EQ(screen_image_parse(img.data(), static_cast<uint32_t>(img.size()), 7, &rec), 122) << c.what;
        EXPECT_EQ(rec, nullptr) << c.what;
    }
    ScreenRecord* rec = nullptr;
    std::vector<uint8_t> good = small_image();
    // The same image undamaged is accepted, so the refusals above come from the damage alone.
    ASSERT_EQ(screen_image_parse(good.data(), static_cast<uint32_t>(good.size()), 7, &rec), 0);
    EXPECT_STREQ(rec->fields->text, "OK");
    EXPECT_STREQ(rec->title, "T");
    screen_record_free(rec);
}

TEST_F(ScreenFileTest, DamagedFilesReport122WithTheScreenNumberAndRegisterNothing) {
    std::vector<uint8_t> image = small_image();
    std::vector<uint8_t> good = file_of(image);
    std::vector<uint8_t> past_end = good;
    // The entries become 7FF0h and 8000h: still in order and 16 bytes apart, so only their
    // position in the file is wrong.
    past_end[16 + 4] = 0xF0;   // screen 1 starts past the end of the file
    past_end[16 + 5] = 0x7F;
    past_end[16 + 8] = 0x00;
    past_end[16 + 9] = 0x80;
    std::vector<uint8_t> cut = good;
    // The index keeps the full length, so the file ends inside the image.
    cut.resize(good.size() - 4); // the image is cut short
    // Header and entry 0 only: screen 1 has no start or end to read.
    std::vector<uint8_t> no_index(good.begin(), good.begin() + 20);
    std::vector<uint8_t> damaged = good;
    // The image starts at 28, and 99 passes the last column, 79.
    damaged[16 + 12 + 0x10] = 99; // right column of the image
    const struct { const char* what; const std::vector<uint8_t>* bytes; } cases[] = {
        {"entry past the end", &past_end}, {"image cut", &cut}, {"index cut", &no_index}, {"damaged image", &damaged},
    };
    for (const auto& c : cases) {
        write_bytes(path("DAMAGED.SCN"), *c.bytes);
        // Opening must succeed: these faults are found when a screen is fetched, not before.
        ASSERT_EQ(screen_file_open("DAMAGED"), 0) << c.what;
        errors().clear();
        EXPECT_EQ(screen_get(1), nullptr) << c.what;
        ASSERT_EQ(errors().size(), 1u) << c.what;
        EXPECT_EQ(errors()[0], std::make_pair(122, std::string("SCREEN #1"))) << c.what;
        EXPECT_EQ(screen_list_head(), nullptr) << c.what;
        screen_file_close();
    }
    write_bytes(path("DAMAGED.SCN"), good);
    ASSERT_EQ(screen_file_open("DAMAGED"), 0);
    errors().clear();
    ASSERT_NE(screen_get(1), nullptr);
    EXPECT_TRUE(errors().empty());
}

} // namespace
