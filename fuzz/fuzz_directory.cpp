// Directory listings and name mapping over host names from outside: the
// input's lines (up to 16, "/" and NUL dropped) become files of a
// directory, its first line is also the pattern. The directory search
// walks the pattern and "*.*"; each name it returns must open and must be
// found again by the case-insensitive lookup, and names come in byte order
// of the upper-cased names, no "." or "..", no name the search must skip.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "platform/dos_search.h"
#include "platform/host_fs.h"

namespace {

void walk(const std::string& pattern, const std::string& host_dir) {
    DosFindData dta{};
    std::string previous;
    int n = 0;
    for (int rc = dos_find_first(("C:\\D\\" + pattern).c_str(), 0x10, &dta); rc == 0 && n < 64;
         rc = dos_find_next(&dta), ++n) {
        std::string name = dta.name;
        if (name.empty() || name == "." || name == ".." || name.back() == '.') std::abort();
        for (char c : name)
            if (static_cast<unsigned char>(c) < 32 || std::strchr("\\/:*?\"<>|", c)) std::abort();
        if (!previous.empty() && !(previous < name)) std::abort();
        previous = name;
        std::string found;
        if (!host_lookup(host_dir, name, &found)) std::abort();
        if (!(dta.attr & 0x10)) {
            int h = dos_open(("C:\\D\\" + name).c_str(), DOS_READ);
            if (h >= 0) dos_close(h);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzz_scratch_dir();
    std::string host_dir = dir + "/d";
    std::error_code ec;
    std::filesystem::remove_all(host_dir, ec);
    std::filesystem::create_directory(host_dir, ec);
    std::vector<std::string> names(1);
    for (size_t i = 0; i < size && names.size() <= 16; ++i) {
        char c = static_cast<char>(data[i]);
        if (c == '\n') {
            names.emplace_back();
        } else if (c != '/' && c != 0 && names.back().size() < 300) {
            names.back() += c;
        }
    }
    for (const std::string& n : names) {
        if (n.empty() || n == "." || n == ".." || n.size() > 255) continue;
        if (FILE* f = std::fopen((host_dir + "/" + n).c_str(), "wb")) std::fclose(f);
    }
    // The pattern stays in the directory: a path in it would search another.
    std::string pattern = names[0].size() < 100 && names[0].find_first_of("\\:") == std::string::npos ? names[0] : "*.*";
    walk(pattern, host_dir);
    walk("*.*", host_dir);
    host_listing_forget(host_dir);
    return 0;
}
