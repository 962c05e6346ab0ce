// The C source reader: the current line of a source file, its preparation
// (trimming, blank normalisation, the upper-case copy), the character
// reader that skips comments, string literals and character literals, the
// tokenizer, and the file name of an include line.
//
// Lexical rules kept exactly, because the scanners' results depend on them:
// block comments nest; "//" inside a block comment hides the rest of its
// line even after the block comment has ended; a backslash hides the next
// character anywhere (inside comments and outside literals too) and is never
// returned itself; a '/' that starts no comment is never returned; a literal
// not closed on its line goes on over the following lines; every line end is
// seen twice (before and after the next line is read), so a backslash at the
// end of a line hides only the first sighting and the line end still
// separates words.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "search/search_form_scan.h"
#include "search/line_reader.h"
#include "search/search_result.h"
#include "shell/suite_records.h"

enum {
    SOURCE_LINE_SIZE = 255,  // line buffer of a source line, with its line end
    TOKEN_MAX = 80,          // characters kept of one word
    TOKEN_SIZE = TOKEN_MAX + 1,
    READER_WATCH_MAX = SEARCH_FORM_SET_MAX,
};

struct SourceReader {
    LineReader in;
    // The current line with its line end; zero from the end of its text to
    // the end of the buffer, so that a copy of the whole buffer is the same
    // for the same text.
    char line[SOURCE_LINE_SIZE + 1] = {};
    char upper[SOURCE_LINE_SIZE + 1] = {};  // capitals copy (case option only)
    int length = 0;           // bytes of `line` before its terminating zero
    int raw_length = 0;       // bytes the last read wrote (zeroed before the next)
    int end_pos = 0;          // index of the line end: the '\n', or the zero of
                              // a line without one
    int cursor = 0;           // next character to take
    bool end_taken = false;   // the line end under the cursor was taken once
    bool finished = false;    // the character reader met the end of the file
    bool normalise_pending = false;  // blank normalisation of the line still to do
    uint32_t line_number = 0; // of the current line within the file, from 1
    uint32_t total_lines = 0; // lines read in all files
    uint8_t highlight[256] = {};  // attribute per column (ATTR_NORMAL, ATTR_MATCHED)

    // Switches that shape a line (set by the job from its options).
    bool case_option = false; // keep an upper-case copy; matching on capitals
    bool trim = true;         // remove blanks at both ends (off with T)
    bool normalise = true;    // normalise_blanks (off with W)
    bool qualified = false;   // "-", "." and ">" are identifier characters too

    // Forms whose presence on a line may make a word of it match (see
    // reader_watch); none: every line is read word by word.
    SearchFormSet watch;
    bool watch_all = false;   // a form could not be watched: pass over no line
    bool watch_auto = true;   // the identifier matcher may watch its forms
    bool pass_comments = true;          // lines inside a block comment may be passed over in the block
    const void* watch_owner = nullptr;  // whose forms are watched, and which
    uint32_t watch_version = 0;         // version of them
    int8_t quiet = -1;  // the current line holds no watched form (1), does (0), not known (-1)
    // While forms are watched, next_token passes over the words of quiet
    // lines; total_lines when the last of them was passed that next_token
    // would have returned (0: none since the caller took the value).
    uint32_t passed_word_lines = 0;
    // With poll_bytes set, next_token returns 2 (no word) once that many
    // bytes of input have passed since it last returned, so that the caller
    // can look at the keyboard; poll_from is where that count starts.
    uint32_t poll_bytes = 0;
    uint64_t poll_from = 0;

    SearchStatus status;      // the failure that ended a read early
    char name[SEARCH_STATUS_TEXT] = {};  // the file, named in a read failure
};

// Identifier characters: letters, digits and '_' (never above 127); with
// `qualified` also '-', '.' and '>'. Returns a 256-entry table of 0/1.
const uint8_t* ident_class(bool qualified);

// Attaches the reader to an open DOS handle (owned by the caller) and
// clears its line state. Counters and switches are kept. `name` names the
// file in the message of a read failure.
void reader_attach(SourceReader* r, int handle, const char* name = "");
// As reader_attach, for a file a read-ahead worker reads.
void reader_attach_source(SourceReader* r, ReadAheadSource* source, const char* name = "");

