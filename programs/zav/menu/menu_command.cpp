// The menu: start, the main menu and its submenus, the jobs, the end.
#include "programs/zav/menu/menu_command.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/db.h"
#include "db/list_step.h"
#include "platform/console.h"
#include "platform/console_signals.h"
#include "platform/dos_drives.h"
#include "platform/dos_env.h"
#include "programs/zav/data_dir.h"
#include "programs/zav/db_errors.h"
#include "programs/zav/launch_defaults.h"
#include "programs/zav/menu/command_call.h"
#include "programs/zav/menu/desktop.h"
#include "programs/zav/menu/function_browser.h"
#include "programs/zav/menu/job_forms.h"
#include "programs/zav/menu/job_request.h"
#include "programs/zav/menu/menu_keys.h"
#include "programs/zav/menu/menu_screens.h"
#include "programs/zav/menu/message_window.h"
#include "programs/zav/menu/replace_review.h"
#include "programs/zav/menu/report_settings.h"
#include "programs/zav/menu/reports.h"
#include "programs/zav/menu/result_view.h"
#include "programs/zav/menu/search_screens.h"
#include "programs/zav/places.h"
#include "programs/zav/zav_say.h"
#include "screen/dialog.h"
#include "screen/display.h"
#include "screen/error_hook.h"
#include "screen/keyboard.h"
#include "screen/menu.h"
#include "screen/message_line.h"
#include "screen/screen_file.h"
#include "screen/toolkit.h"
#include "screen/window.h"
#include "shell/help_viewer.h"
#include "shell/suite_files.h"

