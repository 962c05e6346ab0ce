// Splitting a DOS command line into words and redirections.
#include "runner/command_text.h"

#include <strings.h>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Where the next word goes: an argument, or the file of a redirection.
enum class Target { word, input, output };

}  // namespace

int command_split(const std::string& text, CommandLine* out, std::string* error) {
    *out = CommandLine{};
    // Where the word now being collected will go. A redirection sign changes it and finish() sets
    // it back, so it holds for one file name only.
    Target target = Target::word;
    std::string word;
    bool in_word = false;     // a word has begun (also an empty quoted one)
    bool quoted = false;

    // Stores the word begun, if there is one. With none begun it leaves target alone, which is
    // what lets blanks stand between ">" and its file name.
    auto finish = [&]() {
        if (!in_word) return;
        // A later redirection of the same kind replaces the earlier name: "a >x >y" leaves "y" as
        // output.
        if (target == Target::input) out->input = word;
        else if (target == Target::output) out->output = word;
        else out->words.push_back(word);
        target = Target::word;
        word.clear();
        in_word = false;
    };
    // Ends the word in front of the sign, so "a>b" gives the word a and the file b. If target is
    // still not word after that, the previous sign got no name, as in "> >x".
    auto expect_file = [&](Target t) {
        finish();
        if (target != Target::word) return false;
        target = t;
        return true;
    };

    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c != '"') {
                word += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                word += '"';
                // Steps over the second quote of the pair, which would otherwise close the quoted
                // part: "a""b" in quotes gives a"b.
                ++i;
            } else {
                // The word goes on after the closing quote: "a b"c is the one word a bc.
                quoted = false;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            // Set at the quote itself, so that "" alone still yields an empty word.
            in_word = true;
        } else if (is_blank(c)) {
            finish();
        } else if (c == '|') {
            *error = "pipes are not supported";
            return 1;
        } else if (c == '<' || c == '>') {
            bool twice = c == '>' && i + 1 < text.size() && text[i + 1] == '>';
            if (!expect_file(c == '<' ? Target::input : Target::output)) {
                *error = "redirection without a file name";
                return 1;
            }
            if (c == '>') out->append = twice;
            // The second ">" must be skipped here, or it would be taken for a new redirection and
            // the first refused for having no file.
            if (twice) ++i;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (quoted) {
        *error = "a double quote is not closed";
        return 1;
    }
    // The end of the text also ends a word. This must come before the test of target, or "a >b"
    // would be refused.
    finish();
    if (target != Target::word) {
        *error = "redirection without a file name";
        return 1;
    }
    return 0;
}

std::string command_quote(const std::string& word) {
    bool quote = word.empty() || word.find_first_of(" \t\"<>|") != std::string::npos;
    if (!quote) return word;
    std::string text = "\"";
    for (char c : word) {
        if (c == '"') text += '"';
        text += c;
    }
    return text + '"';
}

std::string command_join(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) {
        // Testing text is enough to find the first word, because command_quote gives at least ""
        // and never an empty string.
        if (!text.empty()) text += ' ';
        text += command_quote(w);
    }
    return text;
}

CommandKind command_kind(const std::string& word) {
    if (strcasecmp(word.c_str(), "COPY") == 0) return COMMAND_COPY;
    if (strcasecmp(word.c_str(), "CLS") == 0) return COMMAND_CLS;
    return COMMAND_HOST;
}

bool command_needs_terminal(const std::string& text) {
    CommandLine line;
    std::string error;
    if (command_split(text, &line, &error) != 0) return false;
    // A text with nothing but a redirection, such as ">x", has no words either and counts as
    // needing the terminal.
    if (line.words.empty()) return true;
    // "COPY a b >log" gives false, "COPY a b" gives true because its output is empty.
    return command_kind(line.words[0]) == COMMAND_HOST || line.output.empty();
}
