// The FILE operands of a command turned into the files it works on, in
// the order the module reads them:
// - a directory: its C sources, recursively (*.c and *.h, or as -g GLOB
//   says), hidden files and directories left out, and inside a git work
//   tree what git ignores (unless --no-ignore), in byte order of the paths;
// - a glob with a wildcard in a directory part (fs/*/inode.c), or a "[":
//   expanded on the host as the shell would, each match then taken as an
//   operand (a directory again means its sources), in byte order;
// - a wildcard in the last part alone (src/*.c): DOS wildcards through the
//   platform's directory search, as srcfind matches them (name and
//   extension apart, case-blind), in its order;
// - @LIST: one operand a line (blanks around it ignored, empty lines and
//   lines beginning with ';' skipped), each looked for in the list's
//   directory first, then as written; "@-" reads standard input; a pipe
//   (@<(git ls-files '*.c')) is read as it comes;
// - any other name: the file, or NAME.C when there is no NAME (found
//   case-blind, as DOS finds names); a name found nowhere is kept as
//   written, for the module to report.
// A file named twice (a directory and a file in it) is taken once, where
// it comes first.
#pragma once
#include <string>
#include <vector>

struct FileArgSettings {
    std::vector<std::string> globs;   // -g GLOB in order; "!GLOB" leaves out
    bool no_ignore = false;           // --no-ignore: what git ignores is taken too
};

struct ZavFile {
    std::string host;      // absolute host path ("" for a name found nowhere)
    std::string given;     // the operand or list entry it came from, as given
    std::string dos;       // the line of a module's list that names it (file_plan.h)
};

// Expands `operands`. Every operand that yields no file (a pattern that
// matches nothing, a directory without sources, a list that cannot be
// read or names nothing) is named in *problems, one message each (without
// "zav: "). Returns false when a signal came meanwhile (the files are then
// not all there).
bool zav_expand_files(const std::vector<std::string>& operands, const FileArgSettings& settings,
                      std::vector<ZavFile>* files, std::vector<std::string>* problems);

// The entries of the list file `name` ("-": standard input), as an "@"
// operand reads them: each line up to 4096 characters (a longer one is
// named in *problems and passed over), without the blanks around it,
// empty lines and lines beginning with ';' passed over, up to a Ctrl-Z.
// false, with the reason in *problems, when the list cannot be opened (a
// directory, a device) or read to its end.
bool zav_read_list(const std::string& name, std::vector<std::string>* entries, std::vector<std::string>* problems);

// Whether a -g GLOB takes the path `rel` (relative to the directory
// walked; `dir` true for a directory, which only a "!GLOB" leaves out).
// Without a GLOB that takes files in, *.c and *.h are taken.
bool zav_glob_takes(const FileArgSettings& settings, const std::string& rel, bool dir);
