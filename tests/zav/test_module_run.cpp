// The environment zav hands a module: whose key script it gets, and the
// places and logs it is told of.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/zav/module_run.h"

namespace {

// The value of NAME in env; "<unset>" when it holds none.
std::string value(const std::vector<std::string>& env, const std::string& name) {
    // The "=" belongs to the prefix: without it a lookup of ZAV_KEYS would also match
    // ZAV_KEYS_FILE.
    std::string head = name + "=";
    // A marker instead of an empty string, so that a variable set to nothing can be told from one
    // that is absent.
    std::string found = "<unset>";
    int times = 0;
    for (const std::string& e : env)
        if (e.compare(0, head.size(), head) == 0) {
            found = e.substr(head.size());
            ++times;
        }
    // With duplicates, which entry a program sees depends on how it looks the name up, so a
    // variable that is replaced must not leave its old entry behind.
    EXPECT_LE(times, 1) << name << " is in the environment twice";
    return found;
}

// The script expected in a headless run when neither the run nor the user supplies one.
const char kUsual[] = "<idle 999999999><Enter><Enter><Enter><Enter>";

// The user's script, inline or as a file, replaces the run's, and the variable not in use must be
// absent. An empty variable counts as no script. On a terminal the run's keys are not passed on at
// all.
TEST(ModuleEnv, TheUsersKeyScriptWinsOverTheRunsWhereverItIsGiven) {
    struct Case {
        const char* what;
        std::vector<std::string> base;
        bool headless;
        std::string keys;
        // Tells how to take `keys`: as the path of a script file, expected in ZAV_KEYS_FILE, or as
        // the script itself, expected in ZAV_KEYS.
        bool in_file;
        std::string want_keys, want_file;
    };
    const Case cases[] = {
        {"no script at all", {}, true, "", false, kUsual, "<unset>"},
        {"the run's", {}, true, "<F2>", false, "<F2>", "<unset>"},
        {"the run's as a file", {}, true, "/tmp/k", true, "<unset>", "/tmp/k"},
        {"the user's ZAV_KEYS", {"ZAV_KEYS=<Esc>"}, true, "<F2>", false, "<Esc>", "<unset>"},
        {"the user's ZAV_KEYS_FILE", {"ZAV_KEYS_FILE=/u"}, true, "/tmp/k", true, "<unset>", "/u"},
        {"an empty ZAV_KEYS is none", {"ZAV_KEYS="}, true, "<F2>", false, "<F2>", "<unset>"},
        {"an empty ZAV_KEYS_FILE is none", {"ZAV_KEYS_FILE="}, true, "/tmp/k", true, "<unset>", "/tmp/k"},
        {"on the terminal no script", {}, false, "<F2>", false, "<unset>", "<unset>"},
    };
    for (const Case& c : cases) {
        ModuleConsole console;
        console.headless = c.headless;
        console.keys = c.keys;
        console.keys_in_file = c.in_file;
        std::vector<std::string> env = zav_module_env(c.base, "W:\\", "", "", console);
        EXPECT_EQ(value(env, "ZAV_KEYS"), c.want_keys) << c.what;
        EXPECT_EQ(value(env, "ZAV_KEYS_FILE"), c.want_file) << c.what;
        EXPECT_EQ(value(env, "ZAV_CONSOLE"), c.headless ? "headless" : "terminal") << c.what;
    }
    // Unlike zav_module_env, which is given its base, zav_user_keys reads this process's own
    // environment. Both variables are unset at the end so that later tests do not inherit them.
    setenv("ZAV_KEYS", "", 1);
    unsetenv("ZAV_KEYS_FILE");
    EXPECT_FALSE(zav_user_keys());
    setenv("ZAV_KEYS_FILE", "/k", 1);
    EXPECT_TRUE(zav_user_keys());
    unsetenv("ZAV_KEYS");
    unsetenv("ZAV_KEYS_FILE");
}

TEST(ModuleEnv, PlacesAndLogsOfTheRun) {
    ModuleConsole console;
    console.headless = true;
    console.message_log = "/tmp/m";
    console.screen_log = "/tmp/s";
    std::vector<std::string> base = {"ZAV_EXIT_NOTE=/old", "ZAV_SCREEN_ATTRS=1", "DBPATH=X"};
    std::vector<std::string> env = zav_module_env(base, "W:\\DATA", "C:\\DB;D:\\", "W:\\ZAVSH", console);
    // The run's data directory goes first and the given path follows after a semicolon. The
    // DBPATH=X of the base is replaced, not appended.
    EXPECT_EQ(value(env, "DBPATH"), "W:\\DATA;C:\\DB;D:\\");
    EXPECT_EQ(value(env, "COMSPEC"), "W:\\ZAVSH");
    EXPECT_EQ(value(env, "ZAV_MESSAGE_LOG"), "/tmp/m");
    EXPECT_EQ(value(env, "ZAV_SCREEN_LOG"), "/tmp/s");
    // Attributes in the log would change the rows zav reads back.
    EXPECT_EQ(value(env, "ZAV_SCREEN_ATTRS"), "<unset>");
    // No note asked for: the caller's note is not handed down.
    EXPECT_EQ(value(env, "ZAV_EXIT_NOTE"), "<unset>");

    console.exit_note = "/tmp/e";
    // The same console is used again with the two conditions reversed: now a note is asked for and
    // no screen log is, so the note is passed on and ZAV_SCREEN_ATTRS survives.
    console.screen_log.clear();
    // This base has a COMSPEC of its own, which wins over the interpreter passed in. The empty
    // database path must leave no trailing semicolon in DBPATH.
    env = zav_module_env({"COMSPEC=C:\\MY.COM", "ZAV_SCREEN_ATTRS=1"}, "W:\\DATA", "", "W:\\ZAVSH", console);
    EXPECT_EQ(value(env, "DBPATH"), "W:\\DATA");
    EXPECT_EQ(value(env, "COMSPEC"), "C:\\MY.COM");
    EXPECT_EQ(value(env, "ZAV_EXIT_NOTE"), "/tmp/e");
    // The user's own screen log keeps the user's settings.
    EXPECT_EQ(value(env, "ZAV_SCREEN_ATTRS"), "1");
}

}  // namespace
