/*
 * Feeds scripted or literal raw key words to the keyboard code and checks the key code that comes
 * out together with the globals it leaves behind, fkey_index and escape_flag. The table and
 * translation tests call the lowest layer directly. The fixture tests queue keys with use_keys and
 * read them through key_wait, where the key filter and the help hook get their turn, or through
 * the raw calls, which bypass both. Scripts are consumed strictly in order, so the sequence of
 * reads within a test matters.
 */
#include "screen/keyboard.h"

#include <vector>

#include "test_support.h"

namespace {

// One row of the expected table: the index into key_scan_table and the code stored there, with 0
// for a scan code that yields no key.
struct ScanCase {
    int scan;
    int code;
};

// Each group of the extended-key table at its edges, and the holes in it.
const ScanCase kScanCases[] = {
    {0x00, 0},           {0x01, 0},           {0x0E, 0},           {0x0F, KEY_SHIFT_TAB},
    {0x10, KEY_ALT_A + 'Q' - 'A'},            {0x19, KEY_ALT_A + 'P' - 'A'},
    {0x1A, 0},           {0x1D, 0},           {0x1E, KEY_ALT_A},   {0x26, KEY_ALT_A + 'L' - 'A'},
    {0x27, 0},           {0x2B, 0},           {0x2C, KEY_ALT_Z},   {0x2D, KEY_ALT_A + 'X' - 'A'},
    {0x32, KEY_ALT_A + 'M' - 'A'},            {0x33, 0},           {0x3A, 0},
    {0x3B, KEY_F1},      {0x3F, 0xB4},        {0x44, 0xB9},        {0x45, 0},
    {0x46, 0},           {0x47, KEY_HOME},    {0x48, KEY_UP},      {0x49, KEY_PGUP},
    {0x4A, 0},           {0x4B, KEY_LEFT},    {0x4C, 0},           {0x4D, KEY_RIGHT},
    {0x4E, 0},           {0x4F, KEY_END},     {0x50, KEY_DOWN},    {0x51, KEY_PGDN},
    {0x52, KEY_INS},     {0x53, KEY_DEL},     {0x54, KEY_SHIFT_F1}, {0x5D, 0xC3},
    {0x5E, KEY_CTRL_F1}, {0x67, 0xCD},        {0x68, KEY_ALT_F1},  {0x71, 0xD7},
    {0x72, KEY_CTRL_PRTSC}, {0x73, KEY_CTRL_LEFT}, {0x74, KEY_CTRL_RIGHT},
    {0x75, KEY_CTRL_END}, {0x76, KEY_CTRL_PGDN}, {0x77, KEY_CTRL_HOME},
    {0x78, KEY_ALT_1},   {0x80, 0xE2},        {0x81, KEY_ALT_0},   {0x82, KEY_ALT_MINUS},
    {0x83, KEY_ALT_EQUALS}, {0x84, KEY_CTRL_PGUP},
};

TEST(KeyScanTable, MapsEveryGroupAndLeavesHolesEmpty) {
    for (const ScanCase& c : kScanCases) {
        EXPECT_EQ(key_scan_table[c.scan], c.code) << "scan " << std::hex << c.scan;
    }
    // The Alt-letter codes run A..Z without gaps over the three rows.
    const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    // Scan code of the leftmost letter of each row; the others follow by position. 'S' is index 1
    // of the second row, so entry 0x1F must hold 0xE5 + 18 = 0xF7.
    const int first_scan[] = {0x10, 0x1E, 0x2C};
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; rows[r][i]; ++i) {
            EXPECT_EQ(key_scan_table[first_scan[r] + i], 0xE5 + rows[r][i] - 'A') << rows[r][i];
        }
    }
}

struct TranslateCase {
    uint16_t raw;
    int code;
};

