// Host file system helpers below the DOS services: case-insensitive name
// lookup, lexical path handling, errno to DOS error codes, and the DOS
// attributes of a host file.
#pragma once
#include <string>
#include <sys/stat.h>
#include <vector>

// Case-insensitive ASCII comparison of two names.
bool host_same_name(const std::string& a, const std::string& b);

// "dir/name" without doubling the separator after a root "/".
std::string host_join(const std::string& dir, const std::string& name);
// Host path of a root directory followed by the components.
std::string host_path_of(const std::string& root, const std::vector<std::string>& parts);

// Splits a host path at '/' into its components, applying "." and ".."
// lexically (".." at the top is dropped). A relative path is taken
// relative to the host working directory first.
std::vector<std::string> host_components(const std::string& path);

// The entry of directory `dir` that `name` names: the exact name when it
// exists, else the first case-insensitive match in byte order of the host
// names, else the entry whose alias, short name or numbered spelling it is
// (platform/dos_names.h). false when there is none (or the directory
// cannot be read).
// The listings that the case-insensitive match reads are kept for the
// process and used again while the directory's times show no change.
bool host_lookup(const std::string& dir, const std::string& name, std::string* found);
// As host_lookup, from the listing of `dir` kept by an earlier lookup
// alone, when it is current for the directory's status `dir_st` (taken just
// now): 1 found, 0 no such entry; -1 when no current listing is kept (ask
// host_lookup then). Nothing is asked of the host.
int host_lookup_kept(const std::string& dir, const struct stat& dir_st, const std::string& name,
                     std::string* found);
// True when a listing of `dir` is kept (current or not).
bool host_listing_kept(const std::string& dir);
// Every entry of directory `dir` whose name is `name` in any case (from the
// same kept listings). false when the directory cannot be read.
bool host_entries_named(const std::string& dir, const std::string& name, std::vector<std::string>* names);
// The DOS name, or the short name, of the entry `host_name` (a host name
// of that directory as it is, in its own case) of directory `dir`, from
// the listings as above (a name in capitals that is its own DOS name needs
// none). false when the directory cannot be read or has no such entry.
bool host_dos_name(const std::string& dir, const std::string& host_name, std::string* dos);
bool host_short_name(const std::string& dir, const std::string& host_name, std::string* out);
// host_lookup and host_dos_name at once, from one look at the directory:
// the entry `name` names into *host, its DOS name into *dos.
bool host_dos_lookup(const std::string& dir, const std::string& name, std::string* host, std::string* dos);
// Every entry of `dir`: its host name and its DOS name, in the same order.
// false when the directory cannot be read.
bool host_dos_names(const std::string& dir, std::vector<std::string>* hosts, std::vector<std::string>* dos);
// Drops the kept listing of `dir` (after this process changed its names).
void host_listing_forget(const std::string& dir);

// DOS error code for a failed host call. ENOENT gives `not_found`
// (2 or 3 depending on what was looked up).
int host_dos_error(int err, int not_found);

// True for a file that the DOS side treats as read-only: the process may
// not write it, or none of its write permission bits is set (so that a
// privileged process sees the same read-only files as everyone else).
bool host_read_only(const std::string& path, const struct stat& st);

// DOS attributes of a host object: read-only as above, hidden for a
// leading '.', directory, archive for regular files; never system.
int host_attributes(const std::string& path, const std::string& name, const struct stat& st);
