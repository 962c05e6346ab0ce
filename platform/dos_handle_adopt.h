// For the platform's own services: a DOS handle for a host descriptor that
// the service opened itself, and the host descriptor behind a handle.
#pragma once

// Takes a handle for `fd`, a new (empty) regular file open for reading
// and writing; the handle owns the descriptor from now on. Handle, or -1
// with DOS error 4 when no handle is free (fd is closed then).
int dos_handle_adopt(int fd);

// The host descriptor of an open DOS handle, or -1 (a bad handle, or one
// without a host descriptor: the auxiliary and printer devices, NUL).
int dos_handle_fd(int handle);
