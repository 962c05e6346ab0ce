// dictc SOURCE OUTPUT: builds a dictionary file from its readable source.
#include <cstdio>
#include <string>

#include "db/dict_build.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dictc SOURCE OUTPUT\n");
        return 2;
    }
    std::string error;
    if (!dict_build_file(argv[1], argv[2], &error)) {
        std::fprintf(stderr, "dictc: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
