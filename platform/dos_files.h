// DOS file handles over host files.
//
// Every service returns -1 on failure and leaves the DOS error code in the
// byte read by dos_error(). Handles 0..4 are the standard devices (1 and 2
// write to the host's standard output and error, 3 and 4 swallow output);
// the null device NUL opens in every directory, in any case, with or
// without a trailing ':': writes to it vanish and reads find the end;
// files get 5 upwards, up to the handle count (20 until
// dos_set_handle_count). A file whose attributes show read-only cannot be
// opened for writing, created over or deleted (5).
#pragma once
#include <cstdint>

struct DosFindData;

// Access codes of dos_open: low three bits 0 read, 1 write, 2 read/write;
// sharing bits (10h..40h) and 80h (not inherited) are accepted and kept.
enum { DOS_READ = 0, DOS_WRITE = 1, DOS_READ_WRITE = 2 };
// Attributes.
enum {
    DOS_ATTR_READONLY = 0x01, DOS_ATTR_HIDDEN = 0x02, DOS_ATTR_SYSTEM = 0x04,
    DOS_ATTR_VOLUME = 0x08, DOS_ATTR_DIRECTORY = 0x10, DOS_ATTR_ARCHIVE = 0x20,
    DOS_ATTR_SHAREABLE = 0x80,
};
enum { DOS_SEEK_SET = 0, DOS_SEEK_CUR = 1, DOS_SEEK_END = 2 };

// Errors: 2, 3, 15 as dos_resolve; 4 table full; 5 a directory or other
// non-file, or writing a read-only file; 12 access code above 2.
int dos_open(const char* path, int access);                   // handle or -1
// Opens for reading (access code 0 with its sharing bits, else 12) the file
// that the last find first or find next returned into `dta`, as found:
// under its exact path (dos_find_exact_path), or through the descriptor
// that a search for reading opened for it (dos_find_first_to_read), which
// asks the host nothing more. Handle, or -1 with 2 for a record that names
// no file found (a search that has ended, a volume label), else the
// errors of dos_open.
int dos_open_found(const DosFindData* dta, int access);
int dos_create(const char* path, int attr);                   // truncates; handle or -1
int dos_create_new(const char* path, int attr);               // fails with 80 if it exists
// As dos_create_new with no attributes, for a work file that holds a copy
// of a user's text: on the host only its owner may read or write it.
int dos_create_private(const char* path);
int32_t dos_read(int handle, void* buf, uint32_t count);      // bytes read or -1
// Bytes written or -1. A count of 0 truncates the file at the position.
// A full disk is no error: the count written is smaller than asked.
int32_t dos_write(int handle, const void* buf, uint32_t count);
// New position or -1: 6 bad handle, 1 bad whence or a position before the
// start of the file (refused, not wrapped around).
int32_t dos_seek(int handle, int32_t offset, int whence);
int dos_close(int handle);                                    // 0 or -1
// Device information (DOS function 44h, 00h): DOS_DEVICE_CHAR set for a
// character device (the standard devices, a host device), clear for a disk
// file, whose reads give fewer bytes than asked only at its end. The other
// bits are not kept (0). -1 with 6 for a bad handle.
enum { DOS_DEVICE_CHAR = 0x80 };
int dos_device_info(int handle);
int dos_commit(int handle);                                   // 0 or -1 (forces the data to disk)
int dos_delete(const char* path);                             // 0 or -1
// 0 or -1: 2/3 source missing, 3 target directory missing, 5 target
// exists (never replaced), 17 target on another drive.
int dos_rename(const char* from, const char* to);
int dos_get_attr(const char* path);                           // attributes or -1
// Only read-only has a host form (the write permission bits); hidden,
// system and archive are accepted without effect; 5 for the volume or
// directory bit.
int dos_set_attr(const char* path, int attr);                 // 0 or -1

