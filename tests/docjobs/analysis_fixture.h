// A scratch database holding function analysis records: the suite's
// dictionary reset to its defaults, with helpers that add records of sets
// 4 to 7 and read their lines back.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/db_bytes.h"
#include "docjobs/analysis_records.h"
#include "shell/suite_files.h"
#include "tests/shell/shell_fixture.h"

class AnalysisScratch : public ShellScratch {
protected:
    void SetUp() override {
        ShellScratch::SetUp();
        open_database();
        reset_suite_data();
    }

    void set_analysis_number(int32_t n) {
        uint8_t* c = set_open(SET_CONFIG);
        ASSERT_EQ(rec_first(SET_CONFIG), 1);
        put_le32(c + CFG_ANALYSIS_NUMBER, static_cast<uint32_t>(n));
        rec_update(SET_CONFIG);
        set_close(SET_CONFIG);
    }

    static void put(uint8_t* r, int offset, int width, const std::string& text) {
        memset(r + offset, 0, width);
        memcpy(r + offset, text.data(), std::min<size_t>(text.size(), width));
    }

    // One record of `set` with its module, name and line at the set's own
    // offsets (the caller of a set 5 record is "caller").
    void add(int set, int32_t run, const std::string& module, const std::string& name, int32_t line) {
        uint8_t* r = set_open(set);
        rec_clear(set);
        put_le32(r + REC_ANALYSIS, static_cast<uint32_t>(run));
        switch (set) {
        case SET_CALLS:
            put(r, CALL_MODULE, 12, module);
            put(r, CALL_CALLER, 30, "caller");
            put(r, CALL_CALLED, 30, name);
            put_le32(r + CALL_LINE, static_cast<uint32_t>(line));
            break;
        case SET_FUNCTIONS:
            put(r, FUNC_MODULE, 12, module);
            put(r, FUNC_NAME, 30, name);
            put_le32(r + FUNC_LINE, static_cast<uint32_t>(line));
            break;
        default:   // sets 6 and 7 share their layout
            put(r, DEF_MODULE, 12, module);
            put(r, DEF_FUNCTION, 30, name);
            put_le32(r + DEF_LINE, static_cast<uint32_t>(line));
            break;
        }
        rec_add(set);
        set_close(set);
    }

    // "run module name@line" of every record of the set, sorted.
    std::vector<std::string> lines(int set) {
        int module = set == SET_CALLS ? CALL_MODULE : set == SET_FUNCTIONS ? FUNC_MODULE : DEF_MODULE;
        int name = set == SET_CALLS ? CALL_CALLED : set == SET_FUNCTIONS ? FUNC_NAME : DEF_FUNCTION;
        int line = set == SET_CALLS ? CALL_LINE : set == SET_FUNCTIONS ? FUNC_LINE : DEF_LINE;
        std::vector<std::string> out;
        uint8_t* r = set_open(set);
        for (int ok = rec_first(set); ok; ok = rec_next(set))
            out.push_back(std::to_string(int32_t(le32(r + REC_ANALYSIS))) + " " + text(r, module, 12) + " " +
                          text(r, name, 30) + "@" + std::to_string(int32_t(le32(r + line))));
        set_close(set);
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::string text(const uint8_t* r, int offset, int width) {
        const char* p = reinterpret_cast<const char*>(r + offset);
        return std::string(p, strnlen(p, width));
    }
};
