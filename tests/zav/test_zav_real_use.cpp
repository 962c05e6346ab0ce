// zav in real use: the results kept, init over a broken database, one
// command at a time, deep and long paths, signals, messages and statuses.
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <termios.h>

#include <csignal>
#include <fstream>
#include <set>
#include <thread>

#include <algorithm>

#include "tests/support/program_call.h"
#include "tests/zav/zav_fixture.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The result tags of the records that `zav show 3` printed.
std::set<int> tags_shown(const std::string& show) {
    std::set<int> tags;
    for (size_t at = show.find("tag="); at != std::string::npos; at = show.find("tag=", at + 4))
        tags.insert(std::atoi(show.c_str() + at + 4));
    return tags;
}

// A source that takes srcfind a while: a million lines, one hit.
std::string big_source() {
    std::string big = "int alpha;\n";
    for (int i = 0; i < 1000000; ++i) big += "x = \"alpha\"; /* alpha */\n";
    return big;
}

TEST_F(ZavRun, KeptResultsStayBoundedAndTheNewestAreShown) {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "int alpha" + std::to_string(i % 3) + " = alpha;\n";
    write("a.c", text);
    const std::vector<std::string> keep = {"ZAV_KEEP=3"};
    uintmax_t dat = 0, idx = 0;
    for (int run = 1; run <= 30; ++run) {
        ZavResult r = zav({"find", "alpha", "a.c"}, keep);
        ASSERT_EQ(r.status, 0) << run << r.err;
        ASSERT_TRUE(contains(r.out, "   60 occurrences of [alpha] in 1 files")) << r.out;
        if (run == 4) {   // three kept and the new one
            dat = fs::file_size(data_ / "ZAV03.DAT");
            idx = fs::file_size(data_ / "ZAV03.IDX");
        }
    }
    // The older searches go in place: their slots serve the newer ones.
    // The index keeps the pages the deletes emptied until it outgrows half
    // the data file; then the set is rewritten.
    EXPECT_EQ(fs::file_size(data_ / "ZAV03.DAT"), dat);
    EXPECT_GT(idx, 0u);
    EXPECT_LE(fs::file_size(data_ / "ZAV03.IDX"), std::max<uintmax_t>(dat / 2, 64 * 1024) + 16 * 1024);
    EXPECT_EQ(tags_shown(zav({"show", "3"}).out), (std::set<int>{27, 28, 29, 30}));

    ZavResult bad = zav({"find", "alpha", "a.c"}, {"ZAV_KEEP=0"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(contains(bad.err, "ZAV_KEEP must be a number of searches from 1 to 1000")) << bad.err;
}

TEST_F(ZavRun, InitMakesAWorkingDatabaseWhateverTheDirectoryHolds) {
    write("a.c", "int alpha;\n");
    const std::string hit = "a.c:1:int alpha;\n";
    // A database that the repair brings back needs no init: the command
    // repairs it first, saying so, and goes on; so does one whose dictionary
    // cannot be read, which gets the suite's copy back first.
    struct Damage {
        const char* what;
        void (*apply)(const fs::path& data);
        bool repaired;
        bool marked_for_repair;   // found by the command, repaired by the next
    } damages[] = {
        {"marked corrupt",
         [](const fs::path& d) {
             std::fstream f(d / "ZAV.DB", std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(10);
             f.put('\x01');
         },
         true, false},
        {"dictionary cut to 100 bytes", [](const fs::path& d) { fs::resize_file(d / "ZAV.DB", 100); }, true,
         false},
        {"dictionary of garbage", [](const fs::path& d) { std::ofstream(d / "ZAV.DB") << std::string(3000, 'x'); },
         true, false},
        {"data file of set 3 cut short", [](const fs::path& d) { fs::resize_file(d / "ZAV03.DAT", 7); }, false,
         true},
    };
    for (const Damage& d : damages) {
        ASSERT_EQ(zav({"find", "alpha", "a.c"}).status, 0) << d.what;
        d.apply(data_);
        ZavResult broken = zav({"find", "alpha", "a.c"});
        EXPECT_EQ(broken.status, d.repaired ? 0 : 2) << d.what << broken.err;
        EXPECT_TRUE(contains(broken.err, d.repaired ? "repairing it" : "zav: ")) << d.what << broken.err;
        EXPECT_EQ(contains(broken.err, "zav repair"), d.marked_for_repair) << d.what << broken.err;
        EXPECT_FALSE(contains(broken.out, "ERROR")) << d.what << broken.out;
        ZavResult init = zav({"init"});
        EXPECT_EQ(init.status, 0) << d.what << init.err;
        ZavResult again = zav({"find", "alpha", "a.c"});
        EXPECT_EQ(again.status, 0) << d.what << again.err;
        EXPECT_EQ(again.out.substr(0, hit.size()), hit) << d.what;
    }
}

TEST_F(ZavRun, AReadOnlyDataDirectoryIsNamedAndInitDestroysNothing) {
    write("a.c", "int alpha;\n");
    ASSERT_EQ(zav({"find", "alpha", "a.c"}).status, 0);
    auto writable = [this](bool on) {
        for (const auto& e : fs::directory_iterator(data_))
            fs::permissions(e.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            on ? fs::perm_options::add : fs::perm_options::remove);
    };
    const std::string fix = "cannot be written (ZAV.DB, ZAV.LCK and ";
    const std::string advice = "make it and its files writable (chmod -R u+w " + data_.string() + ")";
    writable(false);
    const std::string dictionary = slurp(data_ / "ZAV.DB");
    const std::string hits = slurp(data_ / "ZAV03.DAT");
    // Every command says what is read-only and what fixes it; none sends
    // the user to zav init, which would delete the results.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"find", "alpha", "a.c"}, {"show", "3"}, {"init"}}) {
        ZavResult r = zav(args);
        EXPECT_EQ(r.status, 2) << args[0] << r.err;
        EXPECT_TRUE(contains(r.err, fix)) << args[0] << r.err;
        EXPECT_TRUE(contains(r.err, advice)) << args[0] << r.err;
        EXPECT_FALSE(contains(r.err, "zav init makes")) << args[0] << r.err;
    }
    EXPECT_TRUE(contains(zav({"init"}).err, "; nothing was changed"));
    EXPECT_EQ(slurp(data_ / "ZAV.DB"), dictionary) << "init rewrote the dictionary";
    EXPECT_EQ(slurp(data_ / "ZAV03.DAT"), hits);
    // One set's file alone: named when the set is opened.
    writable(true);
    fs::permissions(data_ / "ZAV03.DAT", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    ZavResult one = zav({"find", "alpha", "a.c"});
    EXPECT_EQ(one.status, 2) << one.err;
    EXPECT_TRUE(contains(one.err, "cannot be written (ZAV03.DAT is read-only): " + advice)) << one.err;
    writable(true);
    ZavResult after = zav({"show", "3"});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_TRUE(contains(after.out, "text=\"int alpha;\"")) << "the results are kept";
}

TEST_F(ZavRun, AFullIndexIsReportedOnceAndTheWayOutWorks) {
    write("a.c", "int alpha;\n");
    // No search kept yet, so that nothing is rewritten before the search.
    ASSERT_EQ(zav({"init"}).status, 0);
    // The index's next page at the limit (the file as long as its pages):
    // the next page it needs is refused.
    auto set_next_page = [&](unsigned page) {
        std::fstream f(data_ / "ZAV03.IDX", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(14);
        f.put(static_cast<char>(page & 0xFF));
        f.put(static_cast<char>(page >> 8));
    };
    set_next_page(32767);
    fs::resize_file(data_ / "ZAV03.IDX", 32767 * 1024);
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "int alpha;\n";
    write("b.c", text);
    ZavResult full = zav({"find", "alpha", "b.c"});
    EXPECT_EQ(full.status, 2);
    const std::string said = "zav: srcfind: Index file full: ZAV03.IDX\n";
    ASSERT_TRUE(contains(full.err, said)) << full.err;
    EXPECT_EQ(full.err.find(said), full.err.rfind(said)) << full.err;
    EXPECT_TRUE(contains(full.err, "zav: the records written before it are kept; this run alone fills it: search "
                                   "fewer files at once\n"))
        << full.err;
    // Not marked corrupt; the earlier search is still there.
    ZavResult show = zav({"show", "3"});
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_TRUE(contains(show.out, "tag=1 ")) << show.out;
    ZavResult fewer = zav({"find", "alpha", "a.c"}, {"ZAV_KEEP=1"});
    EXPECT_EQ(fewer.status, 0) << fewer.err;
    EXPECT_EQ(fewer.out.substr(0, 17), "a.c:1:int alpha;\n") << fewer.out;

    // An index file close to the limit with pages that no record uses (as
    // the deletes of older searches leave them) is rewritten before the
    // search: the room comes back, and every search is kept.
    for (unsigned pages : {30000u, 24000u}) {
        set_next_page(pages);
        fs::resize_file(data_ / "ZAV03.IDX", pages * 1024);
        ZavResult crowded = zav({"find", "alpha", "a.c"});
        EXPECT_EQ(crowded.status, 0) << crowded.err;
        EXPECT_FALSE(contains(crowded.err, "close to its limit")) << crowded.err;
        EXPECT_LT(fs::file_size(data_ / "ZAV03.IDX"), 100u * 1024);
    }
    ZavResult left = zav({"show", "3"});
    EXPECT_EQ(tags_shown(left.out), (std::set<int>{1, 2, 3, 4})) << left.out;
}

TEST_F(ZavRun, OneCommandAtATimeEachPrintsItsOwnHits) {
    write("a.c", "int alpha;\nint beta;\n");
    ASSERT_EQ(zav({"init"}).status, 0);
    // Another command holds the lock: the next one says once that it waits.
    int fd = open((data_ / "zav.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    pid_t first = start({"find", "alpha", "a.c"}, {}, "", "1");
    pid_t second = start({"find", "beta", "a.c"}, {}, "", "2");
    for (int i = 0; i < 200 && !contains(slurp(root_ / "err1.txt"), "waiting"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    close(fd);
    ZavResult a = finish(first, "1"), b = finish(second, "2");
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out.substr(0, 17), "a.c:1:int alpha;\n") << a.out;
    EXPECT_FALSE(contains(a.out, "beta")) << a.out;
    EXPECT_EQ(b.out.substr(0, 16), "a.c:2:int beta;\n") << b.out;
    EXPECT_FALSE(contains(b.out, "alpha")) << b.out;
    size_t says = 0;
    for (size_t at = a.err.find("waiting"); at != std::string::npos; at = a.err.find("waiting", at + 1)) ++says;
    EXPECT_EQ(says, 1u) << a.err;
}

TEST_F(ZavRun, TheDepthOfTheProjectOnTheHostDoesNotCount) {
    // 150 characters of host directories above the project, and a file
    // argument outside the working directory (reached through the host
    // root, so its whole host path counts there).
    fs::path top = root_;
    int levels = 0;
    for (; top.string().size() < 150; ++levels) top /= "a-rather-long-directory-name";
    fs::path deep = top / "include" / "dt-bindings" / "firmware" / "imx";
    write((deep / "rsrc.h").string().substr(root_.string().size() + 1), "#define IMX_SC_R_A35 507\n");
    write("other.c", "int x = IMX_SC_R_A35;\n");
    std::string up;
    for (int i = 0; i < levels + 4; ++i) up += "../";
    ZavResult r = zav({"find", "IMX_SC_R_A35", "*.h", up + "other.c"}, {}, deep.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 34), "rsrc.h:1:#define IMX_SC_R_A35 507\n") << r.out;
    EXPECT_TRUE(contains(r.out, (root_ / "other.c").string() + ":1:int x = IMX_SC_R_A35;\n")) << r.out;
    // The data directory lies as deep.
    data_ = top / "data";
    ZavResult d = zav({"find", "IMX_SC_R_A35", "rsrc.h"}, {}, deep.string());
    EXPECT_EQ(d.status, 0) << d.err;
}

TEST_F(ZavRun, LongNamesAreFoundByWildcardsAndIncludes) {
    write("fs/block_validity.c", "int ext4_map_blocks;\n");
    write("fs/extents_status.c", "#include <linux/buffer_head.h>\nint ext4_map_blocks;\n");
    write("fs/inode.c", "int ext4_map_blocks;\n");
    write("include/linux/buffer_head.h", "struct buffer_head;\n");
    ZavResult r = zav({"find", "ext4_map_blocks", "fs/*.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("3 files")),
              "fs/block_validity.c:1:int ext4_map_blocks;\n"
              "fs/extents_status.c:2:int ext4_map_blocks;\n"
              "fs/inode.c:1:int ext4_map_blocks;\n")
        << r.out;
    ZavResult inc = zav({"find", "-i", "buffer_head", "fs/extents_status.c"}, {"INCLUDE=include"});
    ASSERT_EQ(inc.status, 0) << inc.err;
    EXPECT_TRUE(contains(inc.out, "include/linux/buffer_head.h:1:struct buffer_head;\n")) << inc.out;

    // A path that no record field holds is named in full, never cut.
    std::string name = "fs/" + std::string(70, 'n') + ".c";
    write(name, "int ext4_map_blocks;\n");
    ZavResult too_long = zav({"find", "ext4_map_blocks", name});
    EXPECT_EQ(too_long.status, 2);
    EXPECT_TRUE(contains(too_long.err, "zav: " + name + ": not searched: its DOS path fs\\" + std::string(70, 'n') +
                                           ".c is longer than the 64 characters a source path may hold, and its name "
                                           "alone is too long for one\n"))
        << too_long.err;
}

TEST_F(ZavRun, ThePathLimitIsTheOneTheHelpAndTheReadmeGive) {
    // Any path is searched, through a drive letter of its own where it
    // needs one; only a name that does not fit the 64 characters with a
    // drive ("X:\\" and 61) is refused. The help and the README say so.
    for (int length : {61, 62}) {
        std::string name = "d/" + std::string(40, 'e') + "/" + std::string(static_cast<size_t>(length - 2), 'p') + ".c";
        write(name, "int alpha;\n");
        ZavResult r = zav({"find", "alpha", name});
        EXPECT_EQ(r.status, length == 61 ? 0 : 2) << length << r.err;
        if (length == 62) {
            EXPECT_TRUE(contains(r.err, "its name alone is too long for one")) << r.err;
        }
    }
    EXPECT_TRUE(contains(zav({"--help"}).out, "DOS path stays within 64 characters"));
    std::string readme = slurp(fs::path(ZAV_SOURCE_DIR) / "README.md");
    std::replace(readme.begin(), readme.end(), '\n', ' ');
    EXPECT_TRUE(contains(readme, "longer than the 64 characters a source path may hold")) << "README";
    EXPECT_TRUE(contains(readme, "when its name alone is longer than 61 characters")) << "README";
}

TEST_F(ZavRun, ASignalDuringASearchActsAsEscAndLeavesTheDatabaseSound) {
    write("big.c", big_source());
    write("small.c", "int alpha;\n");
    for (int sig : {SIGINT, SIGTERM}) {
        pid_t pid = start({"find", "alpha", "big.c"});
        ASSERT_TRUE(child_reads(pid, "/big.c"));
        kill(pid, sig);
        ZavResult r = finish(pid);
        EXPECT_EQ(r.status, 130) << sig << r.err;
        EXPECT_TRUE(contains(r.out, "** SCAN WAS INTERRUPTED **\n")) << sig << r.out;
        EXPECT_TRUE(contains(r.out, "\n1 files  -  ")) << sig << r.out;
        ZavResult next = zav({"find", "alpha", "small.c"});
        EXPECT_EQ(next.status, 0) << sig << next.err;
        EXPECT_EQ(next.out.substr(0, 21), "small.c:1:int alpha;\n") << next.out;
        EXPECT_EQ(zav({"show", "3"}).status, 0);
    }
}

TEST_F(ZavRun, ASignalWhileTheHitsArePrintedStopsThePrinting) {
    std::string many;
    for (int i = 0; i < 20000; ++i) many += "int alpha" + std::to_string(i) + " = alpha;\n";
    write("many.c", many);
    // Standard output is a pipe that nobody reads: once srcfind has ended,
    // zav blocks when it is full (while srcfind runs, zav prints only what
    // the pipe takes at once).
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    fs::path err = root_ / "err.txt";
    pid_t pid = program_start({.argv = {std::string(ZAV_SUITE_DIR) + "/zav", "find", "alpha", "many.c"},
                               .clean_env = true,
                               .env = environment({}),
                               .cwd = root_,
                               .out_fd = out[1],
                               .err_file = err});
    close(out[1]);
    ASSERT_GT(pid, 0);
    int queued = 0;
    auto blocked = [&] {
        ioctl(out[0], FIONREAD, &queued);
        return queued >= 60000 && child_of(pid) <= 0;
    };
    for (int i = 0; i < 10000 && !blocked(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(queued, 60000);
    kill(pid, SIGINT);
    std::string printed;
    char buf[65536];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) printed.append(buf, static_cast<size_t>(n));
    close(out[0]);
    EXPECT_EQ(program_wait(pid), 130);
    EXPECT_LT(printed.size(), many.size()) << printed.size();
    EXPECT_TRUE(contains(slurp(err), "zav: interrupted while the hits were printed")) << slurp(err);
    EXPECT_EQ(zav({"show", "3"}).status, 0);
}

TEST_F(ZavRun, ASignalBeforeTheSearchStartsIsToldAndNothingIsSearched) {
    std::string many;
    for (int i = 0; i < 20000; ++i) many += "int alpha" + std::to_string(i) + " = alpha;\n";
    write("many.c", many);
    ASSERT_EQ(zav({"find", "alpha", "many.c"}).status, 0);
    ASSERT_EQ(zav({"find", "alpha", "many.c"}).status, 0);
    // With one search kept, zav first drops the older one from set 3.
    pid_t pid = start({"find", "alpha", "many.c"}, {"ZAV_KEEP=1"});
    bool dropping = false;
    for (int i = 0; i < 5000 && !dropping; ++i) {
        dropping = has_open(pid, "ZAV03.DAT") && child_of(pid) <= 0;
        if (!dropping) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(dropping);
    kill(pid, SIGINT);
    ZavResult r = finish(pid);
    EXPECT_EQ(r.status, 130);
    EXPECT_TRUE(contains(r.err, "zav: interrupted before srcfind started; nothing was searched\n")) << r.err;
    EXPECT_EQ(r.out, "");
    ZavResult next = zav({"find", "alpha", "many.c"}, {"ZAV_KEEP=1"});
    EXPECT_EQ(next.status, 0) << next.err;
}

// zav killed while it drops an older search from set 3: the next command
// repairs the set, drops what is left of that search, and the newest
// completed search is there whole.
TEST_F(ZavRun, AZavKilledWhileDroppingOldResultsCostsNoKeptSearch) {
    // The older search goes at once, in some 30 ms: the kill comes as soon
    // as set 3 carries the mark of zav's change (the word at 10 of its data
    // header), that is, while its records go.
    std::string many;
    for (int i = 0; i < 40000; ++i) many += "int alpha" + std::to_string(i) + " = alpha;\n";
    write("many.c", many);
    write("one.c", "int alpha;\n");
    ASSERT_EQ(zav({"find", "alpha", "many.c"}).status, 0);
    ASSERT_EQ(zav({"find", "alpha", "many.c"}).status, 0);
    const std::string newest = zav({"show", "3"}).out;
    auto set_marked = [&] {
        std::ifstream in(data_ / "ZAV03.DAT", std::ios::binary);
        char header[12] = {};
        return static_cast<bool>(in.read(header, sizeof header)) && (header[10] || header[11]);
    };
    pid_t pid = start({"find", "alpha", "one.c"}, {"ZAV_KEEP=1"});
    bool dropping = false;
    for (int i = 0; i < 5000 && !dropping; ++i) {
        dropping = has_open(pid, "ZAV03.DAT") && child_of(pid) <= 0 && set_marked();
        if (!dropping) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(dropping);
    kill(pid, SIGKILL);
    finish(pid);
    ZavResult next = zav({"find", "alpha", "one.c"}, {"ZAV_KEEP=1"});
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.err.find("repairing it"), std::string::npos) << next.err;
    EXPECT_EQ(next.out.substr(0, 16), "one.c:1:int alph") << next.out;
    std::set<int> tags = tags_shown(zav({"show", "3"}).out);
    ASSERT_EQ(tags.size(), 2u) << next.err;
    // The search before the new one is the second of many.c, line for line.
    int second = *tags.begin();
    std::string shown = zav({"show", "3"}).out;
    size_t lines = 0;
    for (size_t at = shown.find("tag=" + std::to_string(second) + " "); at != std::string::npos;
         at = shown.find("tag=" + std::to_string(second) + " ", at + 1))
        ++lines;
    size_t lines_before = 0;
    for (size_t at = newest.find("tag=" + std::to_string(second) + " "); at != std::string::npos;
         at = newest.find("tag=" + std::to_string(second) + " ", at + 1))
        ++lines_before;
    EXPECT_EQ(lines, lines_before);
    EXPECT_GT(lines, 40000u);
}

TEST_F(ZavRun, AKilledZavLeavesTheLockToTheSearchItStarted) {
    write("big.c", big_source());
    write("small.c", "int alpha;\n");
    pid_t pid = start({"find", "alpha", "big.c"});
    ASSERT_TRUE(child_reads(pid, "/big.c"));
    kill(pid, SIGKILL);
    finish(pid);
    // srcfind goes on alone, sharing the database: a command that has the
    // data directory alone (the repair) waits until it has ended, saying
    // so, while the next search runs beside it with hits of its own.
    pid_t repair = start({"repair"}, {}, "", "r");
    for (int i = 0; i < 2000 && !contains(slurp(root_ / "errr.txt"), "waiting"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ZavResult next = zav({"find", "alpha", "small.c"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_FALSE(contains(next.err, "waiting")) << next.err;
    EXPECT_EQ(next.out.substr(0, 21), "small.c:1:int alpha;\n") << next.out;
    EXPECT_FALSE(contains(next.out, "big.c")) << next.out;
    ZavResult repaired = finish(repair, "r");
    EXPECT_EQ(repaired.status, 0) << repaired.err;
    EXPECT_TRUE(contains(repaired.err, "zav: waiting for ")) << repaired.err;
    EXPECT_EQ(zav({"show", "3"}).status, 0);
}

TEST_F(ZavRun, AModuleKilledOnTheTerminalLeavesItAsItWas) {
    write("big.c", big_source());
    pty_size_.ws_col = 80;
    pty_size_.ws_row = 25;
    pty_input_ = true;
    int master = -1;
    pid_t pid = start({"find", "alpha", "big.c"}, {}, "", "", &master);
    if (pid == -2) GTEST_SKIP() << "no pseudo-terminal";
    termios before = {};
    ASSERT_EQ(tcgetattr(master, &before), 0);
    // Someone must read the terminal while srcfind draws on it.
    std::string shown;
    std::thread reader([&] {
        char buf[4096];
        ssize_t n;
        while ((n = read(master, buf, sizeof buf)) > 0) shown.append(buf, static_cast<size_t>(n));
    });
    bool reading = child_reads(pid, "/big.c");
    if (reading) kill(child_of(pid), SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    termios after = {};
    int got = tcgetattr(master, &after);
    close(master);
    reader.join();
    ASSERT_TRUE(reading);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    ASSERT_EQ(got, 0);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), before.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_EQ(after.c_oflag & OPOST, before.c_oflag & OPOST);
    // The alternate screen was left after srcfind had entered it.
    EXPECT_GT(shown.rfind("\033[?1049l"), shown.rfind("\033[?1049h")) << shown.size();
    EXPECT_TRUE(contains(slurp(root_ / "err.txt"), "zav: srcfind was ended by signal 9")) << slurp(root_ / "err.txt");
}

TEST_F(ZavRun, ModuleMessagesGoToStandardErrorInFull) {
    // A screen file that srcfind finds first along DBPATH (the data
    // directory leads it) and cannot use: the message table names the error.
    write("a.c", "int alpha;\n");
    ASSERT_EQ(zav({"init"}).status, 0);
    std::ofstream(data_ / "ZAV.SCN") << "not a screen file";
    ZavResult r = zav({"find", "alpha", "a.c"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "zav: srcfind: File ID invalid: ")) << r.err;
    EXPECT_TRUE(contains(r.err, "ZAV.SCN\n")) << r.err;
    EXPECT_FALSE(contains(r.out, "File ID")) << r.out;
    fs::remove(data_ / "ZAV.SCN");

    // A line too long: the line srcfind stopped at, named once by zav
    // (srcfind's box of it is not passed on as well), the rest of the file
    // searched: the hits before and after it are kept.
    write("long.c", "int alpha;\n\t\tx = " + std::string(260, 'y') + ";\n");
    ZavResult line = zav({"find", "-v", "alpha", "long.c"});
    EXPECT_EQ(line.status, 2);
    EXPECT_FALSE(contains(line.err, "zav: srcfind: Can't process line")) << line.err;
    EXPECT_FALSE(contains(line.err, "yyy")) << line.err;
    EXPECT_TRUE(contains(line.err, "zav: long.c:2: line not searched: it holds more than 254 characters; every other "
                                   "line of the file was\n"))
        << line.err;
    EXPECT_FALSE(contains(line.err, "\t")) << line.err;
    EXPECT_TRUE(contains(line.err, "zav: srcfind ended with status 1\n")) << line.err;
    EXPECT_TRUE(contains(line.out, "long.c:1:int alpha;\n")) << line.out;
}

TEST_F(ZavRun, ATerminalSmallerThan80x25GetsTheResultsWithoutAScreen) {
    write("a.c", "int alpha;\n");
    pty_size_.ws_col = 70;
    pty_size_.ws_row = 20;
    pty_input_ = true;
    ZavResult r = zav({"find", "alpha", "a.c"}, {}, "", true);
    if (r.status == -2) GTEST_SKIP() << "no pseudo-terminal";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "a.c:1:int \033[01;31malpha\033[m;")) << r.out;
    EXPECT_FALSE(contains(r.out, "\033[?1049h")) << "no full screen";
}

TEST_F(ZavRun, ControlCharactersOfASourceNeverReachTheTerminal) {
    // A title-setting sequence in a comment of a hit line, and a line too
    // long with a screen-switching one, whose text the message shows.
    write("a.c", "int alpha; /* \033]0;owned\007 */\n");
    write("b.c", "int alpha;\n/* \033[?1049h " + std::string(260, 'y') + " */\n");
    pty_size_.ws_col = 70;
    pty_size_.ws_row = 20;
    ZavResult r = zav({"find", "alpha", "a.c"}, {}, "", true);
    if (r.status == -2) GTEST_SKIP() << "no pseudo-terminal";
    EXPECT_TRUE(contains(r.out, "a.c:1:int \033[01;31malpha\033[m; /* ^[]0;owned^G */")) << r.out;
    EXPECT_FALSE(contains(r.out, "\033]0;")) << r.out;
    // Piped, the line goes out as it is.
    EXPECT_TRUE(contains(zav({"find", "alpha", "a.c"}).out, "\033]0;owned\007")) << "raw in a pipe";
    ZavResult line = zav({"find", "alpha", "b.c"});
    EXPECT_EQ(line.status, 2);
    EXPECT_TRUE(contains(line.err, "zav: b.c:2: line not searched: it holds more than 254 characters")) << line.err;
    EXPECT_FALSE(contains(line.err, "\033")) << line.err;
}

TEST_F(ZavRun, AFileThatCannotBeOpenedIsExplained) {
    write("src/a.c", "#include <missing.h>\nint alpha;\n");
    // A name the user gave is told as given, not in the DOS form zav passed on.
    std::string missing = (root_ / "none" / "b.c").string();
    ZavResult gone = zav({"find", "alpha", missing}, {}, (root_ / "src").string());
    EXPECT_EQ(gone.status, 2);
    EXPECT_EQ(gone.err, "zav: " + missing + ": not searched: it does not exist\n");
    ZavResult list = zav({"find", "alpha", "@../none.lst"}, {}, (root_ / "src").string());
    EXPECT_EQ(list.status, 2);
    EXPECT_TRUE(contains(list.err, "zav: the list file ../none.lst does not exist\n")) << list.err;
    ZavResult inc = zav({"find", "-i", "alpha", "src/a.c"});
    EXPECT_EQ(inc.status, 2);
    EXPECT_TRUE(contains(inc.out, "src/a.c:2:int alpha;\n")) << inc.out;
    EXPECT_TRUE(contains(inc.err, "zav: missing.h is included (by src/a.c) but was found neither in the working "
                                  "directory, along INCLUDE nor in the suite directory"))
        << inc.err;
}

TEST_F(ZavRun, AFileThatCannotBeReadIsNamedByItsHostPath) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    write("src/a.c", "int alpha;\n");
    write("src/b.c", "int alpha;\n");
    fs::permissions(root_ / "src/b.c", fs::perms::none);
    ZavResult r = zav({"find", "alpha", "src/*.c"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zav: src/b.c: not searched: it cannot be read: Permission denied\n");
}

TEST_F(ZavRun, ADataDirectoryThatDbpathCannotCarryIsRefused) {
    write("a.c", "int alpha;\n");
    ZavResult r = zav({"find", "alpha", "a.c"}, {"ZAV_DATA=" + (root_ / "semi;colon").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "holds a ';', which DBPATH cannot carry")) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(ZavRun, AFullDiskIsNamedWithTheWayOut) {
    // The data directory on a small file system of its own (needs the
    // right to mount one).
    fs::create_directories(data_);
    if (mount("tmpfs", data_.c_str(), "tmpfs", 0, "size=512k") != 0) GTEST_SKIP() << "cannot mount a tmpfs";
    struct Unmount {
        fs::path dir;
        ~Unmount() { umount(dir.c_str()); }
    } unmount{data_};
    std::string many;
    for (int i = 0; i < 5000; ++i) many += "int alpha" + std::to_string(i) + " = alpha;\n";
    write("many.c", many);
    ZavResult r = zav({"find", "alpha", "many.c"});
    EXPECT_EQ(r.status, 2);
    const std::string note = "zav: the file system of " + data_.string() + " is full (";
    EXPECT_TRUE(contains(r.err, note)) << r.err;
    EXPECT_TRUE(contains(r.err, "make room there and run the command again")) << r.err;
    EXPECT_FALSE(contains(r.err, "zav init makes")) << "the way out that deletes the results: " << r.err;
    // The advice follows the module's message once, with no repair that
    // cannot have room before it.
    size_t said = r.err.find("zav: srcfind: ");
    EXPECT_LT(said, r.err.find(note)) << r.err;
    EXPECT_EQ(r.err.find(note), r.err.rfind(note)) << r.err;
    EXPECT_FALSE(contains(r.err.substr(0, r.err.find(note)), "repair")) << r.err;
    // The hits stored before the disk filled are printed, in order.
    long hits = 0;
    for (size_t at = 0; (at = r.out.find("\n", at)) != std::string::npos; ++at) ++hits;
    ASSERT_GT(hits, 100) << r.err;
    std::string expected;
    for (long i = 0; i < hits; ++i)
        expected += "many.c:" + std::to_string(i + 1) + ":int alpha" + std::to_string(i) + " = alpha;\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_TRUE(contains(r.err, "zav: the " + std::to_string(hits) + " hits printed are those srcfind had stored"))
        << r.err;
    // With room again, the next command repairs the database and keeps them.
    ASSERT_EQ(mount("tmpfs", data_.c_str(), "tmpfs", MS_REMOUNT, "size=8m"), 0);
    ZavResult next = zav({"find", "alpha9", "many.c"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_TRUE(contains(next.err, std::to_string(hits + 1) + " records kept")) << next.err;
}

TEST_F(ZavRun, ListFilesMayNameFilesByHostPaths) {
    // As `find $PWD` writes them, beside an entry relative to the list's
    // directory and a comment.
    write("src/a.c", "int alpha;\n");
    write("lists/b.c", "int alpha = 2;\n");
    write("lists/files.lst", "; sources\n" + (root_ / "src" / "a.c").string() + "\nb.c\n");
    ZavResult r = zav({"find", "alpha", "@lists/files.lst"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("2 files")), "src/a.c:1:int alpha;\nlists/b.c:1:int alpha = 2;\n") << r.out;

    // The list of identifiers or texts named by its host path, or above
    // the working directory.
    write("lists/names.lst", "alpha\n");
    for (const std::string& list : {"@" + (root_ / "lists" / "names.lst").string(), std::string("@../lists/names.lst")}) {
        for (const char* job : {"find", "text"}) {
            ZavResult named = zav({job, list, "a.c"}, {}, (root_ / "src").string());
            EXPECT_EQ(named.status, 0) << job << " " << list << named.err;
            EXPECT_EQ(named.out.substr(0, 17), "a.c:1:int alpha;\n") << named.out;
        }
    }
}

TEST_F(ZavRun, ShowOfAnUndefinedSetSaysSo) {
    ZavResult r = zav({"show", "9"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zav: set 9 is not defined in the dictionary ZAV.DB\n");
}

}  // namespace
