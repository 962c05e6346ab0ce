// Searches with the read-ahead workers against the search on one thread:
// with ZAV_THREADS 1, 2 and 8 every run must give the same exit status,
// messages, screens, records (set 3 or 8) and configuration record. The
// fixture tree has more files than the workers run ahead of the job, a
// large file with lines across read blocks, one beyond the size the
// workers scan, a Ctrl-Z, a zero byte, CR LF lines, empty files, include
// lines, and lines that stop a search; the cases stop the search with Esc
// at many places too.
#include "srcfind_fixture.h"
#include "tests/support/test_random.h"

namespace {

const char* const kWords[] = {"alpha", "beta", "gamma", "delta", "kfree", "kmalloc", "node", "next",
                              "size_t", "count", "lock", "Unlock", "ptr", "list_add", "value"};

// A line of C-like text: words, blanks, a comment, a string or a literal
// now and then, up to about `width` characters.
std::string c_line(TestRandom& rnd, int width) {
    std::string s;
    if (rnd.one_in(6)) s += std::string(rnd.below(8), rnd.one_in(2) ? ' ' : '\t');
    while (static_cast<int>(s.size()) < width) {
        switch (rnd.below(12)) {
        case 0: s += "/* " + std::string(kWords[rnd.below(15)]) + " */ "; break;
        case 1: s += "\"" + std::string(kWords[rnd.below(15)]) + " x\" "; break;
        case 2: s += "'a' "; break;
        case 3: s += "// " + std::string(kWords[rnd.below(15)]); return s;
        case 4: s += "p->next "; break;
        case 5: s += "a[ i ] "; break;
        default: s += std::string(kWords[rnd.below(15)]) + (rnd.one_in(3) ? "(" : " "); break;
        }
    }
    return s;
}

// A file of `lines` lines; `hot` lets the searched words in, else the
// file holds none of them (cold: only counted).
std::string c_file(TestRandom& rnd, int lines, bool hot, int width = 60) {
    std::string out;
    for (int i = 0; i < lines; ++i) {
        std::string line = c_line(rnd, static_cast<int>(rnd.below(static_cast<uint32_t>(width))) + 1);
        if (!hot) {
            for (const char* w : {"kfree", "kmalloc", "alpha", "node"})
                for (size_t at = line.find(w); at != std::string::npos; at = line.find(w)) line[at] = 'Q';
        }
        out += line + (rnd.one_in(40) ? "\r\n" : "\n");
    }
    return out;
}

class SearchThreads : public SrcfindRun {
protected:
    struct Outcome {
        RunResult run;
        std::vector<std::string> hits;     // every record of the set, whole
        std::string config;
    };

    void SetUp() override {
        SrcfindRun::SetUp();
        TestRandom rnd(23);
        std::string all;
        for (int i = 0; i < 420; ++i) {
            std::string name = "src/f" + std::to_string(i) + ".c";
            write(name, i % 37 == 5 ? "" : c_file(rnd, 5 + static_cast<int>(rnd.below(60)), rnd.one_in(4)));
            all += name + "\n";
            if (i == 200) {
                // Lines across the 64 KB read blocks, many hits.
                write("src/big.c", c_file(rnd, 2600, true, 240));
                write("src/huge.c", c_file(rnd, 30000, false, 70) + "kfree(p);\n" + c_file(rnd, 200, true));
                write("src/stop.c", "kfree(a);\nnode\x1a kfree(b);\n");
                static const char zero[] = "kfree(a); /* \0 */ node\nkfree(b);\n";
                write("src/zero.c", std::string(zero, sizeof zero - 1));
                write("src/inc.c", "#include \"hdr.h\"\n#include <sys.h>\nkfree(x);\n#include \"hdr.h\"\n");
                all += "src/big.c\nsrc/huge.c\nsrc/stop.c\nsrc/zero.c\nsrc/inc.c\n";
            }
        }
        write("hdr.h", "int alpha; kfree(q);\n#include \"hdr2.h\"\n");
        write("hdr2.h", "node\n");
        write("sys.h", c_file(rnd, 40, true));
        write("all.lst", all);
        write("bad.lst", "src/f1.c\nsrc/f2.c\nsrc/missing.c\nsrc/f3.c\n");
        write("long.lst", "src/f6.c\nsrc/big.c\nstops/long.c\nsrc/f7.c\n");
        write("stops/long.c", "kfree(a);\n" + std::string(300, 'x') + "\nkfree(b);\n");
        write("delim.lst", "src/f8.c\nstops/delim.c\n");
        write("stops/delim.c", "kfree(a);\n\"x\" beta gamma\n#include MACRO_NAME\n");
    }

