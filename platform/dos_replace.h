// Replacing a file whole in one step: the new contents are written into a
// new file beside the old one and then renamed over it, so that whoever
// reads the file, and the file itself after a crash or a failed write,
// holds either the old contents or the new, never a mixture and never
// less than one of them.
#pragma once
#include <string>

struct DosReplace {
    int handle = -1;       // DOS handle of the new file, -1 when none is open
    std::string temp;      // host path of the new file
    std::string target;    // host path of the file it replaces
};

// Opens a new empty file beside the file that `path` names (beside the
// file a link named `path` leads to), to be written through r->handle and
// put in the target's place by dos_replace_commit. The target is a file we
// may write, or a name not yet taken in an existing directory. The new
// file gets the permission bits of the file it replaces (and its owner and
// group, where the host allows); a target not yet there takes them from
// the open file `model` when one is given (a copy keeps its original's:
// a private file stays private), else the default of a new file. Where
// the host refuses the model's group, the group gets no more than others
// have. Returns the handle, or -1 with the DOS error: 3 a directory on the
// way is missing, 5 the target is a directory or read-only or its
// directory may not be written, 4 no handle is free, 15 invalid drive.
int dos_replace_open(const char* path, DosReplace* r, int model = -1);

// Writes the new file to disk and renames it over the target: the
// target's permission bits (and owner, where the host allows) go to the
// new file first. 0, or -1 with the DOS error (the new file is removed
// then and the target left as it was).
int dos_replace_commit(DosReplace* r);

// Closes and removes the new file; the target stays as it was.
void dos_replace_cancel(DosReplace* r);
