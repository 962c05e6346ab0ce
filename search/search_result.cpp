/*
 * Carries a failure from where it happens to the error box: search_fail stores code, number and
 * text in a SearchStatus, and search_message later turns them into two lines. The format is looked
 * up by code, so the order of kFormats must match the SearchResult enum.
 */
#include "search/search_result.h"

#include <cstdio>
#include <cstring>

namespace {

// Message formats, indexed by SearchResult.
const char* const kFormats[SEARCH_RESULT_COUNT] = {
    "",
    "Invalid identifier [%s]",
    "Can't search for more than %d identifiers in one pass",
    "Can't search for more than %d text strings in one pass",
    "Can't open @file [%s]",
    "Can't process line with more than %d characters.",
    "Can't find input file: [%s]",
    "Can't open input file: [%s]",
    "Invalid delimiter (%c) in include file",
    "Can't search more than %d include files",
    "Can't read %s",
    "Can't search for a text string of more than %d characters",
    "Can't open input file with a path of more than %d characters: [%s]",
};

void copy_cut(char* out, size_t size, const char* text) {
    if (size == 0) return;
    // One byte is kept for the terminator: a size of 256 takes at most 255 characters.
    size_t n = strnlen(text, size - 1);
    memcpy(out, text, n);
    out[n] = 0;
}

}  // namespace

int search_fail(SearchStatus* status, int code, int number, const char* text) {
    if (status) {
        status->code = code;
        status->number = number;
        copy_cut(status->text, sizeof status->text, text ? text : "");
    }
    // Returned even when `status` is null, so a caller can fail and return in one statement.
    return code;
}

void search_message(const SearchStatus& status, char* line1, size_t size1,
                    char* line2, size_t size2) {
    if (size1) line1[0] = 0;
    if (size2) line2[0] = 0;
    // Keeps the table index in range; success and unknown codes leave both lines empty.
    if (status.code <= SEARCH_OK || status.code >= SEARCH_RESULT_COUNT) return;
    const char* format = kFormats[status.code];
    // The cases are grouped by the arguments their formats take. A new code whose format uses %d
    // needs a case here, because the default passes only the text pointer.
    switch (status.code) {
    case SEARCH_TOO_MANY_IDENTIFIERS:
    case SEARCH_TOO_MANY_TEXTS:
    case SEARCH_TOO_MANY_INCLUDES:
        snprintf(line1, size1, format, status.number);
        break;
    case SEARCH_LINE_TOO_LONG:
    case SEARCH_TEXT_TOO_LONG:
        snprintf(line1, size1, format, status.number);
        copy_cut(line2, size2, status.text);
        break;
    // Line end 10, for example, is below ' ' and is printed as 32.
    case SEARCH_INVALID_DELIMITER:
        // The end of the line (no name at all) shows as a blank, not as a
        // character that would cut or break the message.
        snprintf(line1, size1, format, status.number >= ' ' ? status.number : ' ');
        break;
    case SEARCH_PATH_TOO_LONG:
        snprintf(line1, size1, format, status.number, status.text);
        break;
    default:
        snprintf(line1, size1, format, status.text);
        break;
    }
}
