// The screens of the menu program in the suite's screen file (sources in
// data/screens, numbers 120 to 143 and the help topics 150 to 157; the
// modules use none of them).
#pragma once

enum MenuScreen {
    SCREEN_MENU_DESKTOP = 120,      // title row, background, key row
    SCREEN_MENU_MAIN = 121,         // items MAIN_ITEM_*
    SCREEN_MENU_IDENTIFIERS = 122,  // items SEARCH_ITEM_*
    SCREEN_MENU_TEXTS = 123,        // items SEARCH_ITEM_*
    SCREEN_MENU_REPLACE = 124,      // items REPLACE_ITEM_*
    SCREEN_MENU_ANALYSIS = 125,     // items ANALYSIS_ITEM_*
    SCREEN_MENU_SETUP = 126,        // items SETUP_ITEM_*
    SCREEN_MENU_MESSAGES = 127,     // a list window
    SCREEN_MENU_SEARCHES = 128,     // a list window: the kept searches
    SCREEN_MENU_VIEW = 129,         // full screen: a search's output lines
    SCREEN_MENU_FIND = 130,         // form: value area 0, the text to find
    SCREEN_MENU_BROWSER = 131,      // full screen: the function browser
    SCREEN_MENU_FUNCTIONS = 132,    // a list window: functions
    SCREEN_MENU_REVIEW = 133,       // full screen: the search-and-replace review
    SCREEN_MENU_REPLACEMENT = 134,  // form: set 0 fields 36 (shown) and 37
    SCREEN_MENU_SEARCH_REPORT = 135,    // report settings forms
    SCREEN_MENU_FUNCTION_REPORT = 136,
    SCREEN_MENU_REPLACE_REPORT = 137,
    SCREEN_MENU_FIND_FORM = 138,        // the job forms: areas 0 what, 1 files, 2 globs, 3 option bits
    SCREEN_MENU_TEXT_FORM = 139,
    SCREEN_MENU_REPLACE_FORM = 140,
    SCREEN_MENU_ANALYSE_FORM = 141,     // areas 1 and 2 only
    SCREEN_MENU_FILE_TIMES_FORM = 142,  // areas 1 and 2 only
    SCREEN_MENU_FILE_PICKER = 143,      // a list window: the entries of a directory
};

// Help topics of the menu.
enum MenuHelp {
    HELP_MENU = 150,
    HELP_VIEWS = 151,
    HELP_SEARCHES = 152,
    HELP_FUNCTIONS = 153,
    HELP_REVIEW = 154,
    HELP_REPORTS = 155,
    HELP_MENU_KEYS = 156,
    HELP_FORMS = 157,
};

enum MainItem {
    MAIN_ITEM_IDENTIFIERS = 1, MAIN_ITEM_TEXTS, MAIN_ITEM_REPLACE, MAIN_ITEM_ANALYSIS,
    MAIN_ITEM_FILE_TIMES, MAIN_ITEM_DRIVES, MAIN_ITEM_SETUP, MAIN_ITEM_SEARCHES, MAIN_ITEM_LEAVE,
};
enum SearchItem { SEARCH_ITEM_NEWEST = 1, SEARCH_ITEM_LIST, SEARCH_ITEM_REPORT, SEARCH_ITEM_NEW };
enum ReplaceItem { REPLACE_ITEM_REVIEW = 1, REPLACE_ITEM_VIEW, REPLACE_ITEM_REPORT, REPLACE_ITEM_NEW };
enum AnalysisItem {
    ANALYSIS_ITEM_BROWSE = 1, ANALYSIS_ITEM_NOT_CALLED, ANALYSIS_ITEM_ELSEWHERE, ANALYSIS_ITEM_BOX_LINES,
    ANALYSIS_ITEM_BOX_BLOCK, ANALYSIS_ITEM_BOX_REMOVE, ANALYSIS_ITEM_REPORT, ANALYSIS_ITEM_NEW,
};
enum SetupItem { SETUP_ITEM_MODULES = 1, SETUP_ITEM_SEARCH_REPORT, SETUP_ITEM_FUNCTION_REPORT, SETUP_ITEM_REPLACE_REPORT };

// Colour slots of the menu's full-screen views (their own colour sets).
enum { VIEW_SLOT_TEXT = 0, VIEW_SLOT_KEY = 1, VIEW_SLOT_BAR = 3 };
