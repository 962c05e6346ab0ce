// Writing a host file that the user named (a report's device): the open
// never waits (a pipe without a reader, a device), never writes through a
// symbolic link in the last component, and takes only a regular file,
// which it creates when missing and replaces when present.
#pragma once
#include <cstdio>
#include <string>

enum HostWriteResult {
    HOST_WRITE_OK = 0,
    HOST_WRITE_LINK = 1,         // the name is a symbolic link
    HOST_WRITE_NOT_REGULAR = 2,  // a directory, a pipe, a device, a socket
    HOST_WRITE_FAILED = 3,       // the open failed otherwise (errno kept)
};

// Opens `path` for writing as a stream, emptied. Returns HOST_WRITE_OK with
// *out set (the caller closes it), or the reason with *out null.
int host_create_regular(const std::string& path, std::FILE** out);

// A few words for a result: "a symbolic link", ...
const char* host_write_text(int result);
