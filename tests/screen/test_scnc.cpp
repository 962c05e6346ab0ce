// The screen compiler: a compiled screen draws exactly as its picture, the
// file layout it writes, and the problems it reports in a source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_drives.h"
#include "screen/screen_file.h"
#include "test_window_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

// Turns screen sources into a compiled file and checks it from three sides: what its screens draw,
// which bytes it holds and which faults the compiler names. Each test goes through scnc(), which
// writes into a scratch directory. The drawing test opens the result and compares the text cells
// with the lines that picture_of takes from the same source. The layout test reads the raw bytes
// instead, and the problem test passes faulty texts through source() and searches the messages.
std::string fixture(const std::string& name) {
    return std::string(ZAV_SOURCE_DIR) + "/tests/screen/fixtures/" + name;
}

// The picture lines of screen `number` in a fixture source, as code page
// 437 bytes.
std::vector<std::string> picture_of(const std::string& source, int number) {
    std::istringstream in(slurp(source));
    std::string line;
    std::vector<std::string> rows;
    // The last line starting with "screen" decides in_screen, so pictures of other numbers are
    // passed over. The "picture" and "end" lines must match exactly, and reading stops at the
    // first "end".
    bool in_screen = false, in_picture = false;
    while (std::getline(in, line)) {
        if (line.rfind("screen ", 0) == 0) in_screen = std::stoi(line.substr(7)) == number;
        else if (in_screen && line == "picture") in_picture = true;
        else if (in_picture && line == "end") break;
        else if (in_picture) {
            // Decoding leaves one byte per screen cell: a corner such as ┌ takes three bytes in
            // UTF-8 but becomes the single byte DAh. The row's length therefore counts columns.
            std::string row;
            const uint8_t* p = reinterpret_cast<const uint8_t*>(line.data());
            size_t left = line.size();
            while (left > 0) {
                char32_t cp = 0;
                int n = utf8_decode(p, left, &cp);
                row.push_back(static_cast<char>(cp < 0x80 ? static_cast<int>(cp) : cp437_from_unicode(cp)));
                p += n;
                left -= static_cast<size_t>(n);
            }
            rows.push_back(row);
        }
    }
    return rows;
}

