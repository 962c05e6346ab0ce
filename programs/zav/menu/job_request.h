// The jobs the menu starts from a form: what a form's fields make of the
// command line of the job (the command, its options, -g globs and
// operands, as zav takes them), and where the menu goes after the job,
// from the exit status of the module it ran and zav's own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "programs/zav/command_line.h"
#include "programs/zav/module_run.h"

enum MenuJob { JOB_FIND, JOB_TEXT, JOB_REPLACE_SEARCH, JOB_ANALYSE, JOB_FILE_TIMES };

// The option bits of a form (one area of 16 bits), and the letter of each.
enum JobOptionBit { JOB_BIT_CASE = 1, JOB_BIT_INCLUDES = 2, JOB_BIT_TRIM = 4, JOB_BIT_BLANKS = 8 };

// What a form holds, as typed.
struct JobFields {
    std::string what;    // identifiers, texts, the identifier to replace ("" for the other jobs)
    std::string files;   // file arguments, blanks between, "..." around a name with blanks
    std::string glob;    // -g globs, blanks between
    uint16_t bits = 0;   // JobOptionBit
};

// The command word of the job ("find", "text", "replace-search",
// "analyse", "file-times") and the name its kept values go by.
const char* job_word(MenuJob job);

// The file arguments of `files` taken apart as the command line would
// have them (split at blanks, "..." keeps blanks, "" a double quote). 0,
// or 1 with a message (an open quote; <, > or | outside quotes).
int job_split_files(const std::string& files, std::vector<std::string>* out, std::string* message);

// The files joined into a text job_split_files takes back whole.
std::string job_join_files(const std::vector<std::string>& files);

// The arguments of the job's command. 0, or 1 with a message for the
// user: what the job needs is missing (identifiers or texts, files), or
// the files cannot be taken apart.
int job_args(MenuJob job, const JobFields& fields, ZavArgs* out, std::string* message);

// Where the menu goes after a job.
enum JobNext {
    JOB_NEXT_RESULTS,   // the job's results: the view of the search, the browser, what it said
    JOB_NEXT_MESSAGE,   // what it said (an error, a stop), then the menu
    JOB_NEXT_REVIEW,    // the review of the search phase's hits
    JOB_NEXT_LEAVE,     // the user left the suite in the module (Alt+X)
    JOB_NEXT_MENU,      // the user went back to the menu in the module (Alt+M)
    JOB_NEXT_FORM,      // the form again: the module refused its start or its form was left
                        // (255), or zav refused the command before any module ran
};

// How the job's command ended: zav's status and, when it ran a module,
// how the last one ended.
struct JobEnd {
    int zav_status = 0;
    bool module_ran = false;
    int module_status = 0;
    ModuleEndKind module_end = MODULE_ENDED_BY_ITSELF;
    int passed_on = 0;   // a signal zav passed on to the module
};

// The next step after the job. A module that ended by itself: 0 the
// results, 1 (an error, a stop) what it said, 2 of the search phase (it
// found the identifier) the review, 0 of it (not found) what it said, 255
// (a start refused, a form left with Esc) the form again. A module the
// user left with a hot key: 9 the end of the suite, 10 the menu. A fatal
// error, a signal: what was said. No module ran (zav refused the
// command): the form again, where zav's status is not 0.
JobNext job_next(MenuJob job, const JobEnd& end);
