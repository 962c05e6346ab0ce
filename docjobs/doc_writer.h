// The documentation job of srcdoc: a comment box in front of every function
// of the current analysis run, naming the function and every module and
// function that calls it; boxes of earlier runs (recognised by their marker
// lines) are removed first.
//
// The job walks set 7 by key 2 (analysis number, module, line). Each module
// is copied line by line into "ZAV.HDR" in the current directory (created
// anew; an existing file of that name stops the job), with the new boxes in
// place and the old ones left out; then the source is copied to its backup
// (same path, the extension after the last '.' of the name replaced by the
// configuration record's backup extension, default "BAK"; when two modules
// of the run would share a backup, as x.c and x.h, each keeps its original
// under its whole name, X.C.BAK and X.H.BAK; an earlier backup of other
// bytes is kept, the new one going to X.1.BAK, X.2.BAK ...; a module that
// comes out unchanged is left alone) and ZAV.HDR over the source,
// both by `COPY` through the command interpreter, and the module's stored
// line numbers are corrected (line synchronisation). A
// module whose backup or replacement failed keeps its source and its line
// numbers. ZAV.HDR is removed on every way out of the job.
#pragma once

enum { EXIT_DOC_FAILED = 1 };

// The job (after the start-up guard). The first byte of argument 3 is the
// style: 2 boxes of one "/*" comment, 3 boxes of "//" lines, any other
// value removes the old boxes and writes none, 4 doing so without the
// progress screen 41. Returns 0 after the summary on screen 66, 1 after a
// file could not be opened or written (message in the error box; the
// modules finished before stay rewritten and synchronised). Esc during the
// job, and a source line of more than 253 characters, end the program
// with exit code 1 leaving the module under way untouched.
int write_function_headers(int argc, char** argv);
