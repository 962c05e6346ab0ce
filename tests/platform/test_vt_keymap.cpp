// The Linux console's keymap entries for the four hot keys it cannot tell
// apart, over a keymap held in memory in place of the console.
#include <gtest/gtest.h>

#include <cstring>
#include <linux/keyboard.h>
#include <map>
#include <string>
#include <utility>

#include "platform/vt_keymap.h"

namespace {

// A console keymap: entries by (table, keycode), strings by function key.
struct FakeConsole {
    bool is_console = true;
    int refuse_after = -1;     // set calls allowed before one is refused
    std::map<std::pair<int, int>, unsigned short> entries;
    std::string strings[MAX_NR_FUNC];

    bool refuse() { return refuse_after >= 0 && refuse_after-- == 0; }
};
FakeConsole* g_console = nullptr;

int fake_type(int) { return g_console->is_console ? 0 : -1; }
int fake_get_entry(int, kbentry* e) {
    auto it = g_console->entries.find({e->kb_table, e->kb_index});
    e->kb_value = it == g_console->entries.end() ? 0 : it->second;
    return 0;
}
int fake_set_entry(int, const kbentry* e) {
    if (g_console->refuse()) return -1;
    g_console->entries[{e->kb_table, e->kb_index}] = e->kb_value;
    return 0;
}
int fake_get_string(int, kbsentry* s) {
    std::memset(s->kb_string, 0, sizeof s->kb_string);
    std::memcpy(s->kb_string, g_console->strings[s->kb_func].c_str(), g_console->strings[s->kb_func].size());
    return 0;
}
int fake_set_string(int, const kbsentry* s) {
    if (g_console->refuse()) return -1;
    g_console->strings[s->kb_func] = reinterpret_cast<const char*>(s->kb_string);
    return 0;
}
const VtKeymapOps kFake = {fake_type, fake_get_entry, fake_set_entry, fake_get_string, fake_set_string};

constexpr int kCtrl = 1 << KG_CTRL, kAlt = 1 << KG_ALT;

class VtKeymap : public ::testing::Test {
protected:
    FakeConsole console;
    FakeConsole before;

    void SetUp() override {
        // The console's defaults: Ctrl+Left is Left, Alt+F3 switches to
        // console 3; the topmost function key already has a string.
        console.entries[{kCtrl, 105}] = K(KT_CUR, 1);
        console.entries[{kCtrl, 106}] = K(KT_CUR, 2);
        console.entries[{kAlt, 61}] = K(KT_CONS, 2);
        console.entries[{kAlt, 62}] = K(KT_CONS, 3);
        console.strings[MAX_NR_FUNC - 1] = "taken";
        console.strings[2] = "\x1b[[C";
        before = console;
        g_console = &console;
        vt_keymap_use(&kFake);
    }
    void TearDown() override {
        vt_keymap_restore(0);
        vt_keymap_use(nullptr);
        g_console = nullptr;
    }

    // The string the entry sends, "" when it is no function key.
    std::string sends(int table, int keycode) {
        unsigned short v = console.entries[{table, keycode}];
        return KTYP(v) == KT_FN ? console.strings[KVAL(v)] : "";
    }
    bool as_before() {
        if (console.entries != before.entries) return false;
        for (int f = 0; f < MAX_NR_FUNC; ++f)
            if (console.strings[f] != before.strings[f]) return false;
        return true;
    }
};

TEST_F(VtKeymap, TheFourKeysSendXtermSequencesUntilRestored) {
    ASSERT_EQ(vt_keymap_install(0), 1);
    EXPECT_EQ(sends(kCtrl, 105), "\x1b[1;5D");
    EXPECT_EQ(sends(kCtrl, 106), "\x1b[1;5C");
    EXPECT_EQ(sends(kAlt, 61), "\x1b[1;3R");
    EXPECT_EQ(sends(kAlt, 62), "\x1b[1;3S");
    // A function key that has a string is never taken.
    EXPECT_EQ(console.strings[MAX_NR_FUNC - 1], "taken");
    // Installing again changes nothing; restoring twice is harmless.
    EXPECT_EQ(vt_keymap_install(0), 1);
    vt_keymap_restore(0);
    EXPECT_TRUE(as_before());
    vt_keymap_restore(0);
    EXPECT_TRUE(as_before());
}

TEST_F(VtKeymap, OtherTerminalsAndRefusalsLeaveTheKeymapAlone) {
    console.is_console = false;
    EXPECT_EQ(vt_keymap_install(0), 0);
    EXPECT_TRUE(as_before());
    console.is_console = true;
    for (int allowed = 0; allowed < 8; ++allowed) {
        console.refuse_after = allowed;
        EXPECT_EQ(vt_keymap_install(0), 0) << allowed;
        console.refuse_after = -1;
        EXPECT_TRUE(as_before()) << allowed;
    }
}

}  // namespace
