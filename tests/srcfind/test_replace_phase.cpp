// srcfind's replace phase end to end, with the real command interpreter:
// the columns replaced with their shifts, files before, between and after
// the hits copied unchanged, backups, excluded records, Esc, a source that
// changed since the search, and an I/O fault at each write of the phase.
#include <sys/stat.h>
#include <unistd.h>
#include "srcfind_fixture.h"

namespace {

enum { EXCLUDED = REPLACE_HIT_EXCLUDED, NAME = REPLACE_HIT_FILE_NAME, LINE = REPLACE_HIT_LINE_NUMBER };

const char kA[] =
    "/* before */\r\n"
    "int foo;\n"
    "\tfoo = foo + 1;\n"
    "between\n"
    "foo(1);\n"
    "after";
const char kANew[] =
    "/* before */\r\n"
    "int foobar;\n"
    "\tfoobar = foobar + 1;\n"
    "between\n"
    "foobar(1);\n"
    "after";
const char kB[] = "void foo(void) {}\n";
const char kC[] = "no hit here\n";

class ReplacePhase : public SrcfindRun {
protected:
    void SetUp() override {
        SrcfindRun::SetUp();
        ASSERT_TRUE(use_suite_screens());
        setvar("COMSPEC", "D:\\SUITE\\ZAVSH");
        std::string keys;
        for (int i = 0; i < 20; ++i) keys += "<idle 100000><Enter>";
        setvar("ZAV_KEYS", keys);
        write("A.C", kA);
        write("B.C", kB);
        write("C.C", kC);
    }
    void search(const std::vector<std::string>& files, const char* identifier = "foo") {
        std::vector<std::string> args = {"*ZAV*", "*SAR*", identifier};
        args.insert(args.end(), files.begin(), files.end());
        RunResult r = run(args);
        ASSERT_LE(r.status, 2) << r.err;
    }
    void set_texts(const std::string& old_text, const std::string& new_text) {
        std::vector<uint8_t> o(80, 0), n(80, 0);
        std::copy(old_text.begin(), old_text.end(), o.begin());
        std::copy(new_text.begin(), new_text.end(), n.begin());
        patch_config(CFG_REPLACE_IDENTIFIER, o);
        patch_config(CFG_REPLACEMENT, n);
    }
    RunResult replace() { return run({"*ZAV*", "*REPL*"}); }
    // Sets the exclusion flag of the hits of `name` (every line, or just `line`).
    void exclude(const std::string& name, uint32_t line = 0) {
        ASSERT_EQ(db_open("C:\\ZAV", 1, 0, 0), 0);
        uint8_t* buf = set_open(SET_REPLACE_HITS);
        for (int ok = rec_first(SET_REPLACE_HITS); ok; ok = rec_next(SET_REPLACE_HITS)) {
            if (std::string(reinterpret_cast<char*>(buf + NAME)) != name || le32(buf + LINE) == 0) continue;
            if (line && le32(buf + LINE) != line) continue;
            put_le16(buf + EXCLUDED, 1);
            ASSERT_EQ(rec_update(SET_REPLACE_HITS), 1);
        }
        set_close(SET_REPLACE_HITS);
        db_close();
    }
    // Files left behind that only a run makes: ZAV.RPL, memory files (eight
    // hexadecimal digits), COPY's unfinished new files.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(root_)) {
            std::string n = e.path().filename().string();
            bool memory = n.size() == 8 && n.find_first_not_of("0123456789ABCDEF") == std::string::npos;
            if (n == "ZAV.RPL" || memory || n.rfind(".zav-new-", 0) == 0) out.push_back(n);
        }
        return out;
    }
};

TEST_F(ReplacePhase, RewritesTheRecordedColumnsAndKeepsEverythingElse) {
    search({"A.C", "B.C", "C.C"});
    set_texts("foo", "foobar");
    RunResult r = replace();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(root_ / "A.C"), kANew);
    EXPECT_EQ(slurp(root_ / "A.BAK"), kA);
    EXPECT_EQ(slurp(root_ / "B.C"), "void foobar(void) {}\n");
    EXPECT_EQ(slurp(root_ / "B.BAK"), kB);
    EXPECT_EQ(slurp(root_ / "C.C"), kC);
    EXPECT_FALSE(fs::exists(root_ / "C.BAK"));
    EXPECT_TRUE(leftovers().empty());
    EXPECT_NE(r.screens.find("The job is complete."), std::string::npos);
    EXPECT_NE(r.screens.find("extension .BAK"), std::string::npos);
}

