// The file picker of the job forms (screen 143): the directories and
// files of a directory, from the working directory on; Enter opens a
// directory (".." the one above), Space marks a file or a directory (a
// directory stands for its C sources, as on the command line), F10 takes
// the marked names, Esc takes none. Hidden entries are left out.
#pragma once
#include <string>
#include <vector>

// Runs the picker. Returns the names marked, in the order they were
// marked, relative to the working directory ("src/main.c", "../lib");
// none when the user left it with Esc or a request of the menu.
std::vector<std::string> file_picker_run();
