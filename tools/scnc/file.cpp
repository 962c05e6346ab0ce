// The screen file from its images, and the compilation of source files.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "screen/screen_file.h"
#include "tools/scnc/source.h"

namespace {

// Stores v low byte first whatever the host's byte order, over bytes that must already exist: out
// is not grown here.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

std::vector<uint8_t> build_screen_file(const std::vector<std::vector<uint8_t>>& images) {
    // With no images this stays 0 rather than -1, so the header does not hold FFFFh and the index
    // has two entries, both 24 (16 + 8): one screen of size 0.
    int highest = images.empty() ? 0 : static_cast<int>(images.size()) - 1;
    // One entry for each number from 0 to highest, plus the closing one. Images {empty, 10 bytes}
    // give highest 1 and 12 index bytes, so data starts at 28 and the entries are 28, 28, 38.
    size_t index_size = 4 * static_cast<size_t>(highest + 2);
    std::vector<uint8_t> out(16 + index_size, 0);
    const char magic[] = "NSS101";
    for (int i = 0; i < 6; ++i) out[static_cast<size_t>(i)] = static_cast<uint8_t>(magic[i]);
    out[8] = static_cast<uint8_t>(highest);
    out[9] = static_cast<uint8_t>(highest >> 8);
    // Entry n is where image n starts and entry n + 1 where it ends; a
    // missing screen starts where the next one does (size 0).
    for (int n = 0; n <= highest; ++n) {
        // Must come before the insert, while out.size() is still the start of image n. Offsets
        // count from the start of the file, header and index included.
        put32(out, 16 + 4 * static_cast<size_t>(n), static_cast<uint32_t>(out.size()));
        if (static_cast<size_t>(n) < images.size())
            out.insert(out.end(), images[static_cast<size_t>(n)].begin(), images[static_cast<size_t>(n)].end());
    }
    put32(out, 16 + 4 * static_cast<size_t>(highest + 1), static_cast<uint32_t>(out.size()));
    return out;
}

// Errors do not stop the run: the bad file or screen is skipped and the rest still checked, so one
// run reports as much as it can. ok never returns to true, and *file_bytes is left untouched
// unless everything passed.
bool compile_sources(const std::vector<std::string>& paths, std::vector<uint8_t>* file_bytes) {
    bool ok = true;
    std::vector<std::vector<uint8_t>> images;
    std::vector<std::string> defined_in;
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read\n", path.c_str());
            ok = false;
            continue;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::vector<ScreenSource> screens;
        if (!parse_screens(text.str(), path, &screens)) { ok = false; continue; }
        for (const ScreenSource& s : screens) {
            std::vector<uint8_t> image;
            if (!build_image(s, path, &image)) { ok = false; continue; }
            size_t n = static_cast<size_t>(s.number);
            // Both vectors grow together so that n indexes either; numbers skipped over stay empty
            // and become screens of size 0.
            if (images.size() <= n) { images.resize(n + 1); defined_in.resize(n + 1); }
            // A non-empty image marks the number as taken, across all paths. Screens that failed a
            // check are never stored, so they do not count as a definition.
            if (!images[n].empty()) {
                std::fprintf(stderr, "%s:%d: screen %d is already defined in %s\n", path.c_str(), s.line,
                             s.number, defined_in[n].c_str());
                ok = false;
                continue;
            }
            // What is written must load: the loader's own checks on the image.
            ScreenRecord* rec = nullptr;
            int code = screen_image_parse(image.data(), static_cast<uint32_t>(image.size()), s.number, &rec);
            // Only the code matters here; freeing before the test releases the record on both
            // outcomes.
            screen_record_free(rec);
            if (code != 0) {
                std::fprintf(stderr, "%s:%d: screen %d: the image does not load (error %d)\n", path.c_str(),
                             s.line, s.number, code);
                ok = false;
                continue;
            }
            images[n] = image;
            defined_in[n] = path;
        }
    }
    if (ok) *file_bytes = build_screen_file(images);
    return ok;
}
