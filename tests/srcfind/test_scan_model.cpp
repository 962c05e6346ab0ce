// The identifier search end to end against a model of what it must find,
// written from the rules rather than from the scanner: random C-like files
// of words, blanks, comments, strings and character literals, one run of
// srcfind over all of them, and every output line compared with the
// model's (file headers, hit lines with their numbers, totals).
//
// The model: a line is a hit when an identifier of the list occurs on it
// as a word outside comments and literals; it then counts every
// whole-word occurrence on the line, inside comments and literals too.
// Words are runs of letters, digits and '_'. With the case option words
// and lines are compared in capitals. The generated texts hold no digits,
// '#' or backslashes, and never a word directly before a comment or a
// literal: the reader's rules for those are its own tests' business.
#include <cctype>
#include <map>

#include "srcfind_fixture.h"
#include "tests/support/test_random.h"

namespace {

enum { TEXT = HIT_LINE_TEXT, LINE = HIT_LINE_NUMBER };

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Whole-word occurrences of `word` in `line`.
uint32_t whole_words(const std::string& line, const std::string& word) {
    uint32_t n = 0;
    for (size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
        bool before = at > 0 && word_char(line[at - 1]);
        bool after = at + word.size() < line.size() && word_char(line[at + word.size()]);
        if (!before && !after) ++n;
    }
    return n;
}

struct ModelFile {
    std::vector<std::pair<uint32_t, std::string>> hits;   // line number, text
    uint32_t lines = 0;
    std::map<std::string, uint32_t> occurrences;          // by identifier as given
};

// The characters of the source that stand outside comments and literals,
// by the reader's rules: block comments nest ("/*" inside one opens another,
// "*" then "/" closes one level), "//" hides the rest of its line (also when
// it starts inside a block comment), a "/" that opens no comment is never a
// character of the code, and literals run to their closing quote.
struct CodeChars {
    int depth = 0;
    bool line_comment = false, slash = false, star = false, in_string = false, in_char = false;

    // The character if it stands in code, else 0.
    char take(char c) {
        if (!in_string && !in_char) {
            if (c == '*' && depth > 0 && !slash) {
                star = true;
                return 0;
            }
            if (c == '/' && star) {
                --depth;
                star = false;
                return 0;
            }
            star = false;
            if (c == '/') {
                if (slash) line_comment = true;
                slash = !slash;
                return 0;
            }
            if (c == '*' && slash) {
                ++depth;
                slash = false;
                return 0;
            }
            slash = false;
            if (depth > 0 || line_comment) return 0;
        }
        if (c == '"' && !in_char) {
            in_string = !in_string;
            return 0;
        }
        if (in_string) return 0;
        if (c == '\'') {
            in_char = !in_char;
            return 0;
        }
        return in_char ? 0 : c;
    }
};

// What the search must make of one file's text.
ModelFile model(const std::string& text, const std::vector<std::string>& idents, bool case_option) {
    ModelFile f;
    CodeChars code;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        ++f.lines;
        code.line_comment = false;
        // The words of the line that stand in code; the line end ends one.
        std::vector<std::string> code_words;
        std::string word;
        for (char c : line + "\n") {
            char k = code.take(c);
            if (k && word_char(k)) {
                word += k;
                continue;
            }
            if (k && !word.empty()) code_words.push_back(word);
            if (k) word.clear();
        }
        const std::string searched = case_option ? upper(line) : line;
        uint32_t on_line = 0;
        for (const std::string& id : idents) {
            const std::string form = case_option ? upper(id) : id;
            bool as_code = false;
            for (const std::string& w : code_words) as_code = as_code || (case_option ? upper(w) : w) == form;
            if (!as_code) continue;
            uint32_t n = whole_words(searched, form);
            f.occurrences[id] += n;
            on_line += n;
        }
        if (on_line > 0) f.hits.emplace_back(f.lines, line);
    }
    return f;
}

