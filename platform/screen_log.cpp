// Screen log formatting and appending.
#include "platform/screen_log.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/video.h"

std::string screen_log_snapshot(const uint8_t* video, int number, const std::string& event,
                                bool attrs) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "--- screen " + std::to_string(number) + " " + event + "\n";
    for (int r = 0; r < VIDEO_ROWS; ++r) {
        // Characters sit at the even bytes: row 1, column 2 is byte (80 + 2) * 2 = 164, its
        // attribute byte 165.
        for (int c = 0; c < VIDEO_COLS; ++c) cp437_append_utf8(&out, video[(r * VIDEO_COLS + c) * 2]);
        out.push_back('\n');
    }
    if (attrs) {
        for (int r = 0; r < VIDEO_ROWS; ++r) {
            for (int c = 0; c < VIDEO_COLS; ++c) {
                uint8_t a = video[(r * VIDEO_COLS + c) * 2 + 1];
                // Background nibble first: 1Fh becomes "1F".
                out.push_back(kHex[a >> 4]);
                out.push_back(kHex[a & 15]);
            }
            out.push_back('\n');
        }
    }
    return out;
}

std::string screen_log_beep(int frequency_hz, int duration_ms) {
    return "--- beep " + std::to_string(frequency_hz) + " " + std::to_string(duration_ms) + "\n";
}

bool screen_log_append(const std::string& path, const std::string& text) {
    // O_APPEND puts each write at the end of the file as it then is, so processes sharing the log
    // do not overwrite each other. Empty text still creates the file and returns true.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text; the next pass goes on at `done`.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, or the loop might never end.
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return ok;
}