// File date and time (DOS packed words, local time) of an open handle.
int dos_get_ftime(int handle, uint16_t* date, uint16_t* time);
int dos_set_ftime(int handle, uint16_t date, uint16_t time);

// The disk buffer (see platform/disk_buffer.h): files opened from now on
// keep up to `count` blocks of 4096 bytes in memory and write changes back
// later (on close, commit, truncation, questions to the host about a file
// and at exit). 0, the default, transfers everything at once. 0, or -1
// with 1 for a count outside 0 and 2..64.
int dos_set_buffers(int count);

// For a piece of work whose files want other buffering than the program's
// setting: files opened while the scope lives keep `blocks` blocks (as
// dos_set_buffers; 0 none); the setting before comes back when it ends.
// REQUIRES: blocks is 0 or 2..64.
struct DosBufferScope {
    explicit DosBufferScope(int blocks);
    ~DosBufferScope();
    DosBufferScope(const DosBufferScope&) = delete;
    DosBufferScope& operator=(const DosBufferScope&) = delete;
    int before;
};

// The digest a read-ahead worker made of the file before this handle's
// open took it over (platform/read_ahead.h), with its context; nullptr when
// there is none, when it was taken already, or when the file is one this
// process writes through a disk buffer (the worker read the host's bytes
// only). The caller owns the digest from here on (release it with the
// function it was installed with).
void* dos_take_digest(int handle, const void** context);

// Holding the writes of a file (platform/disk_buffer.h, "Held writes"):
// from dos_hold_writes on, what any handle of this program writes to the
// handle's file stays in memory, seen by this program's reads and by no
// other program, until dos_release_writes hands it to the host at once, in
// ascending file order (the first block of the file before the others).
// For a program that changes a shared file in groups, being its only
// writer meanwhile. 0, or -1 with 6 (bad handle), 5 (not a regular file)
// or 8 (no memory).
int dos_hold_writes(int handle);
// 0, or -1 with the host's error (the writes from the failed one on are
// lost); nothing held: 0.
int dos_release_writes(int handle);
// Bytes held for the handle's file (0 when nothing is).
uint32_t dos_held_bytes(int handle);

// Writes back what the disk buffers hold (DOS function 0Dh): 0 or -1.
int dos_flush_buffers();

// The handle count (DOS function 67h): 0 or -1.
int dos_set_handle_count(int count);
int dos_handle_count();

// True when the last component of `path` names the null device: "NUL"
// in any case, with or without a trailing ':'.
bool dos_is_null_device(const char* path);

// True when both paths name one existing file (the same host file, also
// through another name or a link).
bool dos_same_file(const char* a, const char* b);

// What the last component of `path` names on the host, a link not
// followed: nothing, a regular file, a symbolic link (to a file, a
// directory or nowhere), or something else (a directory, a device). DOS
// knows no links; a service that must never write through one (a backup
// copy) asks first. -1 with the DOS error when a directory on the way is
// missing (3) or the drive is not mapped (15).
enum { DOS_NAME_FREE = 0, DOS_NAME_FILE = 1, DOS_NAME_LINK = 2, DOS_NAME_OTHER = 3 };
int dos_name_kind(const char* path);

// Test double: after `count` more successful operations of the kind, the
// next one fails with DOS error `code` (kinds: 'r' read, 'w' write,
// 'o' open/create, 's' seek); kind 'k' counts writes, and the next one
// ends the program at once by SIGKILL, as a kill from outside at that very
// moment would (`code` unused). count < 0 switches it off.
void dos_fail_after(char kind, int count, int code);

// Test double across processes: when the environment variable
// ZAV_FAULT_FILE names a file holding "KIND COUNT CODE" (for example
// "w 5 29"), every program of the suite that inherits it counts the
// successful writes to files (not to devices) in that file, and the one
// that finds COUNT at 0 fails its write with DOS error CODE and sets COUNT
// to -1, so that the fault fires once for the whole run of programs. Only
// the kind 'w' is counted so.
