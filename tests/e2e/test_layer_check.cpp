// scripts/check_layers.sh: the source tree passes it, and a small tree of
// the same shape fails it for each way of going up the layers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_call.h"
#include "tests/support/scratch_dir.h"

namespace {

// Runs the layer script on a given source root and judges it by exit status and report. One test
// gives it the real tree, which must pass. The other builds a small valid tree in a scratch folder
// for each case, writes the case's files over it and expects status 1 with certain texts in the
// report. The root and the folder for the run's output are passed separately, so checking the real
// tree puts no output files into it.
ProgramRun check(const fs::path& root, const fs::path& scratch) {
    return program_output({.argv = {"bash", std::string(ZAV_SOURCE_DIR) + "/scripts/check_layers.sh", root.string()}},
                          scratch);
}

TEST(LayerCheck, TheTreePasses) {
    ScratchDir s("layers");
    ProgramRun r = check(ZAV_SOURCE_DIR, s.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// A tree of the layers' shape: three libraries, a program and a tool, each
// including what it may.
void write_tree(const ScratchDir& s) {
    // The base tree must pass as it stands, since the cases change only single files of it. Its
    // order from the bottom is platform, screen, db, then programs and tools, and each library
    // lists the lower ones it uses after DEPS.
    s.write("platform/CMakeLists.txt", "zav_library(zav_platform)\n");
    s.write("platform/os.h", "#pragma once\n#include <string>\n");
    s.write("screen/CMakeLists.txt", "zav_library(zav_screen DEPS zav_platform)\n");
    s.write("screen/menu.h", "#pragma once\n");
    s.write("screen/menu.cpp", "#include \"screen/menu.h\"\n#include \"platform/os.h\"\n");
    s.write("db/CMakeLists.txt", "zav_library(zav_db DEPS zav_screen zav_platform)\n");
    s.write("db/db.h", "#pragma once\n#include \"screen/menu.h\"\n");
    // zav may use all three libraries, zavdemo only the platform. The case of a lower include
    // without the dependency needs this difference: db.h is allowed in zav but not in zavdemo.
    s.write("programs/CMakeLists.txt", "zav_suite_program(zav zav_db zav_screen zav_platform)\n"
                                       "zav_suite_program(zavdemo zav_platform)\n");
    s.write("programs/zav/main.cpp", "#include \"programs/zav/main.h\"\n#include \"db/db.h\"\n");
    s.write("programs/zav/main.h", "#pragma once\n");
    s.write("programs/zavdemo.cpp", "#include \"platform/os.h\"\n");
    // The tool states its libraries by the plain CMake commands, not by a zav_ function, so the
    // tree has both ways of naming dependencies for the script to read.
    s.write("tools/CMakeLists.txt", "add_executable(dictc ${dictc_sources})\n"
                                    "target_link_libraries(dictc PRIVATE zav_db zav_screen zav_platform)\n");
    s.write("tools/dictc/main.cpp", "#include \"db/db.h\"\n");
    s.write("tests/CMakeLists.txt", "\n");
    s.write("tests/db/test_db.cpp", "#include \"programs/zav/main.h\"\n");  // tests are no layer
}

TEST(LayerCheck, RefusesWhatGoesUp) {
    // A case names only the files it changes, with their full new text. The line numbers in the
    // expected reports follow from these texts: db/db.h stands in the second line of the new
    // menu.cpp, hence menu.cpp:2. The first case changes nothing and proves that the base tree
    // passes, so a refusal in a later case comes from its own change.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> files;  // written over the tree
        std::vector<const char*> told;                           // in the report
    } cases[] = {
        {"nothing changed", {}, {}},
        {"an upward include and an upward DEPS entry",
         {{"screen/menu.cpp", "#include \"screen/menu.h\"\n#include \"db/db.h\"\n"},
          {"screen/CMakeLists.txt", "zav_library(zav_screen DEPS zav_db zav_platform)\n"}},
         {"screen/menu.cpp:2: screen may not include db/db.h (db/ is a layer above screen/)",
          "screen: depends on zav_db, a layer at or above screen/"}},
        {"an upward include alone",
         {{"platform/os.h", "#pragma once\n#include \"screen/menu.h\"\n"}},
         {"platform/os.h:2: platform may not include screen/menu.h"}},
        {"an upward DEPS entry alone",
         {{"platform/CMakeLists.txt", "zav_library(zav_platform DEPS zav_db)\n"}},
         {"platform: depends on zav_db, a layer at or above platform/"}},
        {"a library that depends on its own layer",
         {{"db/CMakeLists.txt", "zav_library(zav_db DEPS zav_db zav_screen zav_platform)\n"}},
         {"db: depends on zav_db"}},
        {"a lower include without the dependency",
         {{"programs/zavdemo.cpp", "#include \"db/db.h\"\n"}},
         {"programs/zavdemo.cpp:1: programs/zavdemo may not include db/db.h (it depends on:"}},
        {"a program that depends on a tool's layer",
         {{"programs/CMakeLists.txt", "zav_suite_program(zav zav_tools zav_db)\n"}},
         {"programs/zav: depends on zav_tools"}},
        {"a program including another program's header",
         {{"programs/zavdemo.cpp", "#include \"programs/zav/main.h\"\n"}},
         {"programs/zavdemo may not include programs/zav/main.h (only its own folder of programs/)"}},
        {"a tool including a program's header",
         {{"tools/dictc/main.cpp", "#include \"programs/zav/main.h\"\n"}},
         {"tools/dictc may not include programs/zav/main.h"}},
        {"an include through ..", {{"db/db.h", "#include \"../screen/menu.h\"\n"}}, {"include through '..'"}},
        {"an include of test code", {{"db/db.h", "#include \"tests/db/fixture.h\"\n"}}, {"db may not include"}},
        {"a folder in no layer", {{"extra/CMakeLists.txt", "zav_library(zav_extra)\n"}}, {"extra/: a folder that is no layer"}},
    };
    for (const Case& c : cases) {
        // A new folder for every case keeps the files of one case from causing the refusal of the
        // next.
        ScratchDir s("layers");
        write_tree(s);
        // This must come after write_tree, which would otherwise put the valid text back over the
        // case's files.
        for (const auto& [rel, text] : c.files) s.write(rel, text);
        fs::path out = s.path() / "out";
        // The output folder lies inside the checked tree, and the first case shows that the script
        // accepts it there. The folder extra, which has a CMakeLists.txt, is refused as no layer.
        fs::create_directory(out);
        ProgramRun r = check(s.path(), out);
        // A case without expected texts must end with 0, any other with exactly 1, so a script
        // that breaks off with another status doesn't count as a refusal.
        EXPECT_EQ(r.status, c.told.empty() ? 0 : 1) << c.what << "\n" << r.out;
        // Each text needs to be only a part of the report, in any order. That lets an entry stop
        // early, as the one ending in "it depends on:" does before the list of libraries.
        for (const char* told : c.told) EXPECT_NE(r.out.find(told), std::string::npos) << c.what << "\n" << r.out;
    }
}

}  // namespace
