// The kept values of the job forms.
#include "programs/zav/menu/form_memory.h"

#include <cstdio>

namespace {

const char kFileName[] = "ZAVFORMS.TXT";

}  // namespace

std::string form_memory_path(const std::string& data_dir) { return data_dir + "/" + kFileName; }

// Each line is split at its first "=", so a value may hold more of them: "a=b=c" gives the name
// "a" and the value "b=c". Lines without "=" or with an empty name are skipped.
FormValues form_memory_parse(const std::string& text) {
    FormValues values;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        size_t end = nl == std::string::npos ? text.size() : nl;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// Leaves out what form_memory_parse could not read back: a name with "=" would be split too early,
// and a line end would break the entry in two.
std::string form_memory_format(const FormValues& values) {
    std::string text;
    for (const auto& [name, value] : values) {
        if (name.empty() || name.find_first_of("=\n\r") != std::string::npos) continue;
        if (value.find_first_of("\n\r") != std::string::npos) continue;
        text += name + "=" + value + "\n";
    }
    return text;
}

// A file that cannot be opened gives the same empty values as an empty one.
FormValues form_memory_read(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return form_memory_parse(text);
}

// The text goes to a ".NEW" file first and is renamed over `path` only when complete, so a failed
// write leaves the old values in place.
int form_memory_write(const std::string& path, const FormValues& values) {
    std::string scratch = path + ".NEW";
    std::string text = form_memory_format(values);
    std::FILE* f = std::fopen(scratch.c_str(), "wb");
    if (!f) return 1;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that it runs even after a short write; its own failure, when buffered
    // data cannot be written out, counts too.
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(scratch.c_str(), path.c_str()) == 0) return 0;
    std::remove(scratch.c_str());
    return 1;
}
