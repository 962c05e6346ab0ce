// Laying out a report's pages.
#include "programs/zav/menu/report_pages.h"

#include <vector>

namespace {

// Writes a report's lines to a stream with margin, wrapping and page breaks. page_start settles
// the settings and begins page 1, page_line cuts a text into physical lines, and physical begins a
// new page when the current one is full. The PageWriter carries the state between calls; a failed
// write is remembered there and reported by page_end.
enum { MARGIN_MAX = 40, TITLE_LINES_MAX = 4 };

// page_start keeps the margin between 0 and 40, so the width lies between 40 and 80.
int text_width(const PageWriter& w) { return REPORT_PAGE_WIDTH - w.settings.margin; }

void put(PageWriter* w, const std::string& s) {
    if (std::fputs(s.c_str(), w->out) < 0) w->failed = true;
}

// One physical line, the margin before it.
void emit(PageWriter* w, const std::string& s) {
    // An empty line gets no margin, so it holds no trailing blanks.
    put(w, (s.empty() ? "" : std::string(static_cast<size_t>(w->settings.margin), ' ') + s) + "\n");
    ++w->line;
    ++w->lines;
}

// Runs of blanks shrink to one. The width must be above 0, or the cutting of long words would
// never end.
std::vector<std::string> words_into_lines(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string cur;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        // At width 10 a word of 25 characters gives two full lines, and the last 5 characters can
        // share a line with the next word.
        while (int(word.size()) > width) {
            if (!cur.empty()) lines.push_back(cur), cur.clear();
            lines.push_back(word.substr(0, static_cast<size_t>(width)));
            word = word.substr(static_cast<size_t>(width));
        }
        if (cur.empty()) cur = word;
        else if (int(cur.size() + 1 + word.size()) <= width) cur += " " + word;
        else lines.push_back(cur), cur = word;
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

void header(PageWriter* w) {
    int width = text_width(*w);
    if (!w->settings.title.empty()) {
        std::string t = page_centred(w->settings.title, width);
        size_t at = 0;
        // A long title keeps room for the page's lines.
        for (int n = 0; n < TITLE_LINES_MAX && at < t.size(); ++n) {
            size_t nl = t.find('\n', at);
            emit(w, t.substr(at, nl - at));
            at = nl + 1;
        }
    }
    std::string page = w->settings.lines_per_page ? "Page " + std::to_string(w->page) : "";
    std::string left = w->settings.date;
    // At width 75 a date of 16 characters and "Page 3" leave 53 blanks between them, which puts
    // the page number at the right edge.
    int gap = width - int(left.size()) - int(page.size());
    emit(w, left + std::string(static_cast<size_t>(gap > 1 ? gap : 1), ' ') + page);
    emit(w, "");
}

void new_page(PageWriter* w) {
    if (w->page > 0) put(w, "\f");
    ++w->page;
    // Reset before the header is written, so that its lines count towards the length of the page.
    w->line = 0;
    if (w->page == 1 || w->settings.header_every_page) header(w);
}

void physical(PageWriter* w, const std::string& s) {
    // The test comes before the line and not after it, so a report that exactly fills a page gets
    // no empty page behind it.
    if (w->settings.lines_per_page && w->line >= w->settings.lines_per_page) new_page(w);
    emit(w, s);
}

}  // namespace

std::string page_centred(const std::string& text, int width) {
    std::string out;
    for (const std::string& l : words_into_lines(text, width)) {
        int pad = (width - int(l.size())) / 2;
        out += std::string(static_cast<size_t>(pad > 0 ? pad : 0), ' ') + l + "\n";
    }
    return out;
}

void page_start(PageWriter* w, const PageSettings& settings, FILE* out) {
    *w = PageWriter{};
    w->settings = settings;
    // The limits are applied before new_page, which already writes the header with them.
    if (w->settings.margin < 0) w->settings.margin = 0;
    if (w->settings.margin > MARGIN_MAX) w->settings.margin = MARGIN_MAX;
    if (w->settings.lines_per_page < 0) w->settings.lines_per_page = 0;
    // A header takes up to 6 lines, 4 of title, the date and a blank one, so 8 leaves room for
    // text. Zero stays zero and means no pages.
    if (w->settings.lines_per_page && w->settings.lines_per_page < REPORT_MIN_PAGE)
        w->settings.lines_per_page = REPORT_MIN_PAGE;
    w->out = out;
    new_page(w);
}

void page_line(PageWriter* w, const std::string& text) {
    int width = text_width(*w);
    std::string s = text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    physical(w, s.substr(0, static_cast<size_t>(width)));
    size_t at = static_cast<size_t>(width);
    // With margin 5 the first line holds 75 characters and the following ones 67, so a text of 200
    // is cut into 75, 67 and 58.
    int rest = width - REPORT_WRAP_INDENT;
    while (at < s.size()) {
        physical(w, std::string(REPORT_WRAP_INDENT, ' ') + s.substr(at, static_cast<size_t>(rest)));
        at += static_cast<size_t>(rest);
    }
}

bool page_end(PageWriter* w) {
    // Flushing brings out errors of buffered writes. The stream stays open for the caller to
    // close.
    if (std::fflush(w->out) != 0) w->failed = true;
    return !w->failed;
}
