// zavsh's readers of outside text. Byte 0 % 3 picks:
//   0  a command line (runner/command_text.h): split into words and
//      redirections; the words quoted and joined split back to themselves
//   1  a DOS PROMPT text turned into a host shell's prompt, in bash's form
//      and the plain one: no piece of the text may reach the prompt string
//      itself, where the shell would expand it
//   2  COPY of a work file (ZAV.RPL, ZAV.HDR, the source rewritten or
//      documented) onto a source: the destination holds the work file's
//      bytes, exactly
// Nothing may crash, hang, or touch memory outside its buffers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "platform/dos_files.h"
#include "programs/zavsh/copy_command.h"
#include "programs/zavsh/interactive.h"
#include "runner/command_text.h"

namespace {

std::string read_host(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, got);
    std::fclose(f);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string& dir = fuzz_scratch_dir();
    int which = data[0] % 3;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (which) {
    case 0: {
        CommandLine line;
        std::string error;
        if (command_split(text, &line, &error) == 0) {
            CommandLine again;
            if (command_split(command_join(line.words), &again, &error) != 0 || again.words != line.words)
                std::abort();
        }
        (void)command_needs_terminal(text);
        break;
    }
    case 1: {
        std::string prompt = text.substr(0, text.find('\0'));
        for (bool bash : {true, false}) {
            HostPrompt p = prompt_for_shell(prompt, bash, 'C');
            // Only references to the variables, the directory and the
            // shell's own escapes.
            for (char c : p.ps1)
                if (!std::strchr("${}ZAVSH_P0123456789\\[]wtdPWD", c)) std::abort();
        }
        break;
    }
    default: {
        FILE* f = std::fopen((dir + "/ZAV.RPL").c_str(), "wb");
        if (!f) std::abort();
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        int out = dos_open("NUL", DOS_WRITE);
        if (copy_command({"C:\\ZAV.RPL", "C:\\SOURCE.C"}, out) != 0) std::abort();
        dos_close(out);
        if (read_host(dir + "/SOURCE.C") != text) std::abort();
        break;
    }
    }
    return 0;
}
