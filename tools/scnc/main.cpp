// scnc: compiles screen sources into the suite's screen file.
//   scnc -o OUTPUT SOURCE...
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/scnc/source.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: scnc -o OUTPUT SOURCE...\n");
    return 2;
}

// Writes through a temporary name so that a failed run leaves no half file.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    std::string output;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0) {
            if (++i >= argc) return usage();
            output = argv[i];
        } else {
            sources.push_back(argv[i]);
        }
    }
    if (output.empty() || sources.empty()) return usage();
    std::vector<uint8_t> bytes;
    if (!compile_sources(sources, &bytes)) return 1;
    if (!write_file(output, bytes)) {
        std::fprintf(stderr, "scnc: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