namespace {

enum { ACCEPT_F10 = 10 };

// What the review said it holds, for the terminal once the menu is left.
std::vector<std::string> g_review_lines;

// A database or screen error while the menu runs: the message stays on
// the terminal once it is restored, and zav ends with its error status.
void menu_fatal(int code, const char* detail) {
    std::string text = "zav: " + zav_db_error_text(code, detail);
    platform_fatal(ZAV_EXIT_ERROR, text.c_str());
}

int open_database(std::string* message) {
    if (zav_db_open(zav_places().data_dir, message)) return 1;
    set_error_hook(menu_fatal);
    return 0;
}

// Why the database could not be opened again after a command; "" when it
// was.
std::string g_reopen_failure;

void reopen_database() {
    std::string message;
    if (open_database(&message)) g_reopen_failure = "zav: " + message;
}

void close_on_signal() { db_close(); }

// COMSPEC names zavsh for the viewer and the editor, as zav gives it to
// the modules.
void command_interpreter() {
    if (dos_env_isset("COMSPEC")) return;
    static char entry[256];
    std::string shell = dos_from_host(zav_places().suite_dir + "zavsh");
    if (shell.empty()) return;
    std::snprintf(entry, sizeof entry, "COMSPEC=%s", shell.c_str());
    dos_putenv(entry);
}

void start() {
    console_open();
    set_lookup_hooks_installer(list_hooks_install);
    set_error_hook(menu_fatal);
    console_set_signal_cleanup(close_on_signal);
    toolkit_init();
    startup_screen_save();
    cursor_hide();
    std::string scn = dos_from_host(zav_places().suite_dir + "ZAV.SCN");
    screen_file_open(scn.empty() ? "ZAV.SCN" : scn.c_str());
    locate_suite_dir(suite_dir);
    command_interpreter();
    accept_fkey = ACCEPT_F10;
    set_key_filter(menu_key_filter);
    set_help_hook(help_viewer);
    set_idle_hook(desktop_idle);
    menu_set_reset_hook(zav_launch_defaults);
}

// ---- jobs run through zav's commands --------------------------------------------

// After a command run from the menu: the database is open again (or zav
// ends with why not), the desktop drawn.
void after_command(const CommandOutcome& outcome) {
    if (!g_reopen_failure.empty()) {
        std::string said;
        for (const std::string& l : outcome.lines) said += l + "\n";
        platform_fatal(ZAV_EXIT_ERROR, (said + g_reopen_failure).c_str());
    }
    cursor_hide();
    desktop_draw();
}

void run_command(const char* word, const std::vector<std::string>& operands, const char* done) {
    static std::string info;
    zav_db_close();
    // The database opened again within the call: a repair it needs says so
    // among the command's lines.
    CommandOutcome outcome = menu_call_command(word, operands, reopen_database);
    after_command(outcome);
    if (!outcome.lines.empty()) {
        messages_show(outcome.lines);
    } else if (outcome.status == ZAV_EXIT_OK) {
        pending_info = done;
    } else {
        info = "The job ended with status " + std::to_string(outcome.status);
        pending_error = info.c_str();
    }
}

void review();

// A job from its form: the form, the command run as from the command line
// (its hits not gathered: the view reads them; what the file times and the
// analysis print is), and then as the module's end says: the results, the
// review, what it said, the menu, the form again, or the end of the suite.
void run_job(MenuJob job) {
    static std::string info;
    for (;;) {
        ZavArgs args;
        if (!job_form_edit(job, &args)) return;
        zav_db_close();
        bool printed_kept = job == JOB_FILE_TIMES || job == JOB_ANALYSE;
        CommandOutcome outcome = menu_call(job_word(job), args, reopen_database, printed_kept);
        after_command(outcome);
        JobEnd end{outcome.status, outcome.module_ran, outcome.module_status, outcome.module_end, outcome.module_signal};
        JobNext next = job_next(job, end);
        // What the job said comes first, whatever follows.
        messages_show(outcome.lines);
        switch (next) {
        case JOB_NEXT_FORM: continue;
        case JOB_NEXT_LEAVE: menu_request_set(MENU_LEAVE); return;
        case JOB_NEXT_MENU: menu_request_set(MENU_TO_MAIN); return;
        case JOB_NEXT_REVIEW: review(); return;
        case JOB_NEXT_MESSAGE:
            if (outcome.lines.empty()) {
                info = job == JOB_REPLACE_SEARCH ? args.operands[0] + " was not found: nothing to replace"
                                                 : "The job ended with status " + std::to_string(outcome.status);
                if (job == JOB_REPLACE_SEARCH) pending_info = info.c_str();
                else pending_error = info.c_str();
            }
            return;
        case JOB_NEXT_RESULTS:
            if (job == JOB_FIND) search_view_newest("identifier");
            else if (job == JOB_TEXT) search_view_newest("text");
            else if (job == JOB_ANALYSE) function_browser_run("");
            else if (outcome.lines.empty()) pending_info = "The file times are set";
            return;
        }
    }
}

// ---- submenus ------------------------------------------------------------------

void describe(const char* text) {
    if (!*pending_info && !*pending_error) pending_info = text;
}

void describe_main(int, int item) {
    switch (item) {
    case MAIN_ITEM_IDENTIFIERS: describe("A new identifier search, its hits, the kept ones"); break;
    case MAIN_ITEM_TEXTS: describe("A new text search, its hits, the kept ones"); break;
    case MAIN_ITEM_REPLACE: describe("A new search and replace, its review, the hits"); break;
    case MAIN_ITEM_ANALYSIS: describe("Analyse files; callers and callees, comment boxes"); break;
    case MAIN_ITEM_FILE_TIMES: describe("Give files the date and time of now or of a form"); break;
    case MAIN_ITEM_DRIVES: describe("Free and used space of the drive scenarios"); break;
    case MAIN_ITEM_SETUP: describe("Viewer, editor, drives, options, reports"); break;
    case MAIN_ITEM_SEARCHES: describe("Every search kept, newest first"); break;
    case MAIN_ITEM_LEAVE: describe("Leave the suite (also Alt+X)"); break;
    default: break;
    }
}

// Runs a submenu from item `item` until Esc or a request; `act` does an
// item.
void submenu(int screen, void (*act)(int item), int item) {
    for (;;) {
        item = menu_run(screen, item, MENU_OPEN);
        if (menu_request() != MENU_NO_REQUEST || escape_flag) break;
        act(item);
        if (menu_request() != MENU_NO_REQUEST) break;
    }
    screen_close(screen);
    screen_unload(screen);
}

const char* g_search_kind = "";

void search_item(int item) {
    switch (item) {
    case SEARCH_ITEM_NEWEST: search_view_newest(g_search_kind); break;
    case SEARCH_ITEM_LIST: search_list_run(g_search_kind); break;
    case SEARCH_ITEM_REPORT: search_report_print(0); break;
    case SEARCH_ITEM_NEW: run_job(std::strcmp(g_search_kind, "text") == 0 ? JOB_TEXT : JOB_FIND); break;
    default: break;
    }
}

// The replace phase that the review asked for, through zav replace with
// the texts and flags the review stored; what it rewrote, or why it did
// not, in the Messages window (and on the terminal when the menu ends).
void apply_review(const ReviewEnd& end) {
    zav_db_close();
    CommandOutcome outcome = menu_call_command("replace", {}, reopen_database, end.any_text ? "A" : "");
    after_command(outcome);
    // zav replace names each file it rewrote with its backup.
    size_t rewritten = 0;
    for (const std::string& l : outcome.lines)
        if (l.find(" (original kept in ") != std::string::npos) ++rewritten;
    std::vector<std::string> lines;
    if (outcome.status == ZAV_EXIT_OK && rewritten == 0)
        lines.push_back("The replace phase ran; no file needed a change.");
    else if (outcome.status == ZAV_EXIT_OK)
        lines.push_back("The replace phase rewrote these files, each original kept as named:");
    else if (rewritten == 0)
        lines.push_back("Nothing was replaced; every file is as it was:");
    else
        lines.push_back("The replace phase stopped: the files named with their backups were rewritten, every "
                        "other one is as it was:");
    for (const std::string& l : outcome.lines) lines.push_back("  " + l);
    g_review_lines = lines;
    messages_show(lines);
}

void review() {
    ReviewEnd end = replace_review_run();
    if (end.apply) {
        apply_review(end);
    } else if (!end.lines.empty()) {
        g_review_lines = end.lines;
        messages_show(end.lines);
    }
}

void replace_view() {
    ResultView v;
    if (!output_open(&v.lines, SET_REPLACE_HITS, 0)) return;
    v.title = "Search and replace: the hits of the last replace-search";
    v.screen = SCREEN_MENU_VIEW;
    v.help = HELP_VIEWS;
    v.hooks.print = [](ResultView*) { replace_report_print(); };
    result_view_run(&v);
    output_close(&v.lines);
}

void replace_item(int item) {
    switch (item) {
    case REPLACE_ITEM_REVIEW: review(); break;
    case REPLACE_ITEM_VIEW: replace_view(); break;
    case REPLACE_ITEM_REPORT: replace_report_print(); break;
    case REPLACE_ITEM_NEW: run_job(JOB_REPLACE_SEARCH); break;
    default: break;
    }
}

// The comment boxes rewrite the analysed sources: asked first.
void boxes(const char* style, const char* question) {
    if (!ask_yes_no(question, 0)) return;
    run_command("document", {style}, "The comment boxes are written");
}

void analysis_item(int item) {
    switch (item) {
    case ANALYSIS_ITEM_BROWSE: function_browser_run(""); break;
    case ANALYSIS_ITEM_NOT_CALLED: function_list_run(FUNCTIONS_NOT_CALLED); break;
    case ANALYSIS_ITEM_ELSEWHERE: function_list_run(FUNCTIONS_ELSEWHERE); break;
    case ANALYSIS_ITEM_BOX_LINES:
        boxes("lines", "Write // comment boxes into the analysed files (originals kept)");
        break;
    case ANALYSIS_ITEM_BOX_BLOCK:
        boxes("block", "Write /* comment boxes into the analysed files (originals kept)");
        break;
    case ANALYSIS_ITEM_BOX_REMOVE:
        boxes("remove", "Take the comment boxes out of the analysed files (originals kept)");
        break;
    case ANALYSIS_ITEM_REPORT: function_report_print(); break;
    case ANALYSIS_ITEM_NEW: run_job(JOB_ANALYSE); break;
    default: break;
    }
}

void setup_item(int item) {
    switch (item) {
    case SETUP_ITEM_MODULES: run_command("setup", {}, "The set-up is saved"); break;
    case SETUP_ITEM_SEARCH_REPORT: report_settings_edit(REPORT_SEARCH); break;
    case SETUP_ITEM_FUNCTION_REPORT: report_settings_edit(REPORT_FUNCTIONS); break;
    case SETUP_ITEM_REPLACE_REPORT: report_settings_edit(REPORT_REPLACE); break;
    default: break;
    }
}

// Does a main menu item; false for Leave.
bool main_item(int item) {
    switch (item) {
    case MAIN_ITEM_IDENTIFIERS:
        g_search_kind = "identifier";
        submenu(SCREEN_MENU_IDENTIFIERS, search_item, SEARCH_ITEM_NEW);
        break;
    case MAIN_ITEM_TEXTS:
        g_search_kind = "text";
        submenu(SCREEN_MENU_TEXTS, search_item, SEARCH_ITEM_NEW);
        break;
    case MAIN_ITEM_REPLACE: submenu(SCREEN_MENU_REPLACE, replace_item, REPLACE_ITEM_NEW); break;
    case MAIN_ITEM_ANALYSIS: submenu(SCREEN_MENU_ANALYSIS, analysis_item, ANALYSIS_ITEM_NEW); break;
    case MAIN_ITEM_FILE_TIMES: run_job(JOB_FILE_TIMES); break;
    case MAIN_ITEM_DRIVES: run_command("drives", {}, ""); break;
    case MAIN_ITEM_SETUP: submenu(SCREEN_MENU_SETUP, setup_item, SETUP_ITEM_MODULES); break;
    case MAIN_ITEM_SEARCHES: search_list_run(""); break;
    case MAIN_ITEM_LEAVE: return false;
    default: break;
    }
    return true;
}

// A request of the hot keys, from anywhere below the main menu; false for
// leaving.
bool take_request() {
    switch (menu_request_take()) {
    case MENU_LEAVE: return false;
    case MENU_TO_SEARCH: search_view_newest(""); break;
    case MENU_TO_FUNCTIONS: function_browser_run(""); break;
    case MENU_TO_REVIEW: review(); break;
    case MENU_TO_MAIN:
    case MENU_NO_REQUEST: break;
    }
    return true;
}

void main_loop() {
    int item = MAIN_ITEM_SEARCHES;
    for (;;) {
        // A request made inside a screen that a request opened comes next.
        while (menu_request() != MENU_NO_REQUEST)
            if (!take_request()) return;
        desktop_draw();
        menu_item_hook = describe_main;
        item = menu_run(SCREEN_MENU_MAIN, item, MENU_OPEN);
        menu_item_hook = nullptr;
        if (menu_request() != MENU_NO_REQUEST) continue;
        if (escape_flag) {
            pending_info = "Alt+X or Leave ends the suite";
            continue;
        }
        if (!main_item(item)) return;
    }
}

}  // namespace

