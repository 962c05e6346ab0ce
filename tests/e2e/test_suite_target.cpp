// The suite target builds everything the suite directory holds: a suite
// built with `--target suite` alone (as scripts/demo.sh builds it) lacks
// no program and no data file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The inputs of `node` in the build (order-only ones too) and whether
// its edge is a phony one; false when ninja cannot be asked.
bool query(const std::string& node, std::vector<std::string>* inputs, bool* phony) {
    std::string command = "ninja -C '" + std::string(ZAV_BINARY_DIR) + "' -t query '" + node + "' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    char line[4096];
    bool in_inputs = false;
    *phony = false;
    while (std::fgets(line, sizeof line, p)) {
        std::string s = line;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        if (s.rfind("  input: ", 0) == 0) {
            in_inputs = true;
            *phony = s == "  input: phony";
        } else if (s.rfind("  outputs:", 0) == 0) {
            in_inputs = false;
        } else if (in_inputs && s.rfind("    ", 0) == 0) {
            s.erase(0, 4);
            if (s.rfind("|| ", 0) == 0) s.erase(0, 3);
            else if (s.rfind("| ", 0) == 0) s.erase(0, 2);
            inputs->push_back(s);
        }
    }
    return pclose(p) == 0;
}

// The files the target `suite` makes: the outputs it depends on through
// phony targets only, as absolute paths. false when ninja cannot be asked
// (another generator, no ninja).
bool suite_files(std::set<std::string>* out) {
    const std::string build = ZAV_BINARY_DIR;
    if (!fs::exists(fs::path(build) / "build.ninja")) return false;
    std::vector<std::string> todo = {"suite"};
    std::set<std::string> seen;
    while (!todo.empty()) {
        std::string node = todo.back();
        todo.pop_back();
        if (!seen.insert(node).second) continue;
        std::vector<std::string> inputs;
        bool phony = false;
        if (!query(node, &inputs, &phony)) return false;
        if (!phony) {
            fs::path path = node;
            if (path.is_relative()) path = fs::path(build) / path;
            out->insert(path.lexically_normal().string());
            continue;
        }
        todo.insert(todo.end(), inputs.begin(), inputs.end());
    }
    return !out->empty();
}

TEST(SuiteTarget, BuildsEveryFileOfTheSuiteDirectory) {
    std::set<std::string> inputs;
    if (!suite_files(&inputs)) GTEST_SKIP() << "the build is not a ninja build";
    int files = 0;
    for (const auto& e : fs::directory_iterator(ZAV_SUITE_DIR)) {
        if (!e.is_regular_file()) continue;
        ++files;
        std::string path = e.path().lexically_normal().string();
        EXPECT_TRUE(inputs.count(path)) << path << " is not made by the suite target";
    }
    // The data files the programs open, whatever else lies there.
    for (const char* name : {"ZAV.DB", "ZAV.SCN", "PROMPT.ANS", "zav", "srcfind", "srcdoc", "zavsh", "srcfunc"})
        EXPECT_TRUE(inputs.count((fs::path(ZAV_SUITE_DIR) / name).lexically_normal().string())) << name;
    EXPECT_GT(files, 0);
}

}  // namespace
