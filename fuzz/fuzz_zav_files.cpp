// The files and settings from outside that zav reads itself, each given
// the input. Byte 0 % 6 picks the reader, the rest is its input:
//   0  a child's message log (zav_child_messages, with the names of the
//      arguments put back)
//   1  a child's screen log (zav_screen_snapshots, zav_child_progress)
//   2  an "@" list file (zav_read_list): its entries hold no line end,
//      none is empty or a comment, none passes the line bound
//   3  ZAV_KEEP (zav_keep_setting): refused with a message or 1..1000
//   4  the mark of a cut-off documentation run, naming a directory below
//      the scratch directory (zav_forget_cut_off_run)
//   5  the keep file of an interrupted clean-up of set 3 (zav_keep_finish),
//      with VISUAL and EDITOR taken from the input for zav's viewer and
//      editor defaults (zav_launch_defaults): set 3 then reads without a
//      report, and the templates stay within their fields
// Nothing may crash, hang, or touch memory outside its buffers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "db/db.h"
#include "db/dict_build.h"
#include "docjobs/analysis_check.h"
#include "fuzz/fuzz_scratch.h"
#include "programs/zav/child_run.h"
#include "programs/zav/doc_commands.h"
#include "programs/zav/launch_defaults.h"
#include "programs/zav/file_args.h"
#include "programs/zav/result_keep.h"
#include "screen/error_hook.h"
#include "shell/suite_files.h"
#include "shell/suite_record_check.h"
#include "shell/suite_records.h"

namespace {

int g_reports = 0;
void count_report(int, const char*) { ++g_reports; }

void write_host(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

std::string text_of(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// A database with its sets, made once; its files written afresh per input.
std::vector<uint8_t> g_dict;

void fresh_database(const std::string& dir) {
    if (g_dict.empty()) {
        FILE* f = std::fopen((std::string(ZAV_SOURCE_DIR) + "/data/zav.dict").c_str(), "rb");
        if (!f) std::abort();
        std::string source;
        char buf[4096];
        size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) source.append(buf, got);
        std::fclose(f);
        std::string error;
        if (!dict_build(source, &g_dict, &error)) std::abort();
    }
    write_host(dir + "/ZAV.DB", g_dict.data(), g_dict.size());
    if (db_open("C:\\ZAV", 1, 0, 0) != 0) std::abort();
    set_error_hook(count_report);  // db_open installs the fatal hook
    for (int s = 0; s <= 8; ++s)
        if (set_create(s)) set_close(s);
    if (uint8_t* config = set_open(SET_CONFIG)) {
        config_defaults(config, set_record_length(SET_CONFIG), "C:\\");
        rec_add(SET_CONFIG);
        set_close(SET_CONFIG);
    }
}

void keep_file_and_editors(const std::string& dir, const uint8_t* data, size_t size) {
    size_t cut = size ? data[0] % (size + 1) : 0;
    std::string editor = text_of(data, cut);
    setenv("VISUAL", editor.substr(0, editor.find('\0')).c_str(), 1);
    setenv("EDITOR", "vi", 1);
    fresh_database(dir);
    write_host(dir + "/zav-keep-3.rec", data + cut, size - cut);
    std::string message;
    zav_keep_finish(dir, &message);
    int before = g_reports;
    if (set_open(SET_HITS)) {
        for (int r = rec_first(SET_HITS), n = 0; r == 1 && n < 100; r = rec_next(SET_HITS), ++n) {}
        set_close(SET_HITS);
    }
    if (g_reports != before) std::abort();  // a restored record its set cannot hold
    zav_launch_defaults();
    uint8_t* config = set_open(SET_CONFIG);
    if (config && rec_first(SET_CONFIG) == 1) {
        if (!std::memchr(config + CFG_EDITOR_TEMPLATE, 0, 60) || !std::memchr(config + CFG_VIEWER_TEMPLATE, 0, 60))
            std::abort();
    }
    if (config) set_close(SET_CONFIG);
    db_close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string& dir = fuzz_scratch_dir();
    set_error_hook(count_report);
    int which = data[0] % 6;
    ++data;
    --size;
    std::string path = dir + "/input";
    switch (which) {
    case 0: {
        write_host(path, data, size);
        std::vector<std::string> messages;
        std::vector<ModuleFact> facts;
        zav_module_log(path, &messages, &facts);
        for (const ModuleFact& f : facts)
            if (f.message > messages.size()) std::abort();
        zav_name_arguments_as_given(&messages, {"a.c", "@list", "/tmp/x.c"});
        break;
    }
    case 1:
        write_host(path, data, size);
        zav_screen_snapshots(path);
        break;
    case 2:
    {
        write_host(path, data, size);
        std::vector<std::string> entries, problems;
        if (!zav_read_list(path, &entries, &problems)) std::abort();
        for (const std::string& e : entries)
            if (e.empty() || e[0] == ';' || e.size() > 4096 || e.find('\n') != std::string::npos) std::abort();
        break;
    }
    case 3: {
        std::string value = text_of(data, size);
        setenv("ZAV_KEEP", value.substr(0, value.find('\0')).c_str(), 1);
        int keep = 0;
        std::string message;
        if (zav_keep_setting(&keep, &message) == 0 && (keep < 1 || keep > 1000)) std::abort();
        unsetenv("ZAV_KEEP");
        break;
    }
    case 4: {
        // The named directory lies below the scratch directory: the input
        // cannot name another ("/" is dropped from it).
        std::string rest;
        for (size_t i = 0; i < size; ++i)
            if (data[i] != '/') rest += static_cast<char>(data[i]);
        std::string marker = dir + "/" + rest;
        write_host(dir + "/marker", reinterpret_cast<const uint8_t*>(marker.data()), marker.size());
        write_host(dir + "/ZAV.HDR", nullptr, 0);
        zav_forget_cut_off_run(dir + "/marker");
        break;
    }
    default: keep_file_and_editors(dir, data, size); break;
    }
    return 0;
}