bool zav_menu_possible(std::string* why) {
    bool headless = true;
    if (!console_rule_headless(&headless, why)) return false;
    const char* asked = std::getenv("ZAV_CONSOLE");
    if (headless && asked && std::strcmp(asked, "headless") == 0) return true;
    if (headless) {
        *why = "the menu needs standard input and output on a terminal";
        return false;
    }
    if (!console_terminal_fits()) {
        *why = "the menu needs a terminal of at least 80 columns and 25 lines";
        return false;
    }
    return true;
}

int zav_run_menu(const ZavArgs&) {
    std::string message;
    if (!zav_menu_possible(&message)) {
        std::fprintf(stderr, "zav: menu: %s (zav --help lists the commands)\n", message.c_str());
        return ZAV_EXIT_USAGE;
    }
    if (open_database(&message)) {
        zav_say(message);
        return ZAV_EXIT_ERROR;
    }
    start();
    main_loop();
    menu_item_hook = nullptr;
    set_idle_hook(nullptr);
    set_key_filter(nullptr);
    screen_unload_all();
    screen_file_close();
    zav_db_close();
    console_signals_install();
    // The terminal as the user had it, then what the review holds, where
    // the user can copy the command from.
    std::string words;
    for (const std::string& l : g_review_lines) words += "zav: " + l + "\n";
    if (words.empty()) startup_screen_restore_exit(ZAV_EXIT_OK);
    clear_screen();
    platform_fatal(ZAV_EXIT_OK, words.substr(0, words.size() - 1).c_str());
}