// A nonzero low byte decides the result and the scan table is left out: 0x1E01 gives 0 although
// scan 0x1E alone means Alt+A. Tab and Enter also depend on the scan byte, since 0x0F09 is Tab but
// 0x0009 is dropped.
TEST(KeyTranslate, CharactersControlKeysAndExtendedKeys) {
    const TranslateCase cases[] = {
        {0x1E61, 'a'},        {0x3920, ' '},       {0x0D7E, '~'},       {0x007F, 0x7F},
        {0x0E08, KEY_BKSP},   {0x1C0D, KEY_ENTER}, {0x0F09, KEY_TAB},   {0x011B, KEY_ESC},
        {0x1E01, 0},          {0x1C0A, 0},         {0x0009, 0},         // other control keys
        {0x0080, 0},          {0x00E9, 0},         {0x00FF, 0},         // typed 80h..FFh
        {0x4700, KEY_HOME},   {0x8400, KEY_CTRL_PGUP},
        {0x8500, 0},          {0xFF00, 0},         // beyond the table
    };
    for (const TranslateCase& c : cases) {
        // Cleared for each case, so a value left by the previous word cannot satisfy the check.
        fkey_index = 0;
        escape_flag = 0;
        EXPECT_EQ(key_translate(c.raw, 0xFFFF), c.code) << std::hex << c.raw;
        EXPECT_EQ(escape_flag, c.raw == 0x011B ? 1 : 0) << std::hex << c.raw;
    }
}

// The mask affects only fkey_index, never the returned code: F5 yields 0xB4 under any mask, but
// the number 5 only when bit 5 is set. PgUp and PgDn count as numbers 11 and 12 and have mask bits
// of their own.
TEST(KeyTranslate, MaskDecidesTheFunctionKeyNumber) {
    struct Case {
        uint16_t raw;
        uint16_t mask;
        int code;
        int index;
    };
    const Case cases[] = {
        {0x3F00, fkey_bit(5), 0xB4, 5},      {0x3F00, 0, 0xB4, 0},
        {0x3F00, fkey_bit(4), 0xB4, 0},      {0x3B00, fkey_bit(1), KEY_F1, 1},
        {0x4400, fkey_bit(10), KEY_F10, 10}, {0x4900, FKEY_MASK_PGUP, KEY_PGUP, 11},
        {0x5100, FKEY_MASK_PGDN, KEY_PGDN, 12}, {0x5100, FKEY_MASK_PGUP, KEY_PGDN, 0},
        // Shifted function keys and Esc never set the number.
        {0x5400, 0xFFFF, KEY_SHIFT_F1, 0},   {0x011B, 0xFFFF, KEY_ESC, 0},
    };
    for (const Case& c : cases) {
        fkey_index = 0;
        EXPECT_EQ(key_translate(c.raw, c.mask), c.code) << std::hex << c.raw << " " << c.mask;
        EXPECT_EQ(fkey_index, c.index) << std::hex << c.raw << " " << c.mask;
    }
}

class KeyboardTest : public ScreenFixture {};

// A key without a code ends the wait with 0 instead of being skipped, so callers must expect 0
// from key_wait.
TEST_F(KeyboardTest, KeyWaitReturnsDroppedKeysAsZero) {
    use_keys("<0x00E9>x");
    EXPECT_EQ(key_wait(0, 0), 0);
    EXPECT_EQ(key_wait(0, 0), 'x');
}

TEST_F(KeyboardTest, EveryReadClearsTheStateOfTheLastOne) {
    use_keys("<F5><Esc>a<Esc>");
    EXPECT_EQ(key_wait(fkey_bit(5), 0), 0xB4);
    EXPECT_EQ(fkey_index, 5);
    EXPECT_EQ(key_wait(fkey_bit(5), 0), KEY_ESC);
    EXPECT_EQ(fkey_index, 0);
    EXPECT_EQ(escape_flag, 1);
    EXPECT_EQ(key_wait(0, 0), 'a');
    EXPECT_EQ(escape_flag, 0);
    EXPECT_EQ(key_wait(0xFFFF, 0), KEY_ESC);   // whatever the mask
    EXPECT_EQ(escape_flag, 1);
}

std::vector<uint16_t> g_filtered;
// Records the word before judging it, so swallowed keys are logged too. Returning 0 discards the
// key, 1 lets it through.
int swallow_x(uint16_t raw) {
    g_filtered.push_back(raw);
    return (raw & 0xFF) == 'x' ? 0 : 1;
}