class ScncTest : public WindowFixture {
protected:
    // Declared before dir, because members are initialised in this order and dir asks scratch_ for
    // its path.
    ScratchDir scratch_{"zav_scnc"};
    std::string dir = scratch_.path().string();
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(scratch_.ok());
        std::string err;
        ASSERT_TRUE(drives_init(&err)) << err;
    }
    void TearDown() override {
        screen_unload_all();
        screen_file_close();
        WindowFixture::TearDown();
    }
    // Runs scnc; returns its exit status, with its messages in *messages.
    int scnc(const std::vector<std::string>& sources, const std::string& out, std::string* messages = nullptr) {
        std::vector<fs::path> paths(sources.begin(), sources.end());
        int status = compile_screens(paths, out, dir + "/messages");
        if (messages) *messages = slurp(dir + "/messages");
        return status;
    }
    // Rewrites the same test.scr on each call, so a case sees only its own text and messages can
    // be matched against that name.
    std::string source(const std::string& text) {
        std::string path = dir + "/test.scr";
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(ScncTest, CompiledScreensDrawAsTheirPictures) {
    std::string out = dir + "/ZAV.SCN";
    ASSERT_EQ(scnc({fixture("menu.scr"), fixture("form.scr")}, out), 0);
    ASSERT_EQ(screen_file_open(dos_from_host(out).c_str()), 0);
    const struct { const char* file; int number; } drawn[] = {{"menu.scr", 23}, {"menu.scr", 30}, {"form.scr", 40}};
    for (const auto& s : drawn) {
        // Dots make a cell that was never drawn differ from a blank one, and they wipe out the
        // screen drawn before.
        fill_screen('.', 0x07);
        ScreenRecord* rec = screen_open(s.number);
        ASSERT_NE(rec, nullptr) << s.number;
        std::vector<std::string> picture = picture_of(fixture(s.file), s.number);
        ASSERT_EQ(static_cast<int>(picture.size()), rec->bottom - rec->top + 1);
        for (size_t r = 0; r < picture.size(); ++r) {
            std::string want = picture[r];
            // Field placeholders are blank until the form shows the values.
            for (size_t p = want.find('['); p != std::string::npos; p = want.find('[', p + 1)) {
                // The blanks cover the brackets too and keep the length: [ at 3 and ] at 7 give
                // five blanks, so later columns stay in place.
                size_t q = want.find(']', p);
                if (q != std::string::npos) want.replace(p, q - p + 1, std::string(q - p + 1, ' '));
            }
            EXPECT_EQ(screen_text(rec->top + static_cast<int>(r), rec->left, static_cast<int>(want.size())), want)
                << "screen " << s.number << " row " << r;
        }
        screen_close(s.number);
    }
    // Attributes: the frame in its slot, the painted cells in slot 1 of the
    // form's own colours, the rest of the interior in slot 0.
    ScreenRecord* form = screen_open(40);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(attr_at(form->top, form->left), form->colours[form->border_slot]);
    // The + 1 steps over the frame, so 5 and 7 count from the first inside cell.
    int row = form->top + 1 + 5, col = form->left + 1 + 7;
    EXPECT_EQ(screen_text(row, col, 3), "F10");
    for (int c = col; c < col + 3; ++c) EXPECT_EQ(attr_at(row, c), 0x74);
    EXPECT_EQ(attr_at(row, col - 1), 0x70);
    EXPECT_EQ(attr_at(row, col + 3), 0x70);
    EXPECT_EQ(attr_at(row, form->right - 1), 0x70) << "the row's fill after the paint is slot 0 again";
    EXPECT_TRUE(errors().empty());
}

// Reads four bytes, lowest first: 2C 00 00 00 gives 44. The casts keep a signed char of 80h or
// more from spreading its sign into the higher bits. The caller ensures that at + 3 is inside the
// string.
uint32_t le32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
           static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

TEST_F(ScncTest, FileLayoutIndexesEveryNumberUpToTheHighest) {
    std::string out = dir + "/ZAV.SCN";
    ASSERT_EQ(scnc({source("screen 2\nsize 4 1\nscreen 5\nat 1 1\nsize 2 2\nframe char \"*\"\n")}, out), 0);
    std::string f = slurp(out);
    // The header takes 16 bytes, and numbers 0 to 5 need six starts plus one end, so the index
    // runs up to byte 44. The reads below depend on this size.
    ASSERT_GE(f.size(), 16u + 4 * 7);
    EXPECT_EQ(f.substr(0, 6), "NSS101");
    EXPECT_EQ(static_cast<uint8_t>(f[8]) | static_cast<uint8_t>(f[9]) << 8, 5);
    uint32_t entries[7];
    for (int i = 0; i < 7; ++i) entries[i] = le32(f, 16 + 4 * static_cast<size_t>(i));
    EXPECT_EQ(entries[0], 16u + 4 * 7);
    // A screen's size is the next entry minus its own, so equal neighbours mean an empty slot.
    for (int n : {0, 1, 3, 4}) EXPECT_EQ(entries[n + 1], entries[n]) << "no screen " << n;
    EXPECT_GT(entries[3], entries[2]);
    EXPECT_EQ(entries[6], f.size());
    // Screen 5: a frame of '*' on a 2x2 window, nothing inside.
    std::string img = f.substr(entries[5]);
    EXPECT_EQ(static_cast<uint8_t>(img[0x0E]), 1);
    EXPECT_EQ(static_cast<uint8_t>(img[0x11]), 2);
    EXPECT_EQ(img[0x12], 1);
    EXPECT_EQ(img[0x13], '*');
    // A 2x2 frame has no inside, so the text after the 3Ah header bytes is just its closing zero.
    EXPECT_EQ(img[0x3A], '\0');
}

TEST_F(ScncTest, SourceProblemsAreReportedWithTheirLine) {
    // A null message marks a source that must compile; the others are matched anywhere in the
    // output. In the "width 6" case a window 10 wide has 8 columns inside, and 5 + 6 = 11 passes
    // them.
    const struct { const char* text; const char* message; } cases[] = {
        {"size 3 3\n", "test.scr:1: 'size' before the first 'screen'"},
        {"screen 1\nwobble 3\n", "test.scr:2: unknown directive 'wobble'"},
        {"screen 1\nat 90 1\n", "test.scr:2: '90' is not a number from 0 to 79"},
        {"screen 1\npicture\n┌──┐\n│  │\n└──┘\n", "picture without 'end'"},
        {"screen 1\npicture\n┌──┐\n│  │\n└──╜\nend\n", "corners do not match"},
        {"screen 1\npicture\n┌──┐\n   │\n└──┘\nend\n", "test.scr:4: screen 1: the picture's sides"},
        {"screen 1\nat 70 0\nsize 20 2\n", "does not fit on the 80x25 screen"},
        {"screen 1\nsize 10 3\ninput x area 1 type text\n", "no placeholder [x]"},
        {"screen 1\nsize 10 3\ninput x area 1\n", "field 'x' needs a type"},
        {"screen 1\nsize 10 3\ninput x type text at 0 0\n", "needs 'area N' or 'field SET.FIELD'"},
        {"screen 1\nsize 10 3\ninput x area 1 type text at 5 0 width 6\n", "does not fit inside the window"},
        {"screen 1\nsize 10 3\nitem 1 \"Gone\"\n", "item text not found"},
        {"screen 1\nsize 10 3\nmessage 0 3 5\n", "message area does not fit"},
        {"screen 1\nsize 10 3\nscreen 1\nsize 4 4\n", "screen 1 is already defined"},
        {"screen 1\npicture\n┌┤ T ├─┐\n└──────┘\nend\n", nullptr},
        {"screen 1\npicture\n┌─ T ──┐\n└──────┘\nend\n", "between the junction characters"},
        {"screen 1\nsize 10 3\nitem 1 \"x\n", "unterminated text"},
    };
    for (const auto& c : cases) {
        std::string out = dir + "/OUT.SCN";
        // The valid case leaves an OUT.SCN behind, which would make the nothing-written check of
        // the next case fail.
        std::remove(out.c_str());
        std::string messages;
        int status = scnc({source(c.text)}, out, &messages);
        if (!c.message) {
            EXPECT_EQ(status, 0) << c.text << messages;
            continue;
        }
        EXPECT_EQ(status, 1) << c.text;
        EXPECT_NE(messages.find(c.message), std::string::npos) << c.text << "\ngot: " << messages;
        EXPECT_FALSE(std::ifstream(out).good()) << "nothing written for: " << c.text;
    }
}

} // namespace
