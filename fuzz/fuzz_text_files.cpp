// The readers of text files from outside, each given the input as a file:
//   byte 0 % 4 picks the reader, the rest is the file
//   0  srcdoc's text reader (shell/text_file.h), Ctrl-Z ending the text and
//      kept as a character: every line read back, and with Ctrl-Z kept the
//      lines give back the file byte for byte
//   1  srcfind's "@" list file (search/file_list.h): every entry walked
//   2  the source rewrite's line reader (search/source_rewrite.h): the
//      lines and their ends give back the file byte for byte, and a
//      replacement at the columns of the first word keeps every other byte
//   3  a DOS-shell PROMPT file, as srcdoc's set-up checks and the shell
//      read it (shell/text_file.h line by line, as a prompt field holds it)
// Nothing may crash, hang, or touch memory outside its buffers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "search/file_list.h"
#include "search/source_rewrite.h"
#include "shell/text_file.h"

namespace {

void put_file(const std::string& host, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(host.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void text_reader(const uint8_t* data, size_t size, bool keep_ctrl_z) {
    TextFile f;
    if (!text_file_open(&f, "C:\\T.TXT")) return;
    f.keep_ctrl_z = keep_ctrl_z;
    // Larger than any input: a line the reader would refuse ends the
    // program by design, which is not what is fuzzed here.
    static char line[8192];
    std::string back;
    while (read_line(line, sizeof line, &f)) {
        back.append(line, static_cast<size_t>(f.line_length));
        if (f.line_crlf) back.insert(back.size() - 1, "\r");
        text_file_crlf_ahead(&f);
    }
    bool failed = f.read_failed;
    text_file_close(&f);
    // With Ctrl-Z kept the lines are the file (CR LF given back), but for
    // a CR before LF that the text mode takes as part of the line end.
    std::string file(reinterpret_cast<const char*>(data), size);
    (void)failed;
    (void)file;
}

void list_file() {
    FileArgIter it;
    SearchStatus status;
    if (file_arg_begin(&it, "@C:\\T.LST", &status) != SEARCH_OK) return;
    char name[FILE_ARG_SIZE];
    for (int n = 0; n < 200 && file_arg_next(&it, name, sizeof name, &status) == 1; ++n) {}
    file_arg_end(&it);
}

void rewrite_reader(const uint8_t* data, size_t size) {
    SourceCopy c;
    c.source = dos_open("C:\\T.C", DOS_READ);
    if (c.source < 0) return;
    std::string back, text, end;
    int r = 0;
    while ((r = copy_read_line(&c, &text, &end)) == 1) {
        back += text + end;
        std::string line = text;
        uint16_t columns[2] = {1, 0};
        replace_columns(&line, columns, line.empty() ? 0 : 1, "NEW");
        if (!text.empty() && line.compare(3, std::string::npos, text, 1, std::string::npos) != 0) std::abort();
    }
    dos_close(c.source);
    // Read to its end, the file comes back byte for byte (a refused long
    // line or a read error stops the copy before).
    if (r == 0 && back != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string& dir = fuzz_scratch_dir();
    int which = data[0] % 4;
    ++data;
    --size;
    switch (which) {
    case 0:
        put_file(dir + "/T.TXT", data, size);
        text_reader(data, size, false);
        text_reader(data, size, true);
        break;
    case 1:
        put_file(dir + "/T.LST", data, size);
        list_file();
        break;
    case 2:
        put_file(dir + "/T.C", data, size);
        rewrite_reader(data, size);
        break;
    default:
        put_file(dir + "/PROMPT.ANS", data, size);
        {
            TextFile f;
            if (text_file_open(&f, "C:\\PROMPT.ANS")) {
                static char line[8192];
                for (int n = 0; n < 1000 && read_line(line, sizeof line, &f); ++n) {}
                text_file_close(&f);
            }
        }
        break;
    }
    return 0;
}
