/*
 * Opens without truncating, checks the type on the descriptor, and only then empties the file and
 * restores blocking writes. For a plain failure host_write_text reads the current errno, so it has
 * to be called before anything else changes that.
 */
#include "platform/host_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int host_create_regular(const std::string& path, std::FILE** out) {
    *out = nullptr;
    // Not emptied at the open: a file that is no regular one is left alone.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0666);
    if (fd < 0) {
        if (errno == ELOOP) return HOST_WRITE_LINK;
        // ENXIO is how a non-blocking open for writing reports a FIFO that has no reader.
        if (errno == EISDIR || errno == ENXIO) return HOST_WRITE_NOT_REGULAR;
        return HOST_WRITE_FAILED;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int result = S_ISREG(st.st_mode) ? HOST_WRITE_FAILED : HOST_WRITE_NOT_REGULAR;
        close(fd);
        return result;
    }
    if (ftruncate(fd, 0) != 0) {
        // close may overwrite errno, from which host_write_text takes its message.
        int err = errno;
        close(fd);
        errno = err;
        return HOST_WRITE_FAILED;
    }
    (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *out = fdopen(fd, "wb");
    if (!*out) {
        close(fd);
        return HOST_WRITE_FAILED;
    }
    return HOST_WRITE_OK;
}

const char* host_write_text(int result) {
    switch (result) {
    case HOST_WRITE_OK: return "written";
    case HOST_WRITE_LINK: return "a symbolic link, which is not written through";
    case HOST_WRITE_NOT_REGULAR: return "not a regular file";
    default: return std::strerror(errno);
    }
}
