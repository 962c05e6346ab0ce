// The command texts that the runner hands to the command interpreter:
// how the interpreter takes one apart into words and redirections, and how
// a program that puts a file name into one quotes it.
//
// The interpreter runs its internal commands (COPY and CLS) itself and
// any other command as a host program.
//
// Words are split at blanks and tabs. A double quote starts or ends a
// quoted part in which blanks do not split; inside one, "" stands for one
// double quote. Outside quotes, "<", ">" and ">>" redirect standard input
// and output to the file named next (blanks between allowed), and "|",
// a pipe, is refused.
#pragma once
#include <string>
#include <vector>

struct CommandLine {
    std::vector<std::string> words;
    std::string input;           // file of "<", "" none
    std::string output;          // file of ">" or ">>", "" none
    bool append = false;         // ">>"
};

// 0 with *out filled, or 1 with a message in *error (an unterminated
// quote, a redirection without a file, a pipe).
int command_split(const std::string& text, CommandLine* out, std::string* error);

// What the first word of a command names: an internal command of the
// interpreter (in any case) or a host program.
enum CommandKind { COMMAND_HOST, COMMAND_COPY, COMMAND_CLS };
CommandKind command_kind(const std::string& word);

// Whether the command may use the terminal while the interpreter runs it:
// false for an internal command whose output is redirected (it never
// reads the keyboard and writes only into its file; COPY's messages go to
// standard error, which the caller gathers) and for a text that cannot be
// split (nothing runs but the interpreter's message); true for everything
// else: a host program, an internal command writing to the screen, an
// empty command (the interactive interpreter).
bool command_needs_terminal(const std::string& text);

// A word as it goes into a command text, so that command_split gives it
// back whole: a word that holds a blank, a tab, a double quote or one of
// < > | (which would split it or redirect), or is empty, is put in double
// quotes with "" for each double quote; any other word stays as it is.
std::string command_quote(const std::string& word);

// The words quoted and joined with blanks.
std::string command_join(const std::vector<std::string>& words);