    Outcome search(const std::vector<std::string>& args, const std::string& threads, const std::string& keys) {
        clear_set(SET_HITS);
        clear_set(SET_REPLACE_HITS);
        setvar("ZAV_THREADS", threads);
        setvar("ZAV_KEYS", keys);
        Outcome o;
        o.run = run(args);
        for (int set : {SET_HITS, SET_REPLACE_HITS})
            for (const Rec& r : records(set)) o.hits.emplace_back(r.bytes.begin(), r.bytes.end());
        const Rec c = config();
        o.config.assign(c.bytes.begin(), c.bytes.end());
        return o;
    }

    // Every thread count gives what one thread gives.
    void same_on_all_threads(const std::vector<std::string>& args, const std::string& keys) {
        SCOPED_TRACE(args.back() + " keys " + keys);
        Outcome one = search(args, "1", keys);
        ASSERT_FALSE(one.hits.empty());
        for (const char* threads : {"2", "8"}) {
            SCOPED_TRACE(std::string("threads ") + threads);
            Outcome many = search(args, threads, keys);
            EXPECT_EQ(many.run.status, one.run.status);
            EXPECT_EQ(many.run.err, one.run.err);
            EXPECT_EQ(many.run.out, one.run.out);
            EXPECT_EQ(many.run.screens, one.run.screens);
            ASSERT_EQ(many.hits.size(), one.hits.size());
            for (size_t i = 0; i < one.hits.size(); ++i) ASSERT_EQ(many.hits[i], one.hits[i]) << "record " << i;
            EXPECT_EQ(many.config, one.config);
        }
    }
};

TEST_F(SearchThreads, EverySearchGivesWhatOneThreadGives) {
    const std::string ten = "alpha beta kfree kmalloc node next size_t count lock value";
    const std::vector<std::vector<std::string>> cases = {
        {"*ZAV*", "*GIP*", "kfree", "@all.lst"},
        {"*ZAV*", "*GIP*", ten, "@all.lst"},
        {"*ZAV*", "*GIP*", "-C", "unlock", "src/*.c"},
        {"*ZAV*", "*GIP*", "p->next", "@all.lst"},
        {"*ZAV*", "*GIP*", "-I", "kfree alpha node", "@all.lst"},
        // Options between the files change what the files after them see.
        {"*ZAV*", "*GIP*", "kfree node", "src/f1.c", "-T", "src/f2.c", "-W", "@all.lst"},
        {"*ZAV*", "*GTS*", "-C", "kfree node a*t", "@all.lst"},
        {"*ZAV*", "*SAR*", "kfree", "@all.lst"},
        // Stops: a file that cannot be opened, a line too long, a macro
        // include.
        {"*ZAV*", "*GIP*", "kfree", "@bad.lst"},
        {"*ZAV*", "*GIP*", "kfree", "@long.lst"},
        {"*ZAV*", "*GTS*", "kfree", "@long.lst"},
        {"*ZAV*", "*GIP*", "kfree", "@delim.lst"},
    };
    for (const auto& args : cases) same_on_all_threads(args, "<idle 100000000><Enter>");
}

TEST_F(SearchThreads, EscStopsAtTheSamePlace) {
    // Each look at the keyboard is one poll of the key script: Esc after N
    // of them stops the search at the same word, line or block.
    for (int polls : {0, 1, 9, 60, 333, 1200, 4000, 9000, 20000}) {
        const std::string keys = "<idle " + std::to_string(polls) + "><Esc><idle 100000000><Enter>";
        same_on_all_threads({"*ZAV*", "*GIP*", "-I", "kfree node", "@all.lst"}, keys);
        same_on_all_threads({"*ZAV*", "*GTS*", "kfree", "@all.lst"}, keys);
    }
}

}  // namespace