TEST_F(ReplacePhase, AnEmptyReplacementAndExcludedRecords) {
    search({"A.C", "B.C"});
    exclude("A.C", 3);
    exclude("B.C");
    set_texts("foo", "");
    RunResult r = replace();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(root_ / "A.C"), "/* before */\r\nint ;\n\tfoo = foo + 1;\nbetween\n(1);\nafter");
    EXPECT_EQ(slurp(root_ / "B.C"), kB);
    EXPECT_FALSE(fs::exists(root_ / "B.BAK"));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(ReplacePhase, WithoutApplicableRecordsNothingIsTouched) {
    search({"A.C", "B.C"}, "nowhere");
    set_texts("nowhere", "x");
    EXPECT_EQ(replace().status, 0);
    search({"B.C"});
    exclude("B.C");
    set_texts("foo", "x");
    EXPECT_EQ(replace().status, 0);
    EXPECT_EQ(slurp(root_ / "A.C"), kA);
    EXPECT_EQ(slurp(root_ / "B.C"), kB);
    EXPECT_FALSE(fs::exists(root_ / "A.BAK"));
    EXPECT_FALSE(fs::exists(root_ / "B.BAK"));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(ReplacePhase, EscDuringTheSecondFileKeepsTheFirstReplacedAndTheSecondAsItWas) {
    search({"A.C", "B.C"});
    set_texts("foo", "foobar");
    setvar("ZAV_KEYS", "<idle 3><Esc>");   // A.C has three hit lines: B.C's first poll finds Esc
    RunResult r = replace();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(slurp(root_ / "A.C"), kANew);
    EXPECT_EQ(slurp(root_ / "B.C"), kB);
    EXPECT_FALSE(fs::exists(root_ / "B.BAK"));
    EXPECT_TRUE(fs::exists(root_ / "ZAV.RPL"));    // with its partial copy
}

// A signal that reaches srcfind while a COPY runs goes on to the command
// interpreter, and the job ends as interrupted: no copy is reported as
// failed, and the source whose copy was cut short stays as it was.
TEST_F(ReplacePhase, ASignalDuringACopyEndsTheJobWithoutACopyFailure) {
    search({"A.C", "B.C"});
    set_texts("foo", "foobar");
    write("TERMSH", "#!/bin/sh\nkill -TERM $PPID\nexec sleep 30\n");
    fs::permissions(root_ / "TERMSH", fs::perms::owner_all);
    setvar("COMSPEC", "C:\\TERMSH");
    RunResult r = replace();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.screens.find("Can't make the backup copy"), std::string::npos) << r.screens;
    EXPECT_EQ(slurp(root_ / "A.C"), kA);
    EXPECT_EQ(slurp(root_ / "B.C"), kB);
    EXPECT_FALSE(fs::exists(root_ / "A.BAK"));
}

TEST_F(ReplacePhase, ASourceThatChangedSinceTheSearchIsLeftAsItIs) {
    search({"A.C", "B.C"});
    set_texts("foo", "foobar");
    write("A.C", "/* before */\r\nint foo;\n");   // now shorter than its hit on line 5
    RunResult r = replace();
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screens.find("Source module shorter than the search found: left unchanged."), std::string::npos);
    EXPECT_EQ(slurp(root_ / "A.C"), "/* before */\r\nint foo;\n");
    EXPECT_FALSE(fs::exists(root_ / "A.BAK"));
    EXPECT_EQ(slurp(root_ / "B.C"), kB);   // the job stopped there

    // A line too long for the line buffer after the hits: ended with the
    // line reader's message, the source unchanged.
    write("A.C", std::string(kA) + "\n" + std::string(300, 'x') + "\n");
    r = replace();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.screens.find("Can't process line with more than 255 characters."), std::string::npos);
    EXPECT_NE(r.screens.find(std::string(67, 'x')), std::string::npos) << "the long line is the detail" << r.screens;
    EXPECT_EQ(slurp(root_ / "A.C"), std::string(kA) + "\n" + std::string(300, 'x') + "\n");
}

