// "@" list files that name files by absolute host paths, as `find $PWD`
// writes them. srcfind reads an entry in DOS form; on zav's drive map a
// host path such as /home/ann/src/a.c would be taken as a path on the
// current drive. zav hands such a list over as a translated copy.
#pragma once
#include <string>
#include <vector>

// When the list file named by `host_list` (a host path) holds an entry
// that is an absolute host path, or names a host file that a DOS path
// does not name as written (zav_read_as_written), writes a copy to
// `scratch` in which each such entry is its DOS form through the drive
// map, and each other entry
// the form srcfind would pick (the candidate in the list's directory when
// the directory search finds it there, else the entry as written), and
// returns true. false when the list needs no copy (or cannot be read:
// srcfind then reports it) or the copy cannot be written.
bool zav_translate_list(const std::string& host_list, const std::string& scratch);

// Replaces each "@" list file argument that names files by absolute host
// paths with a translated copy in a scratch file. Returns the copies, to
// be removed after the run.
std::vector<std::string> zav_translate_list_args(std::vector<std::string>* files);

// The message for the first "@" list file argument that exists but is no
// regular file (a directory, a pipe, a device): such a list would be read
// without end or wait for a writer. "" when there is none.
std::string zav_list_refusal(const std::vector<std::string>& files);
