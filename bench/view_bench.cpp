// The menu's view of a large search: a database whose set 3 holds one
// search of N hit lines (default 100 000, 250 to a file, as srcfind writes
// them: a header and a blank line around each file, the summary at the end),
// and the view's own code (programs/zav/menu) timed as the user drives it:
// opening (the first and the last line, the first page), paging down and
// up, the end, the next file, a find of a text near the end. Beside them,
// one walk of every record of the search, which is what a view that read
// the whole set would pay before it could show anything; the ratio says
// how much less the view reads.
//
// Usage: view_bench [hits [pages [scratch directory]]]
//        (defaults: 100000 hits, 200 pages, $TMPDIR)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "db/db.h"
#include "db/db_bytes.h"
#include "platform/dos_drives.h"
#include "programs/zav/menu/file_runs.h"
#include "programs/zav/menu/output_lines.h"
#include "programs/zav/menu/row_pager.h"
#include "shell/suite_records.h"

namespace fs = std::filesystem;

namespace {

enum { PAGE_ROWS = 22, HITS_PER_FILE = 250 };

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void put_text(uint8_t* r, int offset, int width, const std::string& s) {
    std::memset(r + offset, 0, static_cast<size_t>(width));
    std::memcpy(r + offset, s.data(), s.size() < size_t(width) ? s.size() : size_t(width));
}

int32_t g_line = 1;

void add(uint8_t* r, const std::string& file, int32_t line, const std::string& text) {
    rec_clear(SET_HITS);
    put_le32(r + kHitLayout.result_tag, 1);
    put_le32(r + kHitLayout.output_line, static_cast<uint32_t>(g_line++));
    put_text(r, kHitLayout.file_name, kHitLayout.file_name_size, file);
    put_text(r, kHitLayout.directory, kHitLayout.directory_size, file.empty() ? "" : "W:\\FS\\");
    put_le32(r + kHitLayout.line_number, static_cast<uint32_t>(line));
    put_text(r, kHitLayout.text, OUTPUT_TEXT_SIZE, text);
    // The cells: the text over blanks of the normal attribute.
    for (int i = 0; i < OUTPUT_BLANK_CELLS; ++i) {
        r[kHitLayout.cells + 2 * i] = i < int(text.size()) ? uint8_t(text[i]) : ' ';
        r[kHitLayout.cells + 2 * i + 1] = ATTR_NORMAL;
    }
    if (rec_add(SET_HITS) != 1) {
        std::fprintf(stderr, "view_bench: the record of output line %d was not added\n", g_line - 1);
        std::exit(1);
    }
}

void fill(int hits) {
    uint8_t* r = set_open(SET_HITS);
    std::string file, previous;
    for (int i = 0; i < hits; ++i) {
        if (i % HITS_PER_FILE == 0) {
            if (i) add(r, previous, 0, std::string(80, ' '));
            file = "FS/FILE" + std::to_string(i / HITS_PER_FILE) + ".C";
            add(r, previous, 0, file);
            previous = file;
        }
        std::string text = "    inode->i_size = block_count(sb, " + std::to_string(i) + ");";
        if (i == hits - 10) text += "  /* needle */";
        add(r, file, 10 + i % HITS_PER_FILE, text);
    }
    add(r, previous, 0, std::string(80, ' '));
    add(r, "", 0, std::to_string((hits + HITS_PER_FILE - 1) / HITS_PER_FILE) + " files  -  1,000,000 lines scanned");
    add(r, "", 0, std::to_string(hits) + " occurrences of [i_size] in 400 files");
    set_close(SET_HITS);
}

bool probe_line(void* context, int32_t line, int32_t* at, std::string* key) {
    OutputLines* o = static_cast<OutputLines*>(context);
    if (!output_seek(o, line)) return false;
    *at = output_line_number(*o);
    *key = output_file_key(*o);
    return true;
}

// Reads the rows of the window as the view draws them.
void draw(OutputLines* o, const Pager& p, const RowSource& s) {
    for (uint32_t row : pager_rows(p, s))
        if (row && output_read(o, row)) (void)output_text(*o);
}

}  // namespace

