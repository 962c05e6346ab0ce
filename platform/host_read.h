// Reading host files that come from outside (list files, the documentation
// marker, the keep file, a dictionary to compare): the open never waits (a
// pipe without a writer, a device), only a regular file is taken, and
// neither a line nor a whole file is read without a bound.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

enum HostReadResult {
    HOST_READ_OK = 0,
    HOST_READ_MISSING = 1,      // no such file (or a path through a non-directory)
    HOST_READ_NOT_REGULAR = 2,  // a directory, a pipe, a device, a socket
    HOST_READ_FAILED = 3,       // the open or a read failed otherwise (errno kept)
    HOST_READ_TOO_LONG = 4,     // the file or a line passes the bound
};

// Opens `path` for reading as a stream when it names a regular file (links
// followed). Returns HOST_READ_OK with *out set (the caller closes it), or
// the reason with *out null. The open does not block on a FIFO.
int host_open_regular(const std::string& path, std::FILE** out);

// Opens a list that comes from outside for reading as a stream: a regular
// file, or a pipe (a named FIFO, or a process substitution such as
// /dev/fd/63); "-" is standard input. The open never waits: a FIFO without
// a writer reads as empty. HOST_READ_OK with *out set (the caller closes
// it), or the reason with *out null (a directory or a device is
// HOST_READ_NOT_REGULAR).
int host_open_list(const std::string& path, std::FILE** out);

// Reads the whole regular file at `path` into *out when it holds at most
// `max_bytes` bytes. HOST_READ_OK, or the reason (*out then empty).
int host_read_file(const std::string& path, size_t max_bytes, std::string* out);

// Reads the next line of `f` into *line, without its LF. Returns 1 for a
// line, 0 at the end of the stream (no line), -1 after a read error, or 2
// for a line longer than `max_bytes`: *line then holds its first
// `max_bytes` bytes and the rest of the line has been passed over.
int host_read_line(std::FILE* f, size_t max_bytes, std::string* line);

// A few words for a result: "not a regular file", ...
const char* host_read_text(int result);
