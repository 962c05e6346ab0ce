// zav init's viewer and editor: the defaults where their programs are on
// PATH, else less and the user's editor.
#include "tests/zav/zav_fixture.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(ZavRun, InitSetsAViewerAndAnEditorThatAreOnThePath) {
    write("bin/less", "#!/bin/sh\n");
    write("bin/myedit", "#!/bin/sh\n");
    std::string path = "PATH=" + (root_ / "bin").string();
    ASSERT_EQ(zav({"init"}, {path, "EDITOR=myedit -q", "VISUAL="}).status, 0);
    std::string config = zav({"show", "0"}).out;
    EXPECT_TRUE(contains(config, "viewer_name = \"less\"\n")) << config;
    EXPECT_TRUE(contains(config, "viewer_template = \"less +%ld %s\"\n"));
    EXPECT_TRUE(contains(config, "editor_name = \"myedit\"\n"));
    EXPECT_TRUE(contains(config, "editor_template = \"myedit -q +%ld %s\"\n"));

    // Where the defaults' programs are found, the defaults stay.
    write("bin/LIST.COM", "");
    write("bin/B.EXE", "");
    ASSERT_EQ(zav({"init"}, {path, "EDITOR=myedit"}).status, 0);
    config = zav({"show", "0"}).out;
    EXPECT_TRUE(contains(config, "viewer_template = \"list.com %s /#%ld\"\n")) << config;
    EXPECT_TRUE(contains(config, "editor_name = \"Brief\"\n"));
}

}  // namespace