int main(int argc, char** argv) {
    int hits = argc > 1 ? std::atoi(argv[1]) : 100000;
    int pages = argc > 2 ? std::atoi(argv[2]) : 200;
    const char* tmp = argc > 3 ? argv[3] : std::getenv("TMPDIR");
    std::string dir = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/view_bench-" + std::to_string(getpid());
    fs::create_directories(dir);
    setenv("ZAV_DRIVES", ("C:" + dir).c_str(), 1);
    std::string err;
    if (!drives_init(&err)) {
        std::fprintf(stderr, "view_bench: %s\n", err.c_str());
        return 1;
    }
    fs::copy_file(fs::path(ZAV_SUITE_DIR) / "ZAV.DB", fs::path(dir) / "ZAV.DB");
    if (chdir(dir.c_str()) != 0 || db_open("C:\\ZAV", 1, 0, 0) != 0) {
        std::fprintf(stderr, "view_bench: cannot open the database in %s\n", dir.c_str());
        return 1;
    }
    for (int set = 0; set <= 8; ++set) {
        set_create(set);
        set_close(set);
    }
    auto t = Clock::now();
    fill(hits);
    double fill_ms = ms_since(t);
    db_close();
    // The view starts from a database opened afresh, as the menu opens it.
    if (db_open("C:\\ZAV", 1, 0, 0) != 0) return 1;

    OutputLines o;
    t = Clock::now();
    output_open(&o, SET_HITS, 1);
    RowSource s = output_rows(&o);
    Pager p;
    p.height = PAGE_ROWS;
    pager_home(&p, s);
    uint32_t last = s.last(s.context);
    output_read(&o, last);
    int32_t last_line = output_line_number(o);
    draw(&o, p, s);
    double open_ms = ms_since(t);

    t = Clock::now();
    for (int i = 0; i < pages; ++i) {
        pager_page(&p, s, +1);
        draw(&o, p, s);
    }
    double down_ms = ms_since(t) / pages;
    t = Clock::now();
    for (int i = 0; i < pages; ++i) {
        pager_page(&p, s, -1);
        draw(&o, p, s);
    }
    double up_ms = ms_since(t) / pages;

    t = Clock::now();
    pager_end(&p, s);
    draw(&o, p, s);
    double end_ms = ms_since(t);

    // The next file from the middle of the search.
    pager_show(&p, s, output_seek(&o, last_line / 2), 0);
    t = Clock::now();
    int jumps = 20;
    for (int i = 0; i < jumps; ++i) {
        output_read(&o, p.bar);
        int32_t next = 0;
        RunProbe probe{&o, probe_line};
        if (!run_after(probe, output_line_number(o), output_file_key(o), &next)) break;
        pager_show(&p, s, output_seek(&o, next), 1);
        draw(&o, p, s);
    }
    double jump_ms = ms_since(t) / jumps;

    // A find from the top: every record read until the needle near the end.
    pager_home(&p, s);
    t = Clock::now();
    long read = 0;
    for (uint32_t row = s.step(s.context, p.bar, +1); row; row = s.step(s.context, row, +1)) {
        ++read;
        if (output_read(&o, row) && output_text(o).find("needle") != std::string::npos) break;
    }
    double find_ms = ms_since(t);

    // A walk of the whole search, record by record in output order.
    t = Clock::now();
    long walked = 0;
    for (uint32_t row = s.first(s.context); row; row = s.step(s.context, row, +1)) {
        output_read(&o, row);
        ++walked;
    }
    double walk_ms = ms_since(t);
    output_close(&o);
    db_close();
    fs::remove_all(dir);

    std::printf("view of %d hits (%ld output lines), written in %.0f ms\n", hits, walked, fill_ms);
    std::printf("  open (first and last line, first page)  %8.2f ms\n", open_ms);
    std::printf("  page down (%d pages)                    %8.3f ms a page\n", pages, down_ms);
    std::printf("  page up                                 %8.3f ms a page\n", up_ms);
    std::printf("  end (the last page)                     %8.2f ms\n", end_ms);
    std::printf("  next file (from the middle)             %8.2f ms a jump\n", jump_ms);
    std::printf("  find near the end (%ld lines read)    %8.1f ms\n", read, find_ms);
    std::printf("  walk of every line (a view reading all) %8.1f ms\n", walk_ms);
    std::printf("  ratio open / walk of all                %8.4f\n", open_ms / walk_ms);
    return 0;
}
