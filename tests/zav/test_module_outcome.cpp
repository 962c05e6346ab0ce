// What zav reads from a module's run: the facts of its message log, how it
// ended, and where a search stopped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/message_log.h"
#include "programs/zav/module_run.h"
#include "programs/zav/module_stops.h"
#include "search/search_result.h"
#include "tests/support/scratch_dir.h"

namespace {

// Builds an expected fact. `message` is how many messages the log holds before the fact, so the
// default 0 puts it ahead of the first message.
ModuleFact fact(int code, long number, const std::string& text = "", size_t message = 0) {
    ModuleFact f;
    f.code = code;
    f.number = number;
    f.text = text;
    f.message = message;
    return f;
}

// Writes a log through the message_log calls, appends two malformed lines by hand, and reads it
// all back with zav_module_log. Messages and facts share one file, so the test checks both that
// they are told apart and that each fact keeps its place among the messages.
TEST(ModuleLog, FactsTravelBesideTheMessagesAndNoMessageReadsAsOne) {
    ScratchDir dir("module_log");
    std::string log = (dir.path() / "messages").string();
    // The writer finds its log through this variable, so it is set before the first write. It is
    // unset again afterwards so that other tests in this process do not write to the same log.
    setenv("ZAV_MESSAGE_LOG", log.c_str(), 1);
    // Other tests in the process may have written messages already, so only the difference is
    // compared.
    int before = message_log_count();
    message_log_write("first");
    message_log_fact(FACT_SEARCH_STOP, SEARCH_CANT_OPEN_INPUT, "W:\\A B.C");
    // A message that begins with the byte that opens a fact line. It has to come back as text,
    // with the byte shown as "^_", and not as a third fact. The literal is split because "\x1f5"
    // would take the 5 into the hex escape.
    message_log_write("\x1f" "5 3 a message that looks like a fact");
    // A blank message counts in message_log_count, making 4 with the other three, but the reader
    // drops it, so only three messages come back.
    message_log_write("   ");
    message_log_fact(FACT_FATAL, 9, "line\nbreak");
    message_log_write("two\nlines");
    unsetenv("ZAV_MESSAGE_LOG");
    // Facts are no messages: the exit note counts only these.
    EXPECT_EQ(message_log_count() - before, 4);
    {
        // Written past the writer, since message_log_fact could not produce such lines: the first
        // has no number after its code, the second has no numeric code. They must turn up neither
        // as facts nor as messages.
        std::ofstream out(log, std::ios::app);
        out << "\x1f" "7 oops\n" << "\x1f" "x 1 y\n";   // no whole fact: passed over
    }

    std::vector<std::string> messages;
    std::vector<ModuleFact> facts;
    zav_module_log(log, &messages, &facts);
    EXPECT_EQ(messages, (std::vector<std::string>{"first", "^_5 3 a message that looks like a fact", "two lines"}));
    ASSERT_EQ(facts.size(), 2u);
    EXPECT_EQ(facts[0].code, FACT_SEARCH_STOP);
    EXPECT_EQ(facts[0].number, SEARCH_CANT_OPEN_INPUT);
    EXPECT_EQ(facts[0].text, "W:\\A B.C");
    EXPECT_EQ(facts[0].message, 1u);   // it comes before the second message (blank lines are none)
    EXPECT_EQ(facts[1].code, FACT_FATAL);
    EXPECT_EQ(facts[1].number, 9);
    EXPECT_EQ(facts[1].text, "line break");
    // "first" and the lookalike come before this fact. The blank line between them and the fact is
    // not counted, or this would be 3.
    EXPECT_EQ(facts[1].message, 2u);
}

// A status can be ambiguous: 9 may be a way out by key, a fatal error or a plain exit. Each row
// gives the status, the signal and the facts, and the expected kind shows which of them decides.
TEST(ModuleOutcome, HowAModuleEndedComesFromItsFactsNotItsStatusAlone) {
    struct Case {
        const char* what;
        int status, signal;
        std::vector<ModuleFact> facts;
        ModuleEndKind want;
    };
    // A signal that killed the module outranks its facts, even a matching FACT_LEFT. A FACT_LEFT
    // counts only if its number equals the status: 9 with a fact of 10 is an ordinary end. Status
    // 143 (128 + 15) is the module's own SIGTERM only when no fatal fact claims it.
    const Case cases[] = {
        {"Alt+X", 9, 0, {fact(FACT_LEFT, 9)}, MODULE_ENDED_LEFT},
        {"Alt+M", 10, 0, {fact(FACT_LEFT, 10)}, MODULE_ENDED_LEFT},
        {"Alt+C", 9, 0, {fact(FACT_DATA_RESET, 0), fact(FACT_LEFT, 9)}, MODULE_ENDED_LEFT},
        {"a write error's 9", 9, 0, {fact(FACT_DB_ERROR, 9, "ZAV03.DAT"), fact(FACT_FATAL, 9)}, MODULE_ENDED_FATAL},
        {"a 9 said nothing of", 9, 0, {}, MODULE_ENDED_BY_ITSELF},
        {"a left fact of another status", 9, 0, {fact(FACT_LEFT, 10)}, MODULE_ENDED_BY_ITSELF},
        {"its own SIGTERM", 128 + SIGTERM, 0, {}, MODULE_ENDED_OWN_SIGNAL},
        {"its own SIGINT", 128 + SIGINT, 0, {}, MODULE_ENDED_OWN_SIGNAL},
        {"a dictionary error's 143", 143, 0, {fact(FACT_FATAL, 143)}, MODULE_ENDED_FATAL},
        {"killed", 128 + SIGKILL, SIGKILL, {}, MODULE_ENDED_KILLED},
        {"killed after leaving", 9, SIGKILL, {fact(FACT_LEFT, 9)}, MODULE_ENDED_KILLED},
        {"done", 0, 0, {}, MODULE_ENDED_BY_ITSELF},
    };
    for (const Case& c : cases) {
        ModuleOutcome out;
        out.end.status = c.status;
        out.end.signal = c.signal;
        out.facts = c.facts;
        EXPECT_EQ(zav_module_ended(out), c.want) << c.what;
        // The signal number is expected only for the own-signal kind, for example 143 - 128 = 15.
        // The killed row must give 0 although its status is above 128 too.
        EXPECT_EQ(zav_module_own_signal(out), c.want == MODULE_ENDED_OWN_SIGNAL ? c.status - 128 : 0) << c.what;
    }
}

// A stop gets a specific kind only if it accounts for the messages shown. One with no message is
// no stop, and one followed by a further message or a database error becomes STOP_OTHER. The
// exception is a line that is too long, whose own text is the second message.
TEST(ModuleStops, TheStopIsTheOneSrcfindHandedOverWithItsMessage) {
    const std::vector<std::string> one = {"Can't open input file: [W:\\A.C]"};
    const std::vector<std::string> two = {"Can't process line with more than 254 characters.", "int x; ..."};
    struct Case {
        const char* what;
        std::vector<std::string> messages;
        std::vector<ModuleFact> facts;
        int kind;
        std::string path, file;
    };
    // Names the file being searched when the stop came. It fills `file` in the result, whereas
    // `path` comes from the text of the stop fact itself.
    const ModuleFact in_b = fact(FACT_SEARCH_FILE, 2, "W:\\B.C");
    const Case cases[] = {
        {"no message", {}, {fact(FACT_SEARCH_STOP, SEARCH_CANT_OPEN_INPUT, "W:\\A.C")}, STOP_NONE, "", ""},
        {"not opened", one, {in_b, fact(FACT_SEARCH_STOP, SEARCH_CANT_OPEN_INPUT, "W:\\A.C")}, STOP_NOT_OPENED,
         "W:\\A.C", "W:\\B.C"},
        {"not found", one, {fact(FACT_SEARCH_STOP, SEARCH_CANT_FIND_INPUT, "W:\\A.C")}, STOP_NOT_OPENED, "W:\\A.C", ""},
        {"path too long", one, {fact(FACT_SEARCH_STOP, SEARCH_PATH_TOO_LONG, "W:\\LONG")}, STOP_NOT_OPENED, "W:\\LONG",
         ""},
        {"line too long, its text second", two, {in_b, fact(FACT_SEARCH_STOP, SEARCH_LINE_TOO_LONG, "int x; ...")},
         STOP_LINE_TOO_LONG, "", "W:\\B.C"},
        {"bad include", one, {fact(FACT_SEARCH_STOP, SEARCH_INVALID_DELIMITER, "")}, STOP_BAD_INCLUDE, "", ""},
        {"read error", one, {fact(FACT_SEARCH_STOP, SEARCH_READ_ERROR, "W:\\A.C")}, STOP_READ_ERROR, "W:\\A.C", ""},
        {"another stop", one, {fact(FACT_SEARCH_STOP, SEARCH_TOO_MANY_INCLUDES, "")}, STOP_OTHER, "", ""},
        {"a message without a stop", one, {}, STOP_OTHER, "", ""},
        {"a database error after the stop", two,
         {fact(FACT_SEARCH_STOP, SEARCH_CANT_OPEN_INPUT, "W:\\A.C"), fact(FACT_DB_ERROR, 9, "ZAV03.DAT", 1)},
         STOP_OTHER, "", ""},
        {"a message after the stop", two, {fact(FACT_SEARCH_STOP, SEARCH_READ_ERROR, "W:\\A.C")}, STOP_OTHER,
         "W:\\A.C", ""},
        {"the stop with a later message", two, {fact(FACT_SEARCH_STOP, SEARCH_READ_ERROR, "W:\\A.C", 1)}, STOP_OTHER,
         "", ""},
    };
    for (const Case& c : cases) {
        ModuleStop stop = zav_module_stop(c.messages, c.facts);
        EXPECT_EQ(stop.kind, c.kind) << c.what;
        // For these two kinds only the kind is checked, so their path and file columns are not
        // compared. The skip also keeps messages[0] below from being read in the "no message" row,
        // whose list is empty.
        if (c.kind == STOP_OTHER || c.kind == STOP_NONE) continue;
        EXPECT_EQ(stop.path, c.path) << c.what;
        EXPECT_EQ(stop.file, c.file) << c.what;
        EXPECT_EQ(stop.message, c.messages[0]) << c.what;
    }
}

}  // namespace
