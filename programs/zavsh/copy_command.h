// zavsh's COPY command: one file to another, or into a directory, the
// destination replaced whole in one step.
#pragma once
#include <string>
#include <vector>

// Runs COPY with its arguments (the words after COPY): a source, an
// optional destination (a file, a directory, or NUL; the current directory
// when left out), and the switches /A /B /V /Y /-Y, which change nothing
// here. The message of success, "        1 file(s) copied", goes to DOS
// handle `out`; errors go to standard error. Returns the exit status: 0
// copied, 1 not (a missing source, an unwritable destination, a bad
// argument). A destination made anew gets the source's permission bits,
// and its owner and group where the host allows (dos_replace_open); one
// that existed keeps its own. A destination that existed holds either its
// old contents or the source's, whatever happens during the copy; SIGINT, SIGTERM and
// SIGHUP are held back from the start of the copy for the rest of the
// program's run, so that a signal never cuts a copy short and the exit
// status always says whether the destination was replaced.
int copy_command(const std::vector<std::string>& args, int out);
