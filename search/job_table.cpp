#include "search/job_table.h"

const SearchJobKind kIdentifierSearch = {
    .letters = "CITWcitw",
    .markers = {"*ZAV*", "*GIP*", "*GTS*"},
    .list = SearchList::identifiers,
    .mixing_check = true,
    .layout = &kHitLayout,
    .create_output = false,
    .replace = false,
    .progress_screen = SCREEN_PROGRESS_SEARCH,
    .progress_format = "Scanning %s (#%d)",
    .lines_word = "scanned",
};

const SearchJobKind kTextSearch = {
    .letters = "CTWctw",
    .markers = {"*ZAV*", "*GIP*", "*GTS*"},
    .list = SearchList::texts,
    .mixing_check = false,
    .layout = &kHitLayout,
    .create_output = false,
    .replace = false,
    .progress_screen = SCREEN_PROGRESS_SEARCH,
    .progress_format = "Scanning %s (#%d)",
    .lines_word = "scanned",
};

const SearchJobKind kReplaceSearch = {
    .letters = "Ii",
    .markers = {"*ZAV*", "*GTS*", "*SAR*"},
    .list = SearchList::identifiers,
    .mixing_check = false,
    .layout = &kReplaceLayout,
    .create_output = true,
    .replace = true,
    .progress_screen = SCREEN_PROGRESS_REPLACE,
    .progress_format = "Searching %s (#%d)",
    .lines_word = "searched",
};

int identifier_search(int argc, char** argv) { return search_job_run(&kIdentifierSearch, argc, argv); }

int text_search(int argc, char** argv) { return search_job_run(&kTextSearch, argc, argv); }

int sar_search(int argc, char** argv) { return search_job_run(&kReplaceSearch, argc, argv); }