// Reads the next line into the current line, unprepared, with the cursor at
// its start. LINE_READ, LINE_END, or LINE_ERROR with r->status set.
int reader_read_line(SourceReader* r);

// Trimming, blank normalisation and the upper-case copy, as the switches say.
void prepare_line(SourceReader* r);
// Tabs become blanks, runs of blanks become one, no blank after '[' and
// none before ']'. The cursor stays on the same character. REQUIRES:
// r->length is that of the line's text.
void normalise_blanks(SourceReader* r);
// Lines read by the character reader are normalised when first needed: a
// word of the line is returned, or include_name reads it. Both do it
// themselves; call this before reading the line some other way while the
// character reader is on it. Normalisation never changes which words a line
// without a backslash yields.
void reader_settle_line(SourceReader* r);

// Watching: with forms watched, next_token passes over every line that
// holds none of them, no '#' and no character special to the reader (quotes,
// '/', backslash), without returning its words: none of them could match.
// The forms must stay in place while watched (the identifier table's do);
// they are looked for in reader_search_line.
void reader_watch(SourceReader* r, const char* form);
void reader_watch_clear(SourceReader* r);
// True when reading the current line and the unread bytes of the block
// word by word could change nothing but the line count: neither holds a
// watched form (compared with capitals under the case option), and no '#'
// in them can become an "#include" word whose delimiter is refused or, with
// `follow_includes`, whose name is queued. With the rest of the file in the
// block (line_reader_load) no word of the file can then match: every
// occurrence that counts lies on a prepared line, and preparing a line
// never brings a form together. False whenever watching is off or the file
// holds a zero byte.
bool reader_rest_is_cold(SourceReader* r, bool follow_includes);
// Sets every column of the highlight map to ATTR_NORMAL.
void highlight_clear(SourceReader* r);
// The line that matching searches: the capitals copy under the case option.
inline const char* reader_search_line(const SourceReader* r) {
    return r->case_option ? r->upper : r->line;
}

// The next character outside comments and literals. At the end of the file
// (or after a read failure, which leaves r->status set) sets *eof and
// returns 0. Reading a new line adds 1 to line_number and total_lines and
// prepares the line (its normalisation left to reader_settle_line).
int next_code_char_slow(SourceReader* r, bool* eof);
// Characters that are not plain at the start of a request: the backslash,
// '/', the two quote characters.
extern const std::array<uint8_t, 256> kLexSpecial;
inline int next_code_char(SourceReader* r, bool* eof) {
    if (r->cursor < r->end_pos) {
        unsigned char c = static_cast<unsigned char>(r->line[r->cursor]);
        if (!kLexSpecial[c]) {
            r->cursor++;
            return c;
        }
    }
    return next_code_char_slow(r, eof);
}

// The next word into `token` (TOKEN_SIZE bytes; at most TOKEN_MAX
// characters kept, the rest of a longer word taken and dropped). A word
// starts with a letter, '_', '0' or '#' and goes on over identifier
// characters; the character that ends it is consumed. Words that begin with
// '0' (numbers) and with '#' (other than exactly "#include") are dropped.
// "#include" directly followed by '<' or '"' ends before the delimiter, so
// that include_name finds it. With forms watched, words of lines holding
// none of them are passed over: none of them could match. Returns 1 with a
// word (*eof may be set when the file ended right after it), 0 at the end
// of the file, -1 on a read failure (r->status), 2 without a word when
// r->poll_bytes of input have passed since the last return (call again to
// go on).
int next_token(SourceReader* r, char* token, int* length, bool* eof);

// Reads the file name of an include line from the cursor into `name`
// (`size` bytes): blanks and tabs are skipped; '<' (closed by '>'), '"'
// (closed by '"') or '>' (closed by '>') opens the name; the characters up
// to the closing delimiter are copied without blanks, at most size - 1 of
// them. A name whose closing delimiter is missing ends at the line end. The
// cursor is left after the closing delimiter (on the line end when there is
// none). SEARCH_OK, or SEARCH_INVALID_DELIMITER with the character found.
int include_name(SourceReader* r, char* name, int size, SearchStatus* status);
