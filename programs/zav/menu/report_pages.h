// A report's lines laid out on pages: each line after the left margin,
// wrapped where it is wider than the page; with pages (a number of lines a
// page), a form feed between them, and the title (centred, wrapped at
// blanks, four lines at most), the date and the page number at the top of
// the first page, or of every page.
#pragma once
#include <cstdio>
#include <string>

enum { REPORT_PAGE_WIDTH = 80, REPORT_MIN_PAGE = 8, REPORT_WRAP_INDENT = 8 };

struct PageSettings {
    std::string title;
    std::string date;            // "YYYY-MM-DD HH:MM", left under the title
    int lines_per_page = 60;     // 0: one long page, no form feeds
    int margin = 5;              // blanks before every line
    bool header_every_page = true;
};

struct PageWriter {
    PageSettings settings;
    FILE* out = nullptr;
    int page = 0;                // pages begun
    int line = 0;                // lines written on the page
    long lines = 0;              // lines written in all, headers included
    bool failed = false;         // a write failed
};

// Starts the report on `out` (the first page's header). Margins over 40
// count as 40; a page shorter than REPORT_MIN_PAGE lines counts as that.
void page_start(PageWriter* w, const PageSettings& settings, FILE* out);
// Writes one line of the report, wrapped at the page width (the rest
// indented), starting a new page where the page is full.
void page_line(PageWriter* w, const std::string& text);
// Ends the report: the last line end. Returns false when a write failed.
bool page_end(PageWriter* w);

// The title cut into lines of at most `width` characters at blanks (a word
// longer than that is cut), each centred in `width`.
std::string page_centred(const std::string& text, int width);
