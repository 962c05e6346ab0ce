// Drives and DOS paths over host directories.
//
// ZAV_DRIVES maps drive letters to host directories ("X:HOSTDIR" entries
// separated by ';', optionally "X:HOSTDIR|LABEL"); unset it is "C:/". Each
// drive keeps its own current directory. A DOS path ('\' or '/', optional
// "X:", '.' and '..') is resolved to a host path component by component:
// exact name first, else the first case-insensitive match in byte order.
// Names handed back are upper case with '\'.
#pragma once
#include <string>

// Reads ZAV_DRIVES and sets the current drive and directories from the
// host working directory. Returns true, or false with a message in *err
// (malformed entry, a letter mapped twice, a label over 11 characters,
// mapped directory missing; no drive is mapped then). Labels are kept in
// upper case. Safe to call again (tests). Services called before it run it
// themselves.
bool drives_init(std::string* err);

// Drive numbers: 1 = A .. 26 = Z; 0 in arguments means the current drive.
bool drive_mapped(int drive);
std::string drive_host_root(int drive);   // host directory of the drive, "" unmapped
std::string drive_label(int drive);       // volume label, "" when none
int drive_current();                      // 1..26
// Selects the current drive; returns the number of the last possible drive
// (26). An unmapped drive leaves the current one unchanged.
int drive_select(int drive);

// Current directory of a drive in DOS form without drive and leading '\'
// ("" at the root), as DOS function 47h gives it. 0 or DOS_INVALID_DRIVE.
int dos_get_cwd(int drive, std::string* out);
// Changes the current directory of the path's drive. 0 or a DOS error
// (3 path not found, 15 invalid drive).
int dos_chdir(const char* path);
// mkdir: 3 parent missing, 5 the name exists. rmdir: 3 not a directory,
// 5 not empty or a drive root, 16 the current directory of a drive.
int dos_mkdir(const char* path);
int dos_rmdir(const char* path);

// Resolves a DOS path to the host path of an existing object, or of a
// not-yet-existing last component in an existing directory. Returns 0 or a
// DOS error (2 last component missing and must_exist, 3 a directory on the
// way missing, 15 unmapped drive).
int dos_resolve(const char* path, bool must_exist, std::string* host);

// The full DOS form ("C:\DIR\NAME.EXT", upper case) of a path whose
// directory exists. 0 or a DOS error.
int dos_full_path(const char* path, std::string* out);

// The DOS form of a host path through the drive map (the drive with the
// longest matching host prefix); "" when no drive maps it.
std::string dos_from_host(const std::string& host_path);
