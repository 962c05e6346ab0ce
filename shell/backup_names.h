// Backup names: where a job that rewrites sources (the replace phase, the
// documentation job) keeps each original, with the configured backup
// extension.
#pragma once
#include <string>
#include <vector>

// The backup name of a source path: the extension (the text after the last
// '.', when that '.' comes after the last '\', '/' or ':') replaced by
// `extension`, or `extension` appended after a '.' when there is none. A
// source named by an alias or a numbered spelling is taken in its own DOS
// name first (dos_long_form), so that the backup of block_validity.c
// named BLOC~CQY.C is BLOCK_VALIDITY.BAK.
std::string backup_name(const std::string& source, const std::string& extension);

// Which file a source path names, as a text equal for every name of the
// file: its full DOS form ("C:\DIR\NAME.EXT", upper case) when its
// directory exists, else the path in upper case.
std::string source_identity(const std::string& path);

// The backups of the sources of one run, one per source, in the order of
// `sources` (one path per file: other names of a file are the caller's to
// merge). Each is backup_name(source, extension), unless another source's
// backup would be the same file (a.c and a.h, whose backups would both be
// A.BAK): each of those keeps its original under its whole (long) name with "."
// and the extension appended (A.C.BAK, A.H.BAK), so that no backup of the
// run overwrites another. A source whose backup would still be another's
// gets "": it has no backup of its own and is to be left unchanged.
std::vector<std::string> run_backup_names(const std::vector<std::string>& sources, const std::string& extension);

// Where the original of `source` is kept when the backup planned for it
// (backup_name, run_backup_names) is `planned`, chosen just before the copy:
// - BACKUP_COPY: *name is free; the original is to be copied there. That is
//   `planned` when nothing stands there; when an earlier backup of other
//   bytes does, the first free of the numbered names beside it ("A.BAK",
//   then "A.1.BAK", "A.2.BAK" ...), so that no earlier original is written
//   over.
// - BACKUP_STANDS: *name (planned or numbered) already holds the source's
//   bytes: the original is kept there as it is, nothing to copy.
// - BACKUP_REFUSED: *name is a symbolic link or no regular file (a
//   directory, a device): a backup is never written through or into such
//   a name, nor past it. The caller says so and leaves the source as it
//   was. Also when no numbered name up to 999 is free (*name the last).
enum { BACKUP_COPY = 0, BACKUP_STANDS = 1, BACKUP_REFUSED = 2 };
int backup_choose(const std::string& source, const std::string& planned, std::string* name);

// The k-th numbered name of a backup name: "." and k put before its
// extension ("A.BAK" -> "A.1.BAK"), or after it when it has none.
std::string numbered_backup_name(const std::string& planned, int k);

// Whether two files hold the same bytes (false when either cannot be read
// to its end).
bool same_file_content(const std::string& a, const std::string& b);
