// dictc SOURCE OUTPUT: builds a dictionary file from its readable source.
// dictc --layout SOURCE HEADER: writes the layout header of the source
// (tools/dictc/layout_header.h); a header that would not change is left as
// it is, so that what includes it is not built again.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "db/dict_build.h"
#include "tools/dictc/layout_header.h"

namespace {

bool read_file(const char* path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

int write_layout(const char* source_path, const char* header_path) {
    std::string source, error, old;
    if (!read_file(source_path, &source)) {
        std::fprintf(stderr, "dictc: cannot read %s\n", source_path);
        return 1;
    }
    DictInfo info;
    if (!dict_describe(source, &info, &error)) {
        std::fprintf(stderr, "dictc: %s: %s\n", source_path, error.c_str());
        return 1;
    }
    const char* slash = std::strrchr(source_path, '/');
    std::string header = layout_header(info, slash ? slash + 1 : source_path);
    if (read_file(header_path, &old) && old == header) return 0;
    std::ofstream out(header_path, std::ios::binary | std::ios::trunc);
    out << header;
    out.close();
    if (!out) {
        std::fprintf(stderr, "dictc: cannot write %s\n", header_path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--layout") == 0) return write_layout(argv[2], argv[3]);
    if (argc != 3) {
        std::fprintf(stderr, "usage: dictc SOURCE OUTPUT | dictc --layout SOURCE HEADER\n");
        return 2;
    }
    std::string error;
    if (!dict_build_file(argv[1], argv[2], &error)) {
        std::fprintf(stderr, "dictc: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