// A random C-like file. A word is never followed directly by a comment,
// string or character literal: the scanner takes the character that ends
// a word, so such a neighbour would not open what it opens after a blank.
std::string random_source(TestRandom& random) {
    static const char* const pieces[] = {
        "foo", "bar", "Foo", "foobar", "x", "_foo", " ", " ", "  ", "\t", ";", "(", ")", "=", "+", ".",
        "/*", "*/", "//", "/* foo */", "\"s foo\"", "\"/* bar\"", "'f'", "\"x // foo\"",
    };
    const uint32_t count = sizeof pieces / sizeof pieces[0];
    std::string text;
    const uint32_t lines = random.below(30);
    for (uint32_t l = 0; l < lines; ++l) {
        for (uint32_t p = 0, n = random.below(11); p < n; ++p) {
            std::string piece = pieces[random.below(count)];
            char first = piece[0];
            if (!text.empty() && word_char(text.back()) && (first == '/' || first == '"' || first == '\''))
                text += ' ';
            text += piece;
        }
        if (l + 1 < lines || !random.one_in(3)) text += '\n';
    }
    return text;
}

// F000.C, F001.C, ...: the order in which a wildcard finds them.
std::string file_name(size_t i) {
    std::string digits = std::to_string(i);
    return "F" + std::string(3 - std::min<size_t>(3, digits.size()), '0') + digits + ".C";
}

class ScanModel : public SrcfindRun {
protected:
    // Runs the identifier search over every file and compares all output
    // lines with the model's.
    void check(const std::vector<std::string>& files, const std::vector<std::string>& idents,
               bool case_option) {
        std::vector<std::string> args = {"*ZAV*", "*GIP*", "-tw"};
        if (case_option) args.push_back("-c");
        std::string list;
        for (const std::string& id : idents) list += (list.empty() ? "" : " ") + id;
        args.push_back(list);
        args.push_back("*.C");
        clear_set(SET_HITS);
        RunResult r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;

        std::vector<std::string> want;
        std::vector<uint32_t> want_lines;
        uint32_t lines = 0, counted_files = 0;
        std::map<std::string, uint32_t> occurrences, in_files;
        for (size_t i = 0; i < files.size(); ++i) {
            if (files[i].empty()) continue;   // neither announced nor counted
            ++counted_files;
            ModelFile m = model(files[i], idents, case_option);
            lines += m.lines;
            for (const auto& [id, n] : m.occurrences) {
                occurrences[id] += n;
                if (n) ++in_files[id];
            }
            if (m.hits.empty()) continue;
            if (!want.empty()) {
                want.push_back(std::string(80, ' '));
                want_lines.push_back(0);
            }
            want.push_back("C:\\" + file_name(i));
            want_lines.push_back(0);
            for (const auto& [number, text] : m.hits) {
                want.push_back(text);
                want_lines.push_back(number);
            }
        }
        want.push_back(std::string(80, ' '));
        char line[160];
        std::snprintf(line, sizeof line, "%u files  -  %s lines scanned", counted_files,
                      std::to_string(lines).c_str());
        want.push_back(line);
        for (const std::string& id : idents) {
            std::snprintf(line, sizeof line, "%5u occurrences of [%s] in %u files", occurrences[id], id.c_str(),
                          in_files[id]);
            want.push_back(line);
        }
        ASSERT_LT(lines, 1000u) << "the totals line would need thousands separators";
        want_lines.resize(want.size(), 0);

        std::vector<Rec> recs = records(SET_HITS);
        ASSERT_EQ(texts_of(recs, TEXT), want);
        for (size_t i = 0; i < recs.size(); ++i) EXPECT_EQ(recs[i].u32(LINE), want_lines[i]) << want[i];
    }
};

TEST_F(ScanModel, EveryHitLineAndTotalAsTheRulesSay) {
    TestRandom random(2024);
    std::vector<std::string> files;
    for (int i = 0; i < 40; ++i) {
        files.push_back(random.one_in(12) ? "" : random_source(random));
        write(file_name(i), files.back());
    }
    check(files, {"foo", "bar"}, false);
    check(files, {"Foo", "x"}, true);
}

}  // namespace
