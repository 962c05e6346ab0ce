// The files of a populated database, one at a time replaced by the input,
// read as every program of the suite reads them: the database is opened
// (which undoes a leftover transaction journal), repaired when it is
// marked (the change marks of the dictionary and of each set decide that),
// and every set is walked in every key. Input:
//   byte 0 % 6  the file replaced: 0 the transaction journal ZAV99@.DAT,
//               1 ZAV03.DAT (hits, two keys), 2 ZAV05.DAT (calls, three
//               keys), 3 ZAV03.IDX, 4 ZAV08.DAT, 5 ZAV00.DAT (no keys)
//   byte 1 % 3  the dictionary's flag word: 0 clean, 1 corrupt, 2 changing
//   the rest    the file's bytes
// Errors are counted, never fatal. After the repair, a database that it
// calls clean must open clean, walk without a report and be repaired with
// nothing to mend.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "db/db.h"
#include "db/dict_build.h"
#include "db/repair.h"
#include "docjobs/analysis_check.h"
#include "fuzz/fuzz_scratch.h"
#include "screen/error_hook.h"
#include "shell/suite_record_check.h"
#include "shell/suite_records.h"

namespace {

int g_reports = 0;
void count_report(int, const char*) { ++g_reports; }

std::map<std::string, std::vector<uint8_t>> g_template;  // file name -> bytes

std::vector<uint8_t> read_host(const std::string& path) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + got);
    std::fclose(f);
    return out;
}

void write_host(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// A hit line of set 3 as the search writes it.
void fill_hit(uint8_t* r, int tag, int line, const char* text) {
    const OutputLayout& l = kHitLayout;
    std::memset(r + 2, 0, 908);
    put_le32(r + l.result_tag, static_cast<uint32_t>(tag));
    put_le32(r + l.output_line, static_cast<uint32_t>(line));
    std::strcpy(reinterpret_cast<char*>(r + l.file_name), "C:\\A.C");
    std::strcpy(reinterpret_cast<char*>(r + l.directory), "C:\\");
    put_le32(r + l.line_number, static_cast<uint32_t>(line));
    std::strcpy(reinterpret_cast<char*>(r + l.text), text);
    for (int i = 0; i < OUTPUT_BLANK_CELLS; ++i) {
        r[l.cells + 2 * i] = ' ';
        r[l.cells + 2 * i + 1] = ATTR_NORMAL;
    }
    for (size_t i = 0; text[i]; ++i) r[l.cells + 2 * i] = static_cast<uint8_t>(text[i]);
}

void build_template() {
    const std::string& dir = fuzz_scratch_dir();
    std::string source;
    {
        std::vector<uint8_t> s = read_host(std::string(ZAV_SOURCE_DIR) + "/data/zav.dict");
        source.assign(s.begin(), s.end());
    }
    std::vector<uint8_t> dict;
    std::string error;
    if (!dict_build(source, &dict, &error)) std::abort();
    write_host(dir + "/ZAV.DB", dict.data(), dict.size());
    suite_record_checks_install();
    analysis_record_checks_install();
    if (db_open("C:\\ZAV", 1, 0, 0) != 0) std::abort();
    set_error_hook(count_report);
    for (int s = 0; s <= 8; ++s) {
        uint8_t* r = set_create(s);
        if (!r) std::abort();
        if (s == 3) {
            for (int n = 1; n <= 150; ++n) {
                fill_hit(r, 1 + n / 60, n, n % 3 ? "int alpha;" : "alpha = beta;");
                rec_add(3);
            }
        }
        set_close(s);
    }
    db_close();
    for (const char* name : {"ZAV.DB", "ZAV00.DAT", "ZAV01.DAT", "ZAV01.IDX", "ZAV02.DAT", "ZAV03.DAT",
                             "ZAV03.IDX", "ZAV04.DAT", "ZAV04.IDX", "ZAV05.DAT", "ZAV05.IDX", "ZAV06.DAT",
                             "ZAV06.IDX", "ZAV07.DAT", "ZAV07.IDX", "ZAV08.DAT", "ZAV08.IDX"})
        g_template[name] = read_host(dir + "/" + name);
}

// Walks every set in every key; the number of reports it caused.
int walk_all() {
    int before = g_reports;
    for (int s = 0; s <= 8; ++s) {
        if (!set_open(s)) continue;
        int keys = set_key_count(s);
        for (int k = 0; k < (keys ? keys : 1); ++k) {
            if (keys) set_select_key(s, k);
            for (int r = rec_first(s), n = 0; r == 1 && n < 400; r = rec_next(s), ++n) {}
            for (int r = rec_last(s), n = 0; r == 1 && n < 20; r = rec_prev(s), ++n) {}
        }
        set_close(s);
    }
    return g_reports - before;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_template.empty()) build_template();
    if (size < 2) return 0;
    const char* kFiles[] = {"ZAV99@.DAT", "ZAV03.DAT", "ZAV05.DAT", "ZAV03.IDX", "ZAV08.DAT", "ZAV00.DAT"};
    const char* target = kFiles[data[0] % 6];
    const std::string& dir = fuzz_scratch_dir();
    for (const auto& [name, bytes] : g_template) write_host(dir + "/" + name, bytes.data(), bytes.size());
    std::remove((dir + "/ZAV99@.DAT").c_str());
    std::vector<uint8_t> dict = g_template["ZAV.DB"];
    dict[10] = static_cast<uint8_t>(data[1] % 3);
    write_host(dir + "/ZAV.DB", dict.data(), dict.size());
    write_host(dir + "/" + target, data + 2, size - 2);

    int rc = db_open("C:\\ZAV", 1, 0, 0);
    if (rc != 0 && rc != 18) return 0;
    set_error_hook(count_report);  // db_open installs the fatal hook
    if (rc == 0) walk_all();
    RepairReport report;
    int repaired = db_repair(&report);
    set_error_hook(count_report);
    if (repaired == 0) {
        // Repaired clean: it reads without a report, and a second repair
        // finds nothing to mend.
        if (walk_all() != 0) std::abort();
        RepairReport again;
        if (db_repair(&again) != 0) std::abort();
        set_error_hook(count_report);
        for (const SetRepair& r : again.sets)
            if (r.outcome != REPAIR_SOUND) std::abort();
    }
    db_close();
    return 0;
}
