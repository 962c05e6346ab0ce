// The review of a search and replace (screen 133): the output lines of set
// 8 with every hit line as the replace phase will write it (the
// replacement highlighted), a line left out with Space (its exclusion
// flag, which the phase honours), the replacement entered or changed with
// F2 (configuration offsets 2474 and 2554). Flags and texts are stored as
// they change; leaving the review says what it holds and how to apply it.
#pragma once
#include <string>
#include <vector>

// Runs the review. REQUIRES: the database open, set 8 not open. Returns
// the lines that say what the review holds and the command that applies
// it; none when set 8 holds no hits (a message is then pending).
std::vector<std::string> replace_review_run();

// The command line that applies a review: zav replace, -a for a
// replacement that is no C identifier, the identifier, the replacement,
// and the lines left out as FILE:LINE, each word quoted for a shell
// where it needs it.
std::string replace_command_text(const std::string& identifier, const std::string& replacement,
                                 const std::vector<std::string>& left_out);

// Whether `text` is a C identifier (qualified ones joined by "." or "->"
// when `qualified`), as zav replace takes a replacement without -a.
bool replace_is_identifier(const std::string& text, bool qualified);
