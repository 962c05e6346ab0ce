// zav's scratch files in the scratch directory of its data directory,
// which a command that ends removes when it finds it empty: a command
// still running makes it again for its next file.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/host_scratch.h"
#include "programs/zav/child_run.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(ZavScratch, AFileIsMadeInTheScratchDirectoryAlsoAfterAnotherCommandRemovedIt) {
    ScratchDir tmp;
    fs::create_directories(tmp.path() / "data");
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    setenv("TMPDIR", tmp.path().c_str(), 1);
    zav_scratch_init((tmp.path() / "data").string());
    const std::string dir = host_scratch_dir(tmp.path().string(), "zav", (tmp.path() / "data").string());
    ASSERT_FALSE(dir.empty());
    // Another command of the data directory ends and finds it empty.
    fs::remove(dir);
    const std::string file = zav_scratch_file("messages");
    EXPECT_EQ(fs::path(file).parent_path().string(), dir) << file;
    EXPECT_TRUE(fs::exists(file));
    if (old) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
    fs::remove(file);
}

}  // namespace
