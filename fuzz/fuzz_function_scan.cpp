// srcfunc's reading of a C source: the token stream (directives, line
// continuations, literals, comments) and the scan for definitions and
// calls, through read_module as srcfunc runs it. The input is the source.
// Every function found must have a name that fits its record and a line
// inside the file; nothing may crash, hang, or touch memory outside its
// buffers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "programs/srcfunc/module_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzz_scratch_dir();
    FILE* f = std::fopen((dir + "/M.C").c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    ModuleSet set;
    read_module("C:\\M.C", &set);
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
    for (const AnalysedModule& m : set.modules) {
        for (const auto& d : m.scan.definitions)
            if (d.name.empty() || d.name.size() > 30 || d.line < 1 || d.line > lines)
                std::abort();
    }
    return 0;
}
