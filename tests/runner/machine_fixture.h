// A DOS machine for run_child tests: a scratch drive C: holding the
// interpreter file, the EXEC double standing in for the child, and the
// runner's options and vector flags put back after each test.
#pragma once
#include <dirent.h>

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos_drives.h"
#include "platform/dos_exec.h"
#include "platform/dos_machine.h"
#include "runner/memory_blocks.h"
#include "runner/runner.h"
#include "runner/runner_stub.h"
#include "runner/vector_table.h"
#include "tests/platform/test_dos_scratch.h"

// What the child does: called in place of the EXEC of a host program.
inline std::function<int(const DosExecRequest&, DosExecEnd*)>& child_double() {
    static std::function<int(const DosExecRequest&, DosExecEnd*)> fn;
    return fn;
}

inline int call_child_double(const DosExecRequest& request, DosExecEnd* end) {
    if (!child_double()) return 0;
    return child_double()(request, end);
}

class MachineRun : public ::testing::Test {
protected:
    DosScratch s;
    void SetUp() override {
        s.dir("tmp");
        s.file("ZAVSH", "", 0755);
        s.map("C:" + s.root);
        ASSERT_EQ(dos_chdir("C:\\"), 0);
        setenv("COMSPEC", "C:\\ZAVSH", 1);
        dos_machine_reset(DosMachineSetup{});
        dos_exec_set_double(call_child_double);
        child_double() = nullptr;
    }
    void TearDown() override {
        dos_exec_set_double(nullptr);
        child_double() = nullptr;
        unsetenv("COMSPEC");
        for (int v = 0; v < VECTOR_COUNT; ++v) runner_set_vector_flags(v, vector_default_flags(v));
        vector_clear_runtime_bits();
        runner_use_ems(1);
        runner_use_keeper(1);
        runner_overwrite_temp(0);
        runner_save_screen(0);
        runner_restore_dir(0);
        runner_set_env(nullptr);
        dos_machine_reset(DosMachineSetup{});
    }
    int run(const char* command = "COPY A B > NUL", const char* paths = "C:\\TMP") {
        return run_child(paths, 0, command);
    }
    // The files in the scratch directory `rel` (the memory files).
    std::vector<std::string> files_in(const std::string& rel) const {
        std::vector<std::string> out;
        DIR* d = opendir(s.path(rel).c_str());
        while (dirent* e = d ? readdir(d) : nullptr)
            if (e->d_name[0] != '.') out.push_back(e->d_name);
        if (d) closedir(d);
        return out;
    }
    // The program's own memory behind the stub and its own further blocks,
    // as they hold the machine's pattern.
    bool program_memory_intact() const {
        std::vector<MemoryBlock> blocks;
        if (blocks_walk(dos_psp_segment(), &blocks) != 0) return false;
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (blocks[i].owner == 0) continue;
            uint32_t from = i == 0 ? stub_end_segment() * 16u : (blocks[i].segment + 1u) * 16;
            uint32_t to = (blocks[i].segment + 1u + blocks[i].size) * 16;
            for (uint32_t a = from; a < to; ++a)
                if (mem_read8(a) != dos_pattern_byte(a)) return false;
        }
        return true;
    }
};
