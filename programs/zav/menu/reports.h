// The three reports of the menu program: a search of set 3, the function
// analysis of sets 4 to 7, and the search and replace of set 8. Each takes
// its title, its device and its page settings from the configuration
// record; what the settings mean:
//
//   search report            function report          search & replace report
//   1051  title              1856  title              2716  title
//   1531  device             2336  device             3196  device
//   1612  lines a page (60)  1794  lines a page (60)  3276  lines a page (60)
//   1614  left margin (5)    2426  left margin (5)    3278  left margin (5)
//   1046  bit 0: the title   2420  1: the title on
//         on every page            every page
//                            1796  root of the call tree ("main")
//                            1792  depth of the call tree (4)
//                            2416  parts: bit 2 the call tree, bit 5 every
//                                  function with its callers, bit 6 the
//                                  functions not called, bit 7 those defined
//                                  elsewhere, bit 0 with every function the
//                                  functions it calls
// Lines a page 0: one long page. The device: report_device.h.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

enum ReportKind { REPORT_SEARCH, REPORT_FUNCTIONS, REPORT_REPLACE };

enum { REPORT_NOTHING = -2 };

// Writes the report into `out`. `tag`: the search (REPORT_SEARCH; 0 the
// newest). REQUIRES: the database open. Returns the lines written, or -1
// with a message (a write failed), or REPORT_NOTHING with a message (no
// search kept, no analysis, no hits in set 8).
long report_write(ReportKind kind, int32_t tag, FILE* out, std::string* message);

// Prints the report to `device` (the configuration record's when empty).
// REQUIRES: the database open. 0 with *done saying where it went, 1 with a
// message, 2 with a message when there was nothing to report.
int report_print(ReportKind kind, int32_t tag, const std::string& device, std::string* done, std::string* message);

// The configuration record's device of the report.
std::string report_device_text(ReportKind kind);

// The menu's F9 and report items: report_print, its outcome on the
// message line.
void search_report_print(int32_t tag);
void function_report_print();
void replace_report_print();
