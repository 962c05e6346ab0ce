// The review of a search and replace (screen 133): the output lines of set
// 8 with every hit line as the replace phase will write it (the
// replacement highlighted), a line left out with Space (its exclusion
// flag, which the phase honours), the replacement entered or changed with
// F2 (configuration offsets 2474 and 2554). Flags and texts are stored as
// they change; F10 asks and then has the replace phase applied; leaving
// the review otherwise says what it holds and how to apply it.
#pragma once
#include <string>
#include <vector>

// How a review ended.
struct ReviewEnd {
    std::vector<std::string> lines;   // what the review holds and the command that applies it
    bool apply = false;               // F10 asked for the replace phase, now (the user said yes)
    bool any_text = false;            // the replacement is no C identifier (zav replace -a)
};

// Runs the review. REQUIRES: the database open, set 8 not open. `lines`
// is empty when set 8 holds no hits (a message is then pending). With
// `apply`, the exclusions and both texts are stored and the caller runs
// the replace phase (zav replace without operands).
ReviewEnd replace_review_run();

// The command line that applies a review: zav replace, -a for a
// replacement that is no C identifier, the identifier, the replacement,
// and the lines left out as FILE:LINE, each word quoted for a shell
// where it needs it.
std::string replace_command_text(const std::string& identifier, const std::string& replacement,
                                 const std::vector<std::string>& left_out);

// Whether `text` is a C identifier (qualified ones joined by "." or "->"
// when `qualified`), as zav replace takes a replacement without -a.
bool replace_is_identifier(const std::string& text, bool qualified);
