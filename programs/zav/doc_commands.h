// The commands of zav that run the function analyzer and srcdoc: the
// analysis, the documentation job, the file times, the drive display and
// the set-up menu. Each runs its program over the data directory's
// database and returns zav's exit status (command_line.h).
#pragma once
#include <string>

#include "programs/zav/command_line.h"

// analyse FILE...: srcfunc over the files; its summary on standard output.
int zav_run_analyse(const ZavArgs& args);

// The mark of a documentation run that was cut off (the data directory's
// file naming the working directory of its ZAV.HDR) is removed, and with
// it the ZAV.HDR the run left there (one made after the mark, said on
// standard error). A marker that is no regular file, or whose first line
// is longer than any directory, names none.
void zav_forget_cut_off_run(const std::string& marker);

// document [lines|block|remove]: the comment boxes of the last analysis
// ("//" lines by default, one "/*" comment with block, none with remove:
// the old boxes are taken out). A run that srcdoc leaves with messages (a
// file it could not rewrite) ends with status 1.
int zav_run_document(const ZavArgs& args);

// file-times [FILE...]: the file-time form; with files (names, wildcards,
// @LISTFILE) the form is filled in by zav and the files get the current
// date and time.
int zav_run_file_times(const ZavArgs& args);

// drives: the drive display; when the display cannot be shown on the
// terminal, its first table is printed on standard output.
int zav_run_drives(const ZavArgs& args);

// setup: the set-up menu (it needs the terminal).
int zav_run_setup(const ZavArgs& args);
