// Windows, menus and forms of screens loaded from a screen file: records
// come through the loader, draw as compiled, and are freed with their
// sub-screens when unloaded.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "screen/display.h"
#include "screen/form.h"
#include "screen/menu.h"
#include "screen/screen_file.h"
#include "screen/value.h"
#include "test_window_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

class WindowFile : public WindowFixture {
protected:
    ScratchDir scratch_{"zav_window_file"};
    std::string dir = scratch_.path().string();

    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(scratch_.ok());
        const fs::path fixtures = fs::path(ZAV_SOURCE_DIR) / "tests/screen/fixtures";
        ASSERT_EQ(0, compile_screens({fixtures / "menu.scr", fixtures / "form.scr"}, dir + "/ZAV.SCN"))
            << "is the scnc target built?";
        ASSERT_EQ(0, screen_file_open((dir + "/ZAV.SCN").c_str()));
    }

    void TearDown() override {
        screen_unload_all();
        screen_file_close();
        WindowFixture::TearDown();
    }
};

TEST_F(WindowFile, MenuFromTheFile) {
    explode_enabled = true;
    fill_screen('.', 0x07);
    std::vector<uint8_t> before(video_memory(), video_memory() + VIDEO_BYTES);
    static std::vector<std::string> rows;
    rows.clear();
    set_key_filter([](uint16_t) {
        rows.push_back(screen_text(5, 20, 34));
        rows.push_back(screen_text(8, 20, 34));
        return 1;
    });
    use_keys("<Down><Enter>");
    // Down passes the disabled item.
    EXPECT_EQ(3, menu_run(23, 0, MENU_OPEN | MENU_CLOSE | MENU_UNLOAD));
    set_key_filter(nullptr);
    EXPECT_EQ(nullptr, screen_find(23));
    EXPECT_TRUE(errors().empty());
    ASSERT_EQ(4u, rows.size());
    EXPECT_EQ("\xC9\xCD\xCD\xCD\xCD\xCD\xB5 Set-up \xC6", rows[0].substr(0, 16));
    EXPECT_EQ("\xBA  Drive scenarios", rows[1].substr(0, 18));
    // Saved under and put back, shadow included.
    EXPECT_EQ(0, std::memcmp(before.data(), video_memory(), VIDEO_BYTES));
}

TEST_F(WindowFile, FormWithSubScreensUnloadsThemWithIt) {
    char name[17] = "Smith";
    uint16_t count = 1234;
    uint8_t colour = 2;
    value_area_set(0, name, sizeof name);
    value_area_set(1, &count, 2);
    value_area_set(4, &colour, 1);
    ScreenRecord* form = screen_get(40);
    ASSERT_NE(nullptr, form);
    ScreenRecord* colours = screen_find(30);
    ASSERT_NE(nullptr, colours);
    EXPECT_EQ(2, colours->use_count);  // two menu-choice fields name it
    screen_open(40);
    form_show(40);
    // The fields stand where the picture has their brackets.
    EXPECT_EQ("Smith", screen_text(4, 12, 5));
    EXPECT_EQ("Green", screen_text(6, 39, 5));
    EXPECT_EQ(0, screen_close(40));
    EXPECT_EQ(0, screen_unload(40));
    EXPECT_EQ(nullptr, screen_find(30));
    EXPECT_TRUE(errors().empty());
}

}  // namespace
