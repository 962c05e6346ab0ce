// A scratch database for the database tests: a temporary directory mapped
// as drive C (its root is C:\), a dictionary built from source text, an
// error hook that records each report instead of ending the test, and
// helpers to read the files back as bytes.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "db/db.h"
#include "db/dict_build.h"
#include "platform/disk_buffer.h"
#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "screen/error_hook.h"
#include "tests/support/scratch_dir.h"

namespace db_test {

struct Report {
    int code = 0;
    std::string detail;
};

inline std::vector<Report>& reports() {
    static std::vector<Report> list;
    return list;
}
inline void record_report(int code, const char* detail) { reports().push_back({code, detail ? detail : ""}); }
// The codes reported so far, in order.
inline std::vector<int> codes() {
    std::vector<int> out;
    for (const Report& r : reports()) out.push_back(r.code);
    return out;
}

inline uint16_t get16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}
inline uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return get16(b, at) | (static_cast<uint32_t>(get16(b, at + 2)) << 16);
}
inline void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A small database: set 1 without keys (record 16 bytes: a 32-bit number at
// 2, a 10-byte name at 6), set 2 with keys (record 20 bytes: a unique
// 32-bit number at 2, a 10-byte name at 6 with duplicates, a 16-bit word at
// 16), set 7 private without keys, set 52 without keys.
inline const char* small_dictionary() {
    return "database ZAV version 1\n"
           "set 1 length 16\n"
           "field 0 number 2 4 int32\n"
           "field 1 name 6 10 text\n"
           "set 2 length 20\n"
           "field 0 number 2 4 int32\n"
           "field 1 name 6 10 text\n"
           "field 2 word 16 2 uint16\n"
           "key 0 unique number\n"
           "key 1 duplicates name\n"
           "set 7 length 16 private\n"
           "field 0 number 2 4 int32\n"
           "set 52 length 16\n"
           "field 0 number 2 4 int32\n";
}

class DbFixture : public ::testing::Test {
protected:
    ScratchDir scratch_{"zavdb"};
    std::string root = scratch_.path().string();

    void SetUp() override {
        ASSERT_TRUE(scratch_.ok());
        char buf[4096];
        old_cwd_ = getcwd(buf, sizeof buf) ? buf : "/";
        ASSERT_EQ(chdir(root.c_str()), 0);
        setenv("ZAV_DRIVES", ("C:" + root).c_str(), 1);
        unsetenv("DBPATH");
        std::string err;
        ASSERT_TRUE(drives_init(&err)) << err;
        reports().clear();
        dos_set_handle_count(47);  // as the toolkit's start-up sets it
    }

    void TearDown() override {
        dos_fail_after('r', -1, 0);
        dos_fail_after('w', -1, 0);
        dos_fail_after('o', -1, 0);
        dos_fail_after('s', -1, 0);
        db_close();
        set_error_hook(nullptr);
        if (chdir(old_cwd_.c_str()) != 0) {
        }
        unsetenv("ZAV_DRIVES");
        unsetenv("DBPATH");
        std::string err;
        drives_init(&err);
    }

    std::string host(const std::string& name) const { return root + "/" + name; }

    // Builds a dictionary from source into the host file `name`.
    void write_dictionary(const std::string& source, const std::string& name = "ZAV.DB") {
        std::vector<uint8_t> image;
        std::string error;
        ASSERT_TRUE(dict_build(source, &image, &error)) << error;
        write_file(name, image);
    }

    // The host file helpers go behind the DOS handles: they first write the
    // disk buffers back and empty them, so each side sees the other's bytes.
    void write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
        disk_buffer_release_all();
        FILE* f = std::fopen(host(name).c_str(), "wb");
        ASSERT_NE(f, nullptr) << name;
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    std::vector<uint8_t> file_bytes(const std::string& name) const {
        disk_buffer_release_all();
        std::vector<uint8_t> out;
        FILE* f = std::fopen(host(name).c_str(), "rb");
        if (!f) return out;
        uint8_t buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
        std::fclose(f);
        return out;
    }

    bool host_exists(const std::string& name) const {
        struct stat st;
        return stat(host(name).c_str(), &st) == 0;
    }

    // Writes the dictionary, opens the database with the recording hook and
    // creates the files of the listed sets (empty).
    void open_database(const std::string& source, std::initializer_list<int> sets) {
        write_dictionary(source);
        ASSERT_EQ(db_open("ZAV", 1, 0, 0), 0);
        set_error_hook(record_report);
        for (int s : sets) {
            ASSERT_NE(set_create(s), nullptr) << "set " << s;
            set_close(s);
        }
        ASSERT_TRUE(reports().empty());
    }

    // Clears the buffer of set s, stores number (32-bit at 2) and name (at 6
    // when the set has one) and adds the record. Returns rec_add's result.
    int add_record(int s, uint32_t number, const char* name = nullptr) {
        uint8_t* b = set_buffer(s);
        rec_clear(s);
        put32(b + 2, number);
        if (name) std::snprintf(reinterpret_cast<char*>(b + 6), 10, "%s", name);
        return rec_add(s);
    }

    static uint32_t number_of(int s) {
        const uint8_t* b = set_buffer(s);
        return b[2] | (b[3] << 8) | (b[4] << 16) | (static_cast<uint32_t>(b[5]) << 24);
    }

private:
    std::string old_cwd_;
};

}  // namespace db_test
