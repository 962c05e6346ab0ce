// Searches that share the database: the hits come out as srcfind finds
// them, a reader that stops reading holds up no other command, and a
// reader that goes (`| head -1`) ends the search with what it found.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/program_call.h"
#include "tests/zav/zav_fixture.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// `count` lines with one hit each.
std::string hit_lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "int alpha" + std::to_string(i) + " = alpha;\n";
    return text;
}

// What zav prints for hit_lines(count) in `file`, the summary included.
std::string printed_hits(const std::string& file, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += file + ":" + std::to_string(i + 1) + ":int alpha" + std::to_string(i) + " = alpha;\n";
    return out;
}

// Everything the pipe's reading end gives until the writers are gone.
std::string read_all(int fd) {
    std::string got;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    return got;
}

class ZavStreaming : public ZavRun {
protected:
    // Starts zav with `args`, its standard output the writing end of a
    // pipe whose reading end comes back in *reader.
    pid_t start_piped(const std::vector<std::string>& args, int* reader) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return -1;
        ProgramCall call{.argv = {std::string(ZAV_SUITE_DIR) + "/zav"},
                         .clean_env = true,
                         .env = environment({}),
                         .cwd = root_};
        call.argv.insert(call.argv.end(), args.begin(), args.end());
        call.out_fd = out[1];
        call.err_file = root_ / "err_piped.txt";
        pid_t pid = program_start(call);
        close(out[1]);
        *reader = out[0];
        return pid;
    }

    // Runs zav with `args` to its end, killing it after `limit_s` seconds
    // (a command held up by another one would wait for minutes).
    ZavResult zav_within(const std::vector<std::string>& args, const std::string& tag, int limit_s) {
        pid_t pid = start(args, {}, "", tag);
        for (int i = 0; i < limit_s * 100; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ZavResult r;
                r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                r.out = slurp(root_ / ("out" + tag + ".txt"));
                r.err = slurp(root_ / ("err" + tag + ".txt"));
                return r;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        ZavResult r = finish(pid, tag);
        r.status = -3;  // held up
        return r;
    }
};

// A search whose output waits in a pipe that nobody reads (a paused
// pager): once srcfind has ended, zav holds its unprinted lines back for
// the reader, and neither `zav show` nor the next search waits for it. The
// paused search's output, read at last, is whole and in order.
TEST_F(ZavStreaming, AReaderThatStopsReadingHoldsUpNoOtherCommand) {
    write("many.c", hit_lines(10000));
    write("b.c", "int beta;\n");
    int reader = -1;
    pid_t paused = start_piped({"find", "alpha", "many.c"}, &reader);
    ASSERT_GT(paused, 0);
    // The pipe is full and srcfind has ended.
    int queued = 0;
    for (int i = 0; i < 10000; ++i) {
        ioctl(reader, FIONREAD, &queued);
        if (queued >= 60000 && child_of(paused) <= 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(queued, 60000);
    ASSERT_LE(child_of(paused), 0);

    ZavResult show = zav_within({"show", "3"}, "show", 20);
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_TRUE(contains(show.out, "text=\"int alpha9999 = alpha;\"")) << show.out.size();
    ZavResult next = zav_within({"find", "beta", "b.c"}, "next", 20);
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.out.substr(0, 16), "b.c:1:int beta;\n") << next.out;
    EXPECT_FALSE(contains(show.err + next.err, "waiting")) << show.err << next.err;

    std::string got = read_all(reader);
    close(reader);
    EXPECT_EQ(program_wait(paused), 0);
    EXPECT_EQ(got.substr(0, got.find("1 files")), printed_hits("many.c", 10000));
    EXPECT_TRUE(contains(got, "10000 occurrences of [alpha] in 1 files")) << got.substr(got.size() - 200);
}

// The first hit is on the output while srcfind still searches. When the
// reader goes (`| head -1`), srcfind is stopped: the search keeps what it
// found, marked interrupted, and zav ends by SIGPIPE as grep does.
TEST_F(ZavStreaming, HitsComeAsFoundAndAClosedPipeEndsTheSearch) {
    write("a.c", hit_lines(3));
    // Files srcfind reads word by word (the watched form in literals and
    // comments), many of them, each with one more hit at its end.
    std::string filler;
    for (int i = 0; i < 20000; ++i) filler += "x = \"alpha\"; /* alpha */\n";
    for (int f = 0; f < 60; ++f) write("slow" + std::to_string(100 + f) + ".c", filler + "int alpha;\n");
    int reader = -1;
    pid_t pid = start_piped({"find", "alpha", "a.c", "slow*.c"}, &reader);
    ASSERT_GT(pid, 0);
    std::string first;
    char c = 0;
    while (first.find('\n') == std::string::npos && read(reader, &c, 1) == 1) first += c;
    EXPECT_EQ(first, "a.c:1:int alpha0 = alpha;\n");
    EXPECT_GT(child_of(pid), 0) << "srcfind had ended before the first hit came";
    close(reader);

    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
    ZavResult show = zav({"show", "3"});
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_TRUE(contains(show.out, "text=\"int alpha2 = alpha;\"")) << show.out;
    EXPECT_TRUE(contains(show.out, "** SCAN WAS INTERRUPTED **")) << show.out;
    // Not every file was searched.
    EXPECT_FALSE(contains(show.out, "SLOW159.C")) << show.out;
    // The next search runs as ever.
    ZavResult next = zav({"find", "alpha0", "a.c"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.out.substr(0, 26), "a.c:1:int alpha0 = alpha;\n");
}

// Two searches at once, each over a file srcfind stops in (a line too
// long): the second runs srcfind once the first's has ended, and each
// names the line it could not search and finds its own hits, though their
// scratch files (the modules' message logs) live at the same time.
TEST_F(ZavStreaming, TwoSearchesAtOnceEachTellTheirOwnStops) {
    std::string filler;
    for (int i = 0; i < 20000; ++i) filler += "x = \"alpha\"; /* alpha */\n";
    for (int f = 0; f < 20; ++f) write("slow" + std::to_string(100 + f) + ".c", filler);
    write("stop.c", "int alpha;\nchar *s = \"" + std::string(300, 'x') + "\";\nint alpha_too = alpha;\n");
    pid_t first = start({"find", "alpha", "slow*.c", "stop.c"}, {}, "", "1");
    ASSERT_TRUE(child_reads(first, "/slow100.c"));
    ZavResult second = zav({"find", "alpha_too", "stop.c"});
    ZavResult one = finish(first, "1");
    const std::string stop = "stop.c:2: line not searched: it holds more than 254 characters";
    EXPECT_TRUE(contains(one.err, stop)) << one.err;
    EXPECT_TRUE(contains(second.err, stop)) << second.err;
    EXPECT_TRUE(contains(one.out, "stop.c:3:int alpha_too = alpha;\n")) << one.out;
    EXPECT_EQ(second.out.substr(0, 32), "stop.c:3:int alpha_too = alpha;\n") << second.out;
    EXPECT_FALSE(contains(second.out, "slow")) << second.out;
}

}  // namespace
