// DOS path helpers. '/' is taken exactly as '\' wherever a separator is
// looked for (Linux users type '/'); names handed back are upper case.
#pragma once
#include <cstddef>

enum {
    PATH_DIR_MAX = 66,                 // drive and directories of path_split
    PATH_NAME_MAX = 8,
    PATH_EXT_MAX = 3,
    PATH_TEXT_SIZE = 80,               // a comfortable buffer for a DOS path
};

// The directory of the running program, up to and including its last '\';
// empty when the program has no DOS path. Returns 1, or 0 (empty result)
// when it does not fit `size`.
int program_directory(char* out, size_t size);

// Replaces the drive and directory in `path` by its full form "X:\DIR\SUB"
// ("X:\" at a root). An empty path or a lone "X:" is that drive's current
// directory. Returns 1, or 0 (path unchanged) when the directory does not
// exist or the result does not fit `size`.
int path_absolute(char* path, size_t size);
// The directory part of `path` (before its last separator, or through the
// ':' of a lone drive) made absolute, without a trailing '\': the root of C
// is "C:", so that appending "\NAME" always gives a good path. Returns 1,
// or 0 with `out` empty when the directory does not exist or does not fit.
int path_directory(const char* path, char* out, size_t size);
// Splits `path` into drive and directories (before the last separator, at
// most 66 characters, a lone root keeps its '\'), name (at most 8) and
// extension (at most 3), all upper-cased, the directory with '\' as its
// separator. Any of the outputs may be null; each must hold its maximum + 1
// bytes.
void path_split(const char* path, char* dir, char* name, char* ext);
