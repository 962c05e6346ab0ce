// The replace phase of search and replace ("*REPL*"): every source file
// with hit records in set 8 is rewritten with the identifier of the
// configuration record replaced by its replacement at the recorded
// columns, the original kept under the backup name.
#pragma once

// The job, run after startup_guard; it takes no arguments of its own.
// Returns 0, also when it stops with a message (the files finished before
// stay replaced, the one being rewritten is left unchanged). Esc and a
// line of more than 253 characters end the program with exit code 1.
int replace_sources(int argc, char** argv);
