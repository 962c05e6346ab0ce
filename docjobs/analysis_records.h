// The function analysis records of sets 4 to 7, as the function analyzer
// writes them and the documentation job reads and corrects them. Every
// record carries the number of the analysis run that wrote it; only the
// records of the current run (configuration analysis_number) are read or
// changed. The fields come from the dictionary source (data/zav.dict, with
// their meanings) through the layout the build makes of it
// (shell/suite_layout.h): FUNC_ (set 4), CALL_ (set 5), EXT_ (set 6) and
// DEF_ (set 7) before the field's name give its offset from the start of
// the stored record, status word included, _SIZE after it its width. Texts
// are NUL-padded and compared over their full width; line numbers are
// signed 32 bits, the first line of a file being 1.
//
// Set 7, function definitions (one per defined function): module, its
// directory, function name, line of the definition (the line before which
// a box goes). Keys: 2 = analysis, module, line (the documentation walk);
// 3 = analysis, module (line synchronisation).
//
// Set 5, calls (one per call of a function from a function): module that
// holds the call, its directory, calling and called function, line of the
// call. Keys: 1 = called function (the callers of a box); 2 = analysis,
// module.
//
// Set 4, function analysis (one per defined function): sequence number in
// the run from 1, kind (1 a defined function), module, directory, line of
// the definition, calls the function makes, calls of it found in the run,
// description (empty), function name. Key 2 = analysis, module.
//
// Set 6, functions called but defined in none of the analysed sources:
// module that calls it, its directory, function name, line of its first
// call in the module. Key 2 = analysis, module.
#pragma once

#include "shell/suite_layout.h"

enum {
    ANALYSIS_MODULE_SIZE = DEF_MODULE_SIZE,
    ANALYSIS_DIRECTORY_SIZE = DEF_DIRECTORY_SIZE,
    ANALYSIS_NAME_SIZE = DEF_FUNCTION_SIZE,

    REC_ANALYSIS = DEF_ANALYSIS,  // in every set

    DEF_KEY_WALK = 2,
    DEF_KEY_MODULE = 3,

    CALL_KEY_CALLED = 1,
    CALL_KEY_MODULE = 2,

    FUNC_NAME = FUNC_FUNCTION,
    FUNC_KEY_MODULE = 2,
    FUNC_KIND_DEFINED = 1,

    EXT_KEY_MODULE = 2,
};

// What the code takes for every set of the analysis.
static_assert(FUNC_ANALYSIS == REC_ANALYSIS && CALL_ANALYSIS == REC_ANALYSIS && EXT_ANALYSIS == REC_ANALYSIS);
static_assert(FUNC_MODULE_SIZE == ANALYSIS_MODULE_SIZE && CALL_MODULE_SIZE == ANALYSIS_MODULE_SIZE &&
              EXT_MODULE_SIZE == ANALYSIS_MODULE_SIZE);
static_assert(FUNC_DIRECTORY_SIZE == ANALYSIS_DIRECTORY_SIZE && CALL_DIRECTORY_SIZE == ANALYSIS_DIRECTORY_SIZE &&
              EXT_DIRECTORY_SIZE == ANALYSIS_DIRECTORY_SIZE);
static_assert(FUNC_FUNCTION_SIZE == ANALYSIS_NAME_SIZE && CALL_CALLER_SIZE == ANALYSIS_NAME_SIZE &&
              CALL_CALLED_SIZE == ANALYSIS_NAME_SIZE && EXT_FUNCTION_SIZE == ANALYSIS_NAME_SIZE);
