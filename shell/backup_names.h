// Backup names: where a job that rewrites sources (the replace phase, the
// documentation job) keeps each original, with the configured backup
// extension.
#pragma once
#include <string>
#include <vector>

// The backup name of a source path: the extension (the text after the last
// '.', when that '.' comes after the last '\', '/' or ':') replaced by
// `extension`, or `extension` appended after a '.' when there is none.
std::string backup_name(const std::string& path, const std::string& extension);

// Which file a source path names, as a text equal for every name of the
// file: its full DOS form ("C:\DIR\NAME.EXT", upper case) when its
// directory exists, else the path in upper case.
std::string source_identity(const std::string& path);

// The backups of the sources of one run, one per source, in the order of
// `sources` (one path per file: other names of a file are the caller's to
// merge). Each is backup_name(source, extension), unless another source's
// backup would be the same file (a.c and a.h, whose backups would both be
// A.BAK): each of those keeps its original under its whole name with "."
// and the extension appended (A.C.BAK, A.H.BAK), so that no backup of the
// run overwrites another. A source whose backup would still be another's
// gets "": it has no backup of its own and is to be left unchanged.
std::vector<std::string> run_backup_names(const std::vector<std::string>& sources, const std::string& extension);
