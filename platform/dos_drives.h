// Drives and DOS paths over host directories.
//
// ZAV_DRIVES maps drive letters to host directories ("X:HOSTDIR" entries
// separated by ';', optionally "X:HOSTDIR|LABEL"); unset it is "C:/". Each
// drive keeps its own current directory. A DOS path ('\' or '/', optional
// "X:", '.' and '..') is resolved to a host path component by component:
// exact name first, else the first case-insensitive match in byte order,
// else the entry an alias or a numbered spelling names
// (platform/dos_names.h). A last component NUL is the null device, never a
// host file. Names handed back are DOS names (upper case) with '\'.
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
// longest matching host prefix), each component its DOS name
// (platform/dos_names.h); "" when no drive maps it.
std::string dos_from_host(const std::string& host_path);

// A DOS path as it stands (relative or not, its separators kept) with
// each component that names an entry replaced by that entry's DOS name:
// "src/xt_dscp.h" is "SRC/XT_D~LPC.H" where src also holds xt_DSCP.h.
// Components after one that names nothing, and every path made only of
// names in capitals that a DOS path carries, are given in capitals. The
// directory part of the path named last is kept with its DOS names (a
// search names the files of one directory one after the other): they are
// taken again for the same text on the same drive and current directory.
std::string dos_name_path(const std::string& path);

// The short name (at most 8.3 characters) of the existing file or
// directory that `path` names. 0 or a DOS error as dos_resolve.
int dos_short_name(const char* path, std::string* out);

// `path` with its last component in the DOS name of the entry it names
// (the long name of an alias or a numbered spelling: BLOC~CQY.C is
// BLOCK_VALIDITY.C); the path as given when it names nothing.
std::string dos_long_form(const std::string& path);
