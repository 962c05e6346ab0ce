// The drive map zav gives itself and the modules, and the file arguments
// it hands over in DOS form.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Drive letters of zav's own map.
enum {
    ZAV_DRIVE_ROOT = 'C',    // the host root: every host path is reachable
    ZAV_DRIVE_DATA = 'D',    // the data directory
    ZAV_DRIVE_SUITE = 'S',   // the suite directory
    ZAV_DRIVE_WORK = 'W',    // the working directory, the current drive
};

// Unless the user set ZAV_DRIVES, sets it (for zav and every child) to
// zav's own map: W: the working directory, D: the data directory, S: the
// suite directory, C: the host root, so that a DOS path holds only what
// lies below one of them however deep they are on the host. A directory
// whose host path holds ';' or '|' (which the map cannot carry) is left
// out and reached through C:. Then reads the map (drives_init). Returns 0,
// or 1 with a message when the user's map is refused.
int zav_drives_init(const std::string& data_dir, const std::string& suite_dir, std::string* message);

enum { ZAV_DOS_PATH_MAX = 64 };   // a source path as the modules open it, drive included

// What a command's files go through after a module opened them, which
// decides how long their DOS paths may be (zav_path_fits).
enum class ZavPathUse {
    opened,       // a module opens, records and shows them
    replaced,     // and the replace phase copies each to its backup and its work file over it, by set 8's names
    documented,   // and the documentation job does, by the analysis's directory and module names
};

// Whether `entry`, a line of a module's list (zav_dos_entry) that names the
// host file called `name` (its last component), serves the use: at most
// ZAV_DOS_PATH_MAX characters; for a file to be rewritten also short
// enough that both COPY commands of the job (source to backup, work file
// to source) fit a command tail, for any backup name the job plans
// (backup_name, run_backup_names, a 3-letter extension) and, for the
// documentation job, any module name of up to 12 characters. (A numbered
// backup, which the job takes beside an earlier one of other bytes, may
// still pass the limit: the job then leaves that file as it is, named.)
bool zav_path_fits(const std::string& entry, const std::string& name, ZavPathUse use);

// When zav made the map (the user did not set ZAV_DRIVES): maps further
// drive letters to host directories, so that the line of each of the
// files `hosts` (absolute host paths; "" entries are passed over) serves
// `use` (zav_path_fits) as the modules open it (zav_dos_entry): for each
// file whose path through the map does not, a directory above it (the
// highest one that makes it fit, so that files of one tree share a
// letter), as few as the files allow. When the letters do not suffice for
// a rewrite's use, the files a module could not open otherwise come first.
// The map is read again when letters were added. Returns the indices of the files that still do not fit (no
// letter left, a name too long by itself, or a user's map). *entries gets
// each file's zav_dos_entry ("" for "" hosts), as the map then stands.
std::vector<size_t> zav_drives_for(const std::vector<std::string>& hosts, ZavPathUse use,
                                   std::vector<std::string>* entries);

// The letters zav_drives_for added to zav's own map in this process, as
// entries of ZAV_DRIVES ("X:DIR;..."; "" none).
std::string zav_drives_added();

// Gives back the map that an earlier command's files were named through:
// zav's own map as zav_drives_init made it, with the entries `added`
// (zav_drives_added of that command), so that the DOS paths its records
// hold lead to the same host files again. With the user's map (ZAV_DRIVES
// set) nothing is added, and each letter of `added` must stand there for
// the same directory. 0, or 1 with a message.
int zav_drives_restore(const std::string& added, std::string* message);

// The DOS path of an existing host file through the map, in the host's own
// case where the DOS names are its names ("W:\\src\\Main.c"): DOS finds
// the exact name first, so this path opens that file even beside names
// alike but for case. "" when no drive maps it.
std::string zav_dos_path(const std::string& host);

// The line of a module's list file that names the existing host file
// `host`: its path relative to the current drive's root (the working
// directory) when it lies below it, else its DOS path (zav_dos_path); the
// module opens the file by it, and shows and records it. "" when no drive
// maps the file.
std::string zav_dos_entry(const std::string& host);

// A drive whose root is the host directory `dir` (absolute, no trailing
// '/'): one of the map, or a free letter added to it (R first), also when
// the map is the user's: a module that reads a list in that directory then
// looks for each of its names there without a walk through the host's
// directories above it. Its "X:", or "" when no letter is free.
std::string zav_drive_rooted_at(const std::string& dir);

// Whether the map is zav's own (the user did not set ZAV_DRIVES).
bool zav_drive_map_is_own();

// A file argument ("@" list files likewise) as the module gets it: a
// relative path that stays inside the working directory as written (the
// current drive stands for that directory); an absolute host path, a
// relative one with a ".." component, and the path of a host file that
// the module would not read as written (zav_read_as_written), in DOS form
// through the drive map. An argument that no drive maps is passed as
// written.
std::string zav_dos_argument(const std::string& arg);

// Whether the relative host path `path`, read as a DOS path, names the
// host file it names: it holds none of the characters a DOS path cannot
// carry (zav_may_need_dos_names), or it holds no wildcard character and
// its resolution (which takes exact host names first) leads to the same
// file. A name holding a ':' or a '\', or a device name such as nul, does
// not.
bool zav_read_as_written(const std::string& path);
// Whether the host path holds a character that a DOS path cannot carry as
// it is (a control character, one of " : * < > ? \ |) or ends in a device
// name such as nul: only such a path may name its file otherwise when read
// as a DOS path (names alike but for case are told apart by the module).
bool zav_may_need_dos_names(const std::string& path);
// Whether the DOS path `dos_path` names the host file `host_path`, as
// above.
bool zav_dos_path_names(const std::string& dos_path, const std::string& host_path);