// A single key_wait call eats both x keys and returns F2: unlike a dropped key, a swallowed one
// does not end the wait. The filter gets scan and character together, 0x2D78 for x.
TEST_F(KeyboardTest, FilterSeesRawWordsAndSwallowsKeys) {
    g_filtered.clear();
    set_key_filter(swallow_x);
    use_keys("xx<F2>");
    EXPECT_EQ(key_wait(0, 0), KEY_F2);
    EXPECT_EQ(g_filtered, (std::vector<uint16_t>{0x2D78, 0x2D78, 0x3C00}));
    EXPECT_EQ(get_key_filter(), &swallow_x);
}

std::vector<int> g_help_contexts;
std::vector<int> g_keys_in_help;
// Reads a key from inside the hook with the same nonzero context, which would recurse without end
// if F1 called the hook again during help.
void help_reading_keys(int context) {
    g_help_contexts.push_back(context);
    g_keys_in_help.push_back(key_wait(0, context));   // F1 in here comes back
}

TEST_F(KeyboardTest, HelpKeyGoesToTheHookOnlyWithAContext) {
    g_help_contexts.clear();
    g_keys_in_help.clear();
    // The first two F1 go to the two reads that must return them. The third opens help and the
    // fourth is read inside it; the fifth opens help again and Esc is read there.
    use_keys("<F1><F1><F1><F1>a<F1><Esc>b");
    // Without a hook F1 is an ordinary key, whatever the context.
    EXPECT_EQ(key_wait(0, 7), KEY_F1);
    set_help_hook(help_reading_keys);
    EXPECT_EQ(key_wait(fkey_bit(1), 0), KEY_F1);   // context 0: no help
    EXPECT_EQ(fkey_index, 1);
    // Context 7: F1 never reaches the caller; the F1 read inside the hook
    // comes back to the hook as a key.
    EXPECT_EQ(key_wait(fkey_bit(1), 7), 'a');
    EXPECT_EQ(g_help_contexts, (std::vector<int>{7}));
    EXPECT_EQ(g_keys_in_help, (std::vector<int>{KEY_F1}));
    // The Esc that left the help viewer is not the outer read's key.
    EXPECT_EQ(key_wait(0, 9), 'b');
    EXPECT_EQ(escape_flag, 0);
    EXPECT_EQ(g_help_contexts, (std::vector<int>{7, 9}));
    EXPECT_EQ(g_keys_in_help, (std::vector<int>{KEY_F1, KEY_ESC}));
}

int g_idle_calls = 0;
void count_idle() { ++g_idle_calls; }

// Despite its name key_peek removes the key it returns: after 'q' the next poll meets the scripted
// idle step and gives 0, not 'q' again. The flush then discards both z keys.
TEST_F(KeyboardTest, PeekAndRawPollDoNotWait) {
    g_idle_calls = 0;
    set_idle_hook(count_idle);
    use_keys("<idle 1>q<idle 1><Esc>zz");
    EXPECT_EQ(key_peek(0, 0), 0);
    EXPECT_EQ(g_idle_calls, 1);
    EXPECT_EQ(key_peek(0, 0), 'q');
    EXPECT_EQ(raw_key_poll(), 0);
    EXPECT_EQ(raw_key_poll(), RAW_KEY_ESC);   // untranslated
    key_flush();
    EXPECT_EQ(raw_key_poll(), 0);
    EXPECT_EQ(get_idle_hook(), &count_idle);
}

// Both hooks are installed so that they would act if called: swallow_x would discard the x, and F1
// is the help key. The empty logs show that neither ran.
TEST_F(KeyboardTest, RawPollPassesNeitherFilterNorHelp) {
    g_filtered.clear();
    g_help_contexts.clear();
    set_key_filter(swallow_x);
    set_help_hook(help_reading_keys);
    use_keys("x<F1>");
    EXPECT_EQ(raw_key_poll(), 0x2D78);
    EXPECT_EQ(raw_key_wait(), RAW_KEY_F1);
    EXPECT_TRUE(g_filtered.empty());
    EXPECT_TRUE(g_help_contexts.empty());
}

}  // namespace
