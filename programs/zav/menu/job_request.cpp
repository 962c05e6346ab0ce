// The command lines of the menu's jobs and the step after each.
#include "programs/zav/menu/job_request.h"

#include "runner/command_text.h"

namespace {

// Cuts blanks and tabs only. A text of nothing but blanks gives "", which is what lets job_args
// refuse it as missing.
std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// A run of blanks counts as one separator, so no empty word comes out: "  *.c   *.h " gives "*.c"
// and "*.h". Double quotes mean nothing here, unlike in job_split_files.
std::vector<std::string> blank_words(const std::string& s) {
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = s.find_first_not_of(" \t", at)) != std::string::npos) {
        size_t end = s.find_first_of(" \t", at);
        if (end == std::string::npos) end = s.size();
        words.push_back(s.substr(at, end - at));
        at = end;
    }
    return words;
}

}  // namespace

const char* job_word(MenuJob job) {
    switch (job) {
    case JOB_FIND: return "find";
    case JOB_TEXT: return "text";
    case JOB_REPLACE_SEARCH: return "replace-search";
    case JOB_ANALYSE: return "analyse";
    case JOB_FILE_TIMES: return "file-times";
    }
    return "find";
}

// Fills *out only on success; after a failure it holds what it held before.
int job_split_files(const std::string& files, std::vector<std::string>* out, std::string* message) {
    CommandLine line;
    std::string error;
    if (command_split(files, &line, &error)) {
        *message = "The files: " + error;
        return 1;
    }
    // A redirection taken apart by command_split lands outside line.words, so going on would drop
    // that name from the job without a word.
    if (!line.input.empty() || !line.output.empty()) {
        *message = "The files: a name with <, > or | goes in double quotes";
        return 1;
    }
    *out = line.words;
    return 0;
}

std::string job_join_files(const std::vector<std::string>& files) { return command_join(files); }

int job_args(MenuJob job, const JobFields& fields, ZavArgs* out, std::string* message) {
    *out = ZavArgs{};
    // These jobs need fields.what and pass it on; for the other two it is ignored, even when
    // filled.
    bool searches = job == JOB_FIND || job == JOB_TEXT || job == JOB_REPLACE_SEARCH;
    std::string what = trimmed(fields.what);
    if (searches && what.empty()) {
        *message = job == JOB_FIND   ? "Give the identifiers to search for"
                   : job == JOB_TEXT ? "Give the texts to search for"
                                     : "Give the identifier to replace";
        return 1;
    }
    std::vector<std::string> files;
    if (job_split_files(fields.files, &files, message)) return 1;
    // File times alone may go on with an empty file list.
    if (files.empty() && job != JOB_FILE_TIMES) {
        *message = "Give the files (names, directories, wildcards, @LIST; F2 picks them)";
        return 1;
    }
    // The options the job's command takes, in the order of its letters.
    const char* letters = job == JOB_FIND ? "CITW" : job == JOB_TEXT ? "CTW" : job == JOB_REPLACE_SEARCH ? "I" : "";
    for (const char* l = letters; *l; ++l) {
        // A bit whose letter the job lacks is dropped: bits 1 + 2 + 4 give "CIT" for JOB_FIND but
        // "CT" for JOB_TEXT. Blanks is the fall-through, so a new letter needs its own test here.
        uint16_t bit = *l == 'C' ? JOB_BIT_CASE : *l == 'I' ? JOB_BIT_INCLUDES : *l == 'T' ? JOB_BIT_TRIM : JOB_BIT_BLANKS;
        if (fields.bits & bit) out->options += *l;
    }
    out->globs = blank_words(fields.glob);
    // One operand, inner blanks included, and ahead of the files: run_job names operands[0] when a
    // replace search finds nothing.
    if (searches) out->operands.push_back(what);
    out->operands.insert(out->operands.end(), files.begin(), files.end());
    return 0;
}

JobNext job_next(MenuJob job, const JobEnd& end) {
    if (!end.module_ran) return end.zav_status == ZAV_EXIT_OK ? JOB_NEXT_RESULTS : JOB_NEXT_FORM;
    // What module_status means depends on how the module ended, so the hot key statuses are
    // compared only here and the others only after the next test.
    if (end.module_end == MODULE_ENDED_LEFT) {
        if (end.module_status == MODULE_EXIT_LEFT_SUITE) return JOB_NEXT_LEAVE;
        if (end.module_status == MODULE_EXIT_TO_MENU) return JOB_NEXT_MENU;
        return JOB_NEXT_MESSAGE;
    }
    // A signal passed on counts as a stop even if the module then ended by itself with status 0,
    // so its results are not shown as complete.
    if (end.module_end != MODULE_ENDED_BY_ITSELF || end.passed_on) return JOB_NEXT_MESSAGE;
    switch (end.module_status) {
    case MODULE_EXIT_DONE: return job == JOB_REPLACE_SEARCH ? JOB_NEXT_MESSAGE : JOB_NEXT_RESULTS;
    // Found; a file it stopped in is among what it said.
    case MODULE_EXIT_REPLACE_FOUND: return job == JOB_REPLACE_SEARCH ? JOB_NEXT_REVIEW : JOB_NEXT_MESSAGE;
    case MODULE_EXIT_FORM_LEFT: return JOB_NEXT_FORM;
    default: return JOB_NEXT_MESSAGE;
    }
}
