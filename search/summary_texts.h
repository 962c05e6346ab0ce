// The texts of a search's summary that are read back, not only shown.
#pragma once

// The texts of a summary, as the job writes them (job_summary.h) and as the
// menu program reads them back from the records (its merged summaries too): the notice
// of an interrupted scan, the totals line ("%u files  -  %s lines %s",
// the lines thousands-separated, the job's lines word last) and an entry's
// total ("%5u occurrences of [%s] in %u files").
#define SUMMARY_INTERRUPTED "** SCAN WAS INTERRUPTED **"
#define SUMMARY_FILES_MARK " files  -  "
#define SUMMARY_LINES_MARK " lines "
#define SUMMARY_OCCURRENCES_MARK " occurrences of ["
#define SUMMARY_IN_FILES_MARK "] in "
#define SUMMARY_SCANNED "scanned"    // the lines word of the searches
#define SUMMARY_SEARCHED "searched"  // the lines word of search and replace
#define SUMMARY_TOTALS_FORMAT "%u" SUMMARY_FILES_MARK "%s" SUMMARY_LINES_MARK "%s"
#define SUMMARY_ENTRY_FORMAT "%5u" SUMMARY_OCCURRENCES_MARK "%s" SUMMARY_IN_FILES_MARK "%u files"
