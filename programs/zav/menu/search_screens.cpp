// The list of the kept searches and the view of one.
#include "programs/zav/menu/search_screens.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "programs/zav/menu/list_window.h"
#include "programs/zav/menu/menu_keys.h"
#include "programs/zav/menu/menu_screens.h"
#include "programs/zav/menu/reports.h"
#include "programs/zav/menu/result_view.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/message_line.h"
#include "screen/sound.h"
#include "screen/window.h"

namespace {

// Lets the user pick a kept search from a list and opens its output lines in a view or prints its
// report. The list is read once into a ListContext on the stack, and the list window reaches it
// through callbacks that get a bare pointer. Enter runs the view on top of the list and then
// returns to it, unless a menu request is pending, which ends both. The newest search can also be
// viewed directly, without the list.
enum { LIST_HEAD_LINE = 0, LIST_FIRST_LINE = 1, LIST_LINES = 18 };

struct SearchList {
    std::vector<KeptSearch> searches;
};

SearchList* list_of(void* c) { return static_cast<SearchList*>(c); }

// Row ids are vector positions plus one, which leaves 0 free for "no row".
uint32_t first(void* c) { return list_of(c)->searches.empty() ? 0 : 1; }
uint32_t last(void* c) { return static_cast<uint32_t>(list_of(c)->searches.size()); }
uint32_t step(void* c, uint32_t row, int d) {
    // Signed 64-bit arithmetic lets row 1 step back to 0 without wrapping; 0 and size + 1 both
    // come out as "no row".
    int64_t next = int64_t(row) + d;
    return next >= 1 && next <= int64_t(list_of(c)->searches.size()) ? uint32_t(next) : 0;
}

std::string cut(std::string s, size_t width) {
    // The dots count in the width: at 23, a longer text keeps 20 characters. The width must be at
    // least 3.
    if (s.size() > width) s = s.substr(0, width - 3) + "...";
    return s;
}

// One line of the list, in the columns of the heading.
std::string list_line(const KeptSearch& s) {
    std::string when = s.when.empty() ? "(date not known)" : s.when;
    std::string texts = kept_search_texts(s);
    // The mark goes in before the cut, so it uses 14 of the column's 23 characters.
    if (s.interrupted) texts = "(interrupted) " + texts;
    char line[160];
    std::snprintf(line, sizeof line, " %-16s %-10s %-23s %11ld %13ld", when.c_str(), kept_search_kind(s),
                  cut(texts, 23).c_str(), kept_search_occurrences(s), s.files);
    return line;
}

const char kHeading[] = " When             Kind       Searched for            Occurrences Files scanned";

void draw_search(void* c, uint32_t row, int screen_row, int column, int width, bool bar);

struct ListContext {
    SearchList list;
    ListWindow window;
};

void draw_search(void* c, uint32_t row, int screen_row, int column, int width, bool bar) {
    // This pointer is the whole ListContext, while first, last and step get only its SearchList;
    // the two must not be swapped.
    ListContext* lc = static_cast<ListContext*>(c);
    const KeptSearch& s = lc->list.searches[row - 1];
    put_text(screen_row, column, width, bar ? list_bar_attr(lc->window) : list_text_attr(lc->window),
             list_line(s).c_str());
}

bool kind_fits(const KeptSearch& s, const char* kind) {
    if (!kind || !*kind) return true;
    const char* k = kept_search_kind(s);
    // A search of unknown kind passes each filter, so it is not hidden from the user.
    return !*k || std::strcmp(k, kind) == 0;
}

std::vector<KeptSearch> searches_of(const char* kind) {
    std::vector<KeptSearch> out;
    // The order is kept, and search_view_newest relies on it when it takes the front one as the
    // newest.
    for (KeptSearch& s : kept_searches_read())
        if (kind_fits(s, kind)) out.push_back(s);
    return out;
}

void print_view(ResultView* v) { search_report_print(v->lines.tag); }

}  // namespace

std::string search_title(const KeptSearch& s) {
    std::string kind = kept_search_kind(s);
    std::string title = "Search " + (s.when.empty() ? "" : s.when + "  ") + (kind.empty() ? "" : kind + "  ") +
                        kept_search_texts(s);
    if (s.interrupted) title += "  (interrupted)";
    // The cut title is VIEW_TITLE_WIDTH - 4 characters and three dots, so it too is at most
    // VIEW_TITLE_WIDTH - 1 long. The interrupted mark stands last and is the first to go.
    return title.size() > VIEW_TITLE_WIDTH - 1 ? title.substr(0, VIEW_TITLE_WIDTH - 4) + "..." : title;
}

void search_view_run(const KeptSearch& search) {
    ResultView v;
    if (!output_open(&v.lines, SET_HITS, search.tag)) return;
    v.title = search_title(search);
    v.screen = SCREEN_MENU_VIEW;
    v.help = HELP_VIEWS;
    v.hooks.print = print_view;
    result_view_run(&v);
    output_close(&v.lines);
}

void search_view_newest(const char* kind) {
    std::vector<KeptSearch> all = searches_of(kind);
    if (all.empty()) {
        pending_info = "No search analysis available";
        return;
    }
    search_view_run(all.front());
}

void search_list_run(const char* kind) {
    ListContext lc;
    lc.list.searches = searches_of(kind);
    lc.window.screen = SCREEN_MENU_SEARCHES;
    lc.window.first_line = LIST_FIRST_LINE;
    lc.window.lines = LIST_LINES;
    // The window keeps pointers into lc, so lc must stay in place until the loop ends.
    lc.window.source = RowSource{&lc.list, first, last, step};
    lc.window.draw = draw_search;
    lc.window.context = &lc;
    lc.window.empty_text = " No search is kept: run zav find or zav text, then come back here.";
    ScreenRecord* rec = screen_open(SCREEN_MENU_SEARCHES);
    if (!rec) return;
    // Drawn once, before the loop: the heading's line lies above the first line of the list.
    put_text(screen_abs_row(rec, LIST_HEAD_LINE), screen_abs_col(rec, 0), rec->right - rec->left - 1,
             screen_attr(rec, SLOT_HOTKEY), kHeading);
    // Declared outside the loop, so the bar is still on the same search after a view or a report.
    Pager pager;
    for (;;) {
        window_message_pending(rec);
        int key = list_run(lc.window, &pager, fkey_bit(9), HELP_SEARCHES);
        window_message_clear(rec);
        if (menu_request() != MENU_NO_REQUEST || key == KEY_ESC) break;
        // Must come before the bar is used: in an empty list bar is 0, and bar - 1 would index far
        // outside the vector.
        if (lc.list.searches.empty()) {
            if (key) error_beep();
            continue;
        }
        const KeptSearch& s = lc.list.searches[pager.bar - 1];
        if (key == KEY_ENTER) {
            search_view_run(s);
            // Tested here as well, since the next turn would run the list once more before it
            // looked at the request.
            if (menu_request() != MENU_NO_REQUEST) break;
        } else if (key == KEY_F9) {
            search_report_print(s.tag);
        } else if (key) {
            error_beep();
        }
    }
    screen_close(SCREEN_MENU_SEARCHES);
    screen_unload(SCREEN_MENU_SEARCHES);
}
