// run_child on the DOS machine: the memory written out and read back, the
// chain the child sees, the vector checks, EMS, the environment block,
// the handle table, the saved screen and mouse state, and the fatal ends.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_drivers.h"
#include "platform/dos_ems.h"
#include "platform/dos_files.h"
#include "platform/video.h"
#include "tests/runner/machine_fixture.h"

namespace {

// Overwrites all free memory of the chain the child sees, as a child
// program would use it. The environment block (owned) is left alone.
void scribble_free_memory() {
    uint32_t seg = dos_psp_segment() - 1u;
    for (;;) {
        uint32_t a = seg * 16;
        uint8_t sig = mem_read8(a);
        uint16_t owner = mem_read16(a + 1), size = mem_read16(a + 3);
        if (owner == 0)
            for (uint32_t i = 16; i < (size + 1u) * 16; ++i) mem_write8(a + i, 0xEE);
        if (sig != 'M') break;
        seg += size + 1u;
    }
}

// The blocks of the chain as the child sees it.
std::vector<MemoryBlock> chain_now() {
    std::vector<MemoryBlock> blocks;
    blocks_walk(dos_psp_segment(), &blocks);
    return blocks;
}

TEST_F(MachineRun, MemoryGoesToTheMemoryFileAndComesBackIntact) {
    std::vector<MemoryBlock> before = chain_now();
    off_t seen_size = -1;
    std::vector<MemoryBlock> seen_chain;
    child_double() = [&](const DosExecRequest&, DosExecEnd*) {
        std::vector<std::string> files = files_in("tmp");
        struct stat st;
        if (files.size() == 1 && stat(s.path("tmp/" + files[0]).c_str(), &st) == 0) seen_size = st.st_size;
        seen_chain = chain_now();
        scribble_free_memory();
        return 0;
    };
    ASSERT_EQ(run(), RUNNER_OK);
    uint32_t own_tail = before[0].segment + 1u + before[0].size - stub_end_segment();
    EXPECT_EQ(seen_size, static_cast<off_t>((own_tail + before[1].size) * 16));
    // The child saw the own block cut to PSP and stub, one free block behind.
    ASSERT_EQ(seen_chain.size(), 2u);
    EXPECT_EQ(seen_chain[0].size, stub_end_segment() - (before[0].segment + 1u));
    EXPECT_EQ(seen_chain[1].owner, 0);
    EXPECT_TRUE(program_memory_intact());
    EXPECT_EQ(chain_now().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(chain_now()[i].size, before[i].size);
    EXPECT_TRUE(files_in("tmp").empty());   // the memory file is gone
    EXPECT_EQ(runner_exit_code(), RUNNER_NO_EXIT_CODE);
}

TEST_F(MachineRun, ExitCodesOfInternalAndExternalCommands) {
    child_double() = [](const DosExecRequest& r, DosExecEnd*) {
        if (r.tail == "/c PROG") dos_exec_double_terminate(42);   // the program the interpreter ran
        return 0;
    };
    ASSERT_EQ(run("PROG"), RUNNER_OK);
    EXPECT_EQ(runner_exit_code(), 42);
    ASSERT_EQ(run("COPY A B"), RUNNER_OK);
    EXPECT_EQ(runner_exit_code(), RUNNER_NO_EXIT_CODE);
    child_double() = [](const DosExecRequest&, DosExecEnd*) { return 8; };
    EXPECT_EQ(run(), RUNNER_NO_MEMORY);
    child_double() = [](const DosExecRequest&, DosExecEnd*) { return 2; };
    EXPECT_EQ(run(), 2);
    EXPECT_TRUE(program_memory_intact());
    EXPECT_TRUE(files_in("tmp").empty());
}

TEST_F(MachineRun, TheTailAndTheEnvironmentBlockReachTheChild) {
    const char* env[] = {"PATH=C:\\BIN", "GIVEN=yes", nullptr};
    runner_set_env(env);
    std::string tail, block;
    const std::vector<std::string>* passed = nullptr;
    child_double() = [&](const DosExecRequest& r, DosExecEnd*) {
        tail = r.tail;
        passed = r.env;
        uint32_t params = far_linear(stub_address(STUB_EXEC_BLOCK));
        uint32_t env_at = mem_read16(params) * 16u;
        for (uint32_t a = env_at; a < env_at + 32; ++a) block += static_cast<char>(mem_read8(a));
        return 0;
    };
    ASSERT_EQ(run(std::string(200, 'x').c_str()), RUNNER_OK);
    EXPECT_EQ(tail, "/c " + std::string(123, 'x'));
    ASSERT_NE(passed, nullptr);
    EXPECT_EQ(*passed, (std::vector<std::string>{"PATH=C:\\BIN", "GIVEN=yes"}));
    EXPECT_EQ(block.substr(0, 23), std::string("PATH=C:\\BIN\0GIVEN=yes\0\0", 23));
    ASSERT_EQ(run(""), RUNNER_OK);   // an interactive interpreter: empty tail
    EXPECT_EQ(tail, "");
}

TEST_F(MachineRun, AHookIntoSwappedMemoryIsRefusedWithoutTheKeeper) {
    uint32_t hook = far_ptr(static_cast<uint16_t>(stub_end_segment() + 0x100), 0x20);
    dos_set_vector(0x08, hook);
    bool ran = false;
    child_double() = [&](const DosExecRequest&, DosExecEnd*) {
        ran = true;
        return 0;
    };
    EXPECT_EQ(run(), RUNNER_UNSAFE_VECTOR);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(files_in("tmp").empty());   // nothing was written
    EXPECT_EQ(dos_get_vector(0x08), hook);

    dos_keeper_install();
    uint32_t during = 0;
    child_double() = [&](const DosExecRequest&, DosExecEnd*) {
        during = dos_get_vector(0x08);
        return 0;
    };
    EXPECT_EQ(run(), RUNNER_OK);
    EXPECT_EQ(during, dos_keeper_handler(0x08));
    EXPECT_EQ(dos_get_vector(0x08), hook);
    EXPECT_TRUE(program_memory_intact());
}

TEST_F(MachineRun, SerialVectorsInSwappedMemoryMaskTheirIrqsForTheRun) {
    uint32_t hook = far_ptr(static_cast<uint16_t>(stub_end_segment() + 0x200), 0);
    dos_set_vector(0x0B, hook);
    dos_set_vector(0x0C, hook + 4);
    pic_write_mask(0xA1);
    uint8_t during = 0;
    child_double() = [&](const DosExecRequest&, DosExecEnd*) {
        during = pic_read_mask();
        return 0;
    };
    EXPECT_EQ(run(), RUNNER_OK);
    EXPECT_EQ(during, 0xA1 | 0x18);
    EXPECT_EQ(pic_read_mask(), 0xA1);
    EXPECT_EQ(dos_get_vector(0x0B), hook);
    EXPECT_EQ(dos_get_vector(0x0C), hook + 4);
}

TEST_F(MachineRun, VectorsAfterTheChildAreCheckedRestoredOrReplaced) {
    runner_set_vector_flags(0x60, VEC_CHECK_CHANGED);
    runner_set_vector_flags(0x62, VEC_REFUSE_IF_SWAPPED);
    uint32_t old61 = dos_get_vector(0x61);
    uint32_t critical = 0, break_key = 0;
    child_double() = [&](const DosExecRequest&, DosExecEnd*) {
        critical = dos_get_vector(0x24);
        break_key = dos_get_vector(0x1B);
        dos_set_vector(0x60, far_ptr(0x1234, 0x5678));   // checked: reported
        dos_set_vector(0x61, far_ptr(0x1234, 0x9ABC));   // 10h: put back
        dos_set_vector(0x1B, 0);                          // replaced by the runner: put back
        return 2;                                          // 17 wins over the EXEC error
    };
    uint32_t old1b = dos_get_vector(0x1B);
    EXPECT_EQ(run(), RUNNER_VECTOR_CHANGED);
    EXPECT_EQ(critical, stub_address(STUB_CRITICAL_HANDLER));
    EXPECT_EQ(break_key, stub_address(STUB_NOTHING_HANDLER));
    EXPECT_EQ(dos_get_vector(0x61), old61);
    EXPECT_EQ(dos_get_vector(0x1B), old1b);
    EXPECT_EQ(runner_next_changed_vector(), 0x60);
    EXPECT_EQ(runner_next_changed_vector(), 0xFFFF);

    // 02h: a handler in swapped memory refuses the run.
    dos_set_vector(0x62, far_ptr(static_cast<uint16_t>(stub_end_segment() + 1), 0));
    EXPECT_EQ(run(), RUNNER_UNSAFE_VECTOR);
    // 20h without a keeper refuses too, where the do-nothing handler would stand in.
    runner_set_vector_flags(0x62, VEC_ALWAYS_REPLACE | VEC_KEEPER_ONLY);
    EXPECT_EQ(run(), RUNNER_UNSAFE_VECTOR);
}

TEST_F(MachineRun, EmsIsUsedWhenPresentAndTheDiskOtherwiseWithoutAWord) {
    // Absent: the disk, silently.
    bool file_seen = false;
    child_double() = [&](const DosExecRequest&, DosExecEnd*) {
        file_seen = !files_in("tmp").empty();
        scribble_free_memory();
        return 0;
    };
    EXPECT_EQ(run(), RUNNER_OK);
    EXPECT_TRUE(file_seen);

    dos_ems_install(64);
    uint16_t free_during = 0;
    child_double() = [&](const DosExecRequest&, DosExecEnd*) {
        file_seen = !files_in("tmp").empty();
        free_during = dos_ems_free_pages();
        scribble_free_memory();
        return 0;
    };
    EXPECT_EQ(run(), RUNNER_OK);
    EXPECT_FALSE(file_seen);
    EXPECT_LT(free_during, 64);
    EXPECT_EQ(dos_ems_free_pages(), 64);
    EXPECT_TRUE(program_memory_intact());

    // EMS off, too old, too small, or failing half way: the disk.
    struct Case {
        int use_ems;
        uint8_t version;
        uint16_t pages;
        int fail_after;
    } cases[] = {{0, 0x40, 64, -1}, {1, 0x30, 64, -1}, {1, 0x40, 4, -1}, {1, 0x40, 64, 20}};
    for (const Case& c : cases) {
        dos_ems_install(c.pages);
        dos_ems_set_version(c.version);
        dos_ems_fail_after(c.fail_after);
        runner_use_ems(c.use_ems);
        EXPECT_EQ(run(), RUNNER_OK);
        EXPECT_TRUE(file_seen) << c.fail_after;
        EXPECT_TRUE(program_memory_intact());
        EXPECT_EQ(dos_ems_free_pages(), c.pages);
    }
}

TEST_F(MachineRun, FailuresBeforeTheChildLeaveNothingBehind) {
    // The memory file cannot be written: 12, the file deleted.
    dos_fail_after('w', 2, 29);
    EXPECT_EQ(run(), RUNNER_WRITE_FAILED);
    dos_fail_after('w', -1, 0);
    EXPECT_TRUE(files_in("tmp").empty());
    // No usable path, a file in the way: 15, 16.
    EXPECT_EQ(run("X", "C:\\NOWHERE\\"), RUNNER_NO_PATH);
    s.file("tmp/SWAP.DAT", "old");
    EXPECT_EQ(run("X", "C:\\TMP\\SWAP.DAT"), RUNNER_TEMP_EXISTS);
    runner_overwrite_temp(1);
    EXPECT_EQ(run("X", "C:\\TMP\\SWAP.DAT"), RUNNER_OK);
    EXPECT_TRUE(files_in("tmp").empty());   // used and deleted like any memory file
    // More than 255 handles: 14, the memory file deleted.
    DosMachineSetup many;
    many.handle_count = 300;
    dos_machine_reset(many);
    EXPECT_EQ(run(), RUNNER_TOO_MANY_HANDLES);
    EXPECT_TRUE(files_in("tmp").empty());
    // DOS 2 has no handle count to check.
    many.dos_major = 2;
    dos_machine_reset(many);
    EXPECT_EQ(run(), RUNNER_OK);
    EXPECT_EQ(mem_read8(far_linear(stub_address(STUB_CRITICAL_HANDLER)) + 1), 0);   // ignore under DOS 2
    // A broken chain: 7, nothing written.
    dos_machine_reset(DosMachineSetup{});
    mem_write8((dos_psp_segment() - 1u + 1u + 0x4000) * 16, 'Q');
    EXPECT_EQ(run(), RUNNER_CHAIN_BROKEN);
    EXPECT_TRUE(files_in("tmp").empty());
}

TEST_F(MachineRun, HandleTableScreenAndMouseStateComeBack) {
    dos_mouse_install(100);
    std::vector<uint8_t> mouse_before = dos_mouse_state();
    runner_save_screen(1);
    video_memory()[0] = 'S';
    bios_cursor_pos_set(3, 4);
    uint32_t handles = far_linear(far_ptr(dos_psp_segment(), 0x18));
    child_double() = [&](const DosExecRequest&, DosExecEnd*) {
        dos_mouse_state()[0] ^= 0xFF;
        video_memory()[0] = 'C';
        bios_cursor_pos_set(20, 0);
        mem_write8(handles + 5, 0x33);                       // the child's DOS uses the table
        mem_write16(far_linear(far_ptr(dos_psp_segment(), 0x32)), 99);
        return 0;
    };
    EXPECT_EQ(run(), RUNNER_OK);
    EXPECT_EQ(dos_mouse_state(), mouse_before);
    EXPECT_EQ(video_memory()[0], 'S');
    int row, col;
    bios_cursor_pos_get(&row, &col);
    EXPECT_EQ(row * 100 + col, 304);
    EXPECT_EQ(mem_read8(handles + 5), 0xFF);
    EXPECT_EQ(mem_read16(far_linear(far_ptr(dos_psp_segment(), 0x32))), 20);
    // A state above 800 bytes is not saved; without the option the screen is the child's.
    dos_mouse_install(900);
    mouse_before = dos_mouse_state();
    runner_save_screen(0);
    EXPECT_EQ(run(), RUNNER_OK);
    EXPECT_NE(dos_mouse_state(), mouse_before);
    EXPECT_EQ(video_memory()[0], 'C');
}

TEST_F(MachineRun, AMissingMemoryFileAsksForTheDiskThenEndsWithFatalTwo) {
    child_double() = [&](const DosExecRequest&, DosExecEnd*) {
        for (const std::string& f : files_in("tmp")) unlink(s.path("tmp/" + f).c_str());
        return 0;
    };
    // Ctrl-Break and Ctrl-C (1Bh, 23h) are held by the do-nothing handler
    // during every run, so the user is asked how to go on: F puts the
    // vectors back, R restarts the machine; both end with the result.
    // (The runner writes to standard output; the death test reads stderr.)
    console_use_script("x<Esc>f");
    EXPECT_EXIT((dup2(2, 1), run()), ::testing::ExitedWithCode(RUNNER_FATAL_FILE_GONE),
                "memory file in drive C:\r\nPress ESCape to abort, or any other key to retry\r\n\r\n"
                "Please insert the disk .*\r\nFATAL ERROR: The memory file is missing!\r\nDo you want to R\\)eboot");
    console_use_script("<Esc>qR");
    EXPECT_EXIT((dup2(2, 1), run()), ::testing::ExitedWithCode(RUNNER_FATAL_FILE_GONE), "R\\)eboot");
    // With the keeper holding them nobody is asked.
    dos_keeper_install();
    console_use_script("<Esc>");
    EXPECT_EXIT((dup2(2, 1), run()), ::testing::ExitedWithCode(RUNNER_FATAL_FILE_GONE), "missing!$");
}

TEST_F(MachineRun, AnEmsFailureWhileReadingBackIsFatalNine) {
    dos_ems_install(64);
    child_double() = [&](const DosExecRequest&, DosExecEnd*) {
        dos_ems_fail_after(0);
        return 0;
    };
    console_use_script("f");
    EXPECT_EXIT((dup2(2, 1), run()), ::testing::ExitedWithCode(RUNNER_FATAL_EMS), "FATAL ERROR: Unable to read EMS!");
}

}  // namespace
