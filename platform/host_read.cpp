/*
 * Opens host files without waiting, checks the type on the open descriptor rather than on the
 * path, and hands the descriptor on as a stdio stream. Both openers switch it back to blocking
 * before wrapping it, so later reads wait for data as usual. host_read_file closes the stream it
 * opens, while host_read_line works on a stream that stays its caller's.
 */
#include "platform/host_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int host_open_regular(const std::string& path, std::FILE** out) {
    *out = nullptr;
    // O_NONBLOCK lets the open of a FIFO return without a writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? HOST_READ_MISSING : HOST_READ_FAILED;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int result = S_ISREG(st.st_mode) ? HOST_READ_FAILED : HOST_READ_NOT_REGULAR;
        close(fd);
        return result;
    }
    (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *out = fdopen(fd, "rb");
    if (!*out) {
        close(fd);
        return HOST_READ_FAILED;
    }
    return HOST_READ_OK;
}

int host_open_list(const std::string& path, std::FILE** out) {
    *out = nullptr;
    // A duplicate, numbered 3 or above, lets the caller close the stream while descriptor 0 stays
    // open; the two still share offset and status flags.
    int fd = path == "-" ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3)
                         : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? HOST_READ_MISSING : HOST_READ_FAILED;
    struct stat st;
    bool fstat_ok = fstat(fd, &st) == 0;
    // Standard input may also be a terminal: the user types the names.
    bool taken = fstat_ok && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || (path == "-" && S_ISCHR(st.st_mode)));
    if (!taken) {
        close(fd);
        return fstat_ok ? HOST_READ_NOT_REGULAR : HOST_READ_FAILED;
    }
    (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *out = fdopen(fd, "rb");
    if (!*out) {
        close(fd);
        return HOST_READ_FAILED;
    }
    return HOST_READ_OK;
}

int host_read_file(const std::string& path, size_t max_bytes, std::string* out) {
    out->clear();
    std::FILE* f = nullptr;
    int rc = host_open_regular(path, &f);
    if (rc) return rc;
    char block[8192];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) {
        // Tested before the append, so *out never passes the bound: with 10000, after a block of
        // 8192, 1808 more bytes fit and 1809 are refused.
        if (out->size() + got > max_bytes) {
            rc = HOST_READ_TOO_LONG;
            break;
        }
        out->append(block, got);
    }
    if (!rc && std::ferror(f)) rc = HOST_READ_FAILED;
    std::fclose(f);
    if (rc) out->clear();
    return rc;
}

int host_read_line(std::FILE* f, size_t max_bytes, std::string* line) {
    line->clear();
    bool any = false, long_line = false;
    for (int c; (c = std::getc(f)) != EOF;) {
        any = true;
        if (c == '\n') return long_line ? 2 : 1;
        // With max_bytes 3, "abcde" and its LF leave "abc" and return 2, and the next call starts
        // on the following line.
        if (line->size() < max_bytes)
            line->push_back(static_cast<char>(c));
        else
            long_line = true;
    }
    if (std::ferror(f)) return -1;
    // An empty line has already returned 1 at its LF, so 0 means that not one byte was left; a
    // last line without LF still counts.
    if (!any) return 0;
    return long_line ? 2 : 1;
}

const char* host_read_text(int result) {
    switch (result) {
    case HOST_READ_OK: return "read";
    case HOST_READ_MISSING: return "not found";
    case HOST_READ_NOT_REGULAR: return "not a regular file";
    case HOST_READ_TOO_LONG: return "too long";
    default: return "cannot be read";
    }
}
