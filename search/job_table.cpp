#include "search/job_table.h"

#include "search/summary_texts.h"

// The rows, field by field: option letters; skipped markers; list;
// mixing check; output set and layout; created afresh; search and
// replace; progress screen, its text and the totals word.

const SearchJobKind kIdentifierSearch = {
    "CITWcitw", {"*ZAV*", "*GIP*", "*GTS*"}, SearchList::identifiers, true,
    &kHitLayout, false, false,
    SCREEN_PROGRESS_SEARCH, "Scanning %s (#%d)", SUMMARY_SCANNED};

const SearchJobKind kTextSearch = {
    "CTWctw", {"*ZAV*", "*GIP*", "*GTS*"}, SearchList::texts, false,
    &kHitLayout, false, false,
    SCREEN_PROGRESS_SEARCH, "Scanning %s (#%d)", SUMMARY_SCANNED};

const SearchJobKind kReplaceSearch = {
    "Ii", {"*ZAV*", "*GTS*", "*SAR*"}, SearchList::identifiers, false,
    &kReplaceLayout, true, true,
    SCREEN_PROGRESS_REPLACE, "Searching %s (#%d)", SUMMARY_SEARCHED};

int identifier_search(int argc, char** argv) { return search_job_run(&kIdentifierSearch, argc, argv); }

int text_search(int argc, char** argv) { return search_job_run(&kTextSearch, argc, argv); }

int sar_search(int argc, char** argv) { return search_job_run(&kReplaceSearch, argc, argv); }