// The backups of the phase: an earlier original (a second replace) is
// kept and the new one goes beside it; a private source gets a private
// backup, with its owner and group where we may give them; a link or a
// directory at the backup's name is never written through: that source is
// left unchanged, and the job goes on.
TEST_F(ReplacePhase, BackupsKeepEarlierOriginalsAndTheModeAndNeverGoThroughALink) {
    search({"A.C", "B.C"});
    set_texts("foo", "foobar");
    write("A.BAK", "an older backup");
    fs::permissions(root_ / "A.BAK", fs::perms::owner_read);
    fs::permissions(root_ / "B.C", fs::perms::owner_read | fs::perms::owner_write);
    bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown((root_ / "B.C").c_str(), 1234, 5678), 0);
    }
    RunResult r = replace();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(root_ / "A.C"), kANew);
    EXPECT_EQ(slurp(root_ / "A.BAK"), "an older backup");
    EXPECT_EQ(slurp(root_ / "A.1.BAK"), kA);
    EXPECT_EQ(slurp(root_ / "B.C"), "void foobar(void) {}\n");
    struct stat st = {};
    ASSERT_EQ(stat((root_ / "B.BAK").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    if (root) {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 5678u);
    }
    ASSERT_EQ(stat((root_ / "B.C").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(leftovers().empty());

    // The same again with the source as the backup holds it: nothing new.
    write("A.C", kA);
    search({"A.C"});
    ASSERT_EQ(replace().status, 0);
    EXPECT_EQ(slurp(root_ / "A.1.BAK"), kA);
    EXPECT_FALSE(fs::exists(root_ / "A.2.BAK"));

    write("A.C", kA);
    write("B.C", kB);
    write("victim", "not yours\n");
    fs::remove(root_ / "A.BAK");
    fs::remove(root_ / "A.1.BAK");
    fs::remove(root_ / "B.BAK");
    fs::create_symlink("victim", root_ / "A.BAK");
    fs::create_directory(root_ / "B.BAK");
    search({"A.C", "B.C"});
    r = replace();
    EXPECT_EQ(r.status, 0);
    // Each named in its own box.
    for (const char* backup : {"A.BAK", "B.BAK"}) {
        size_t box = r.screens.find("The backup is a link or no file: source module left unchanged.");
        ASSERT_NE(box, std::string::npos) << r.screens;
        EXPECT_NE(r.screens.find(backup, box), std::string::npos) << backup << r.screens;
        r.screens.erase(0, box + 1);
    }
    EXPECT_EQ(slurp(root_ / "victim"), "not yours\n");
    EXPECT_EQ(slurp(root_ / "A.C"), kA);
    EXPECT_EQ(slurp(root_ / "B.C"), kB);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(ReplacePhase, ALineThatGrowsPastTheLineBufferIsWrittenWhole) {
    std::string line = "foo" + std::string(200, ' ') + "foo" + std::string(40, '-');
    write("L.C", line + "\n");
    search({"L.C"});
    std::string longer(80, 'R');
    set_texts("foo", longer);
    EXPECT_EQ(replace().status, 0);
    EXPECT_EQ(slurp(root_ / "L.C"), longer + std::string(200, ' ') + longer + std::string(40, '-') + "\n");
}

TEST_F(ReplacePhase, AnIoFaultAtAnyWriteLeavesEachSourceOldOrNewNeverMixed) {
    search({"A.C", "B.C"});
    set_texts("foo", "foobar");
    fs::path keep = root_ / "keep";
    fs::create_directory(keep);
    for (const auto& e : fs::directory_iterator(root_))
        if (e.is_regular_file()) fs::copy_file(e.path(), keep / e.path().filename());
    fs::path fault = root_ / "fault.txt";
    setvar("ZAV_FAULT_FILE", fault.string());
    int fired = 0;
    for (int n = 0; n < 500; ++n) {
        SCOPED_TRACE(n);
        for (const auto& e : fs::directory_iterator(root_))
            if (e.is_regular_file() && e.path().filename() != "fault.txt") fs::remove(e.path());
        for (const auto& e : fs::directory_iterator(keep)) fs::copy_file(e.path(), root_ / e.path().filename());
        std::ofstream(fault) << "w " << n << " 29\n";
        RunResult r = replace();
        std::string a = slurp(root_ / "A.C"), b = slurp(root_ / "B.C");
        EXPECT_TRUE(a == kA || a == kANew) << a;
        EXPECT_TRUE(b == kB || b == "void foobar(void) {}\n") << b;
        for (const std::string& left : leftovers()) EXPECT_TRUE(left == "ZAV.RPL") << left;
        if (slurp(fault).rfind("w -1", 0) != 0) {
            // The fault came after the last write: the run went through.
            EXPECT_EQ(a, kANew);
            EXPECT_EQ(b, "void foobar(void) {}\n");
            break;
        }
        ++fired;
    }
    EXPECT_GT(fired, 10);
}

}  // namespace
