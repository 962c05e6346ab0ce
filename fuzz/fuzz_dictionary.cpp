// Feeds arbitrary bytes to the dictionary loader: the bytes become ZAV.DB in
// a scratch directory, the database is opened, and every set is created,
// given a record, walked and closed. The same bytes then serve as the data
// file of each set without keys, which is walked, checked and changed.
// Errors are recorded instead of ending the run; nothing may crash, hang or
// touch memory outside its buffers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "db/data_file.h"
#include "db/db.h"
#include "db/db_state.h"
#include "db/file_names.h"
#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "fuzz/fuzz_scratch.h"
#include "screen/error_hook.h"

namespace {

int g_reports = 0;
void count_report(int, const char*) { ++g_reports; }

// The database lives on drive C:, the scratch directory; the working
// directory stays where libFuzzer was started, so that a relative corpus
// path works.
std::string scratch() { return fuzz_scratch_dir(); }

void write_host(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// Opens set s over a data file made of the fuzzed bytes.
void exercise_data_file(int s, const uint8_t* data, size_t size) {
    char name[DB_FILE_NAME_MAX + 1];
    if (!db_file_name(name, sizeof name, "ZAV", s, 1, '@', DB_EXT_DATA)) return;
    write_host(scratch() + "/" + name, data, size);
    if (!db_file_name(name, sizeof name, "ZAV", s, 0, '@', DB_EXT_DATA)) return;
    write_host(scratch() + "/" + name, data, size);
    if (!set_open(s)) return;
    for (int r = rec_first(s), n = 0; r && n < 8; r = rec_next(s), ++n) {}
    for (int r = rec_last(s), n = 0; r && n < 8; r = rec_prev(s), ++n) {}
    data_file_check(db_loaded_set(s), nullptr);
    set_record_count(s);
    rec_add(s);
    rec_update(s);
    rec_delete(s);
    rec_add(s);
    rec_goto(s, 16);
    set_close(s);
}

void exercise_set(int s, const uint8_t* data, size_t size) {
    uint8_t* buffer = set_create(s);
    if (!buffer) return;
    uint16_t length = set_record_length(s);
    for (uint16_t i = 2; i < length; ++i) buffer[i] = static_cast<uint8_t>(i * 7);
    rec_add(s);
    rec_add(s);
    for (int r = rec_first(s), n = 0; r && n < 4; r = rec_next(s), ++n) {}
    rec_delete(s);
    rec_last(s);
    int keys = set_key_count(s);
    set_close(s);
    if (keys == 0) exercise_data_file(s, data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string dir = scratch();
    FILE* f = std::fopen((dir + "/ZAV.DB").c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    int rc = db_open("C:\\ZAV", 0, 0, 0);
    if (rc != 0 && rc != 18) return 0;
    set_error_hook(count_report);
    for (int s = 0; s < 64; ++s) exercise_set(s, data, size);
    db_close();
    return 0;
}
