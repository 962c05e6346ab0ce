// The function analysis records of sets 4 to 7, as the function analyzer
// writes them and the documentation job reads and corrects them. Every
// record carries the number of the analysis run that wrote it; only the
// records of the current run (configuration offset 1628) are read or
// changed. Offsets count from the start of the stored record, status word
// included; texts are NUL-padded and compared over their full width; line
// numbers are signed 32 bits, the first line of a file being 1.
//
// Set 7, function definitions (one per defined function):
//   OFFSET  SIZE  MEANING
//   2       4     analysis number
//   6       12    module: file name of the source, without directory
//   18      70    directory of the module, ending in '\' or empty
//   88      30    function name
//   118     4     line of the definition (the line before which a box goes)
//   keys: 2 = analysis, module, line (the documentation walk);
//         3 = analysis, module (line synchronisation)
//
// Set 5, calls (one per call of a function from a function):
//   2       4     analysis number
//   6       12    module that holds the call
//   18      70    its directory
//   88      30    calling function
//   118     30    called function
//   148     4     line of the call
//   keys: 1 = called function (the callers of a box); 2 = analysis, module
//
// Set 4, function analysis (one per defined function):
//   2       4     analysis number
//   6       4     sequence number of the function in the run, from 1
//   10      2     kind: 1 a defined function
//   12      12    module
//   24      70    directory
//   94      4     line of the definition
//   98      2     calls the function makes
//   100     2     calls of the function found in the run
//   102     129   description (empty)
//   231     30    function name
//   key 2 = analysis, module
//
// Set 6, functions called but defined in none of the analysed sources:
//   2       4     analysis number
//   6       12    module that calls it
//   18      70    its directory
//   88      30    function name
//   118     4     line of its first call in the module
//   key 2 = analysis, module
#pragma once

enum {
    ANALYSIS_MODULE_SIZE = 12,
    ANALYSIS_DIRECTORY_SIZE = 70,
    ANALYSIS_NAME_SIZE = 30,

    REC_ANALYSIS = 2,            // in every set

    DEF_MODULE = 6,
    DEF_DIRECTORY = 18,
    DEF_FUNCTION = 88,
    DEF_LINE = 118,
    DEF_KEY_WALK = 2,
    DEF_KEY_MODULE = 3,

    CALL_MODULE = 6,
    CALL_DIRECTORY = 18,
    CALL_CALLER = 88,
    CALL_CALLED = 118,
    CALL_LINE = 148,
    CALL_KEY_CALLED = 1,
    CALL_KEY_MODULE = 2,

    FUNC_SEQUENCE = 6,
    FUNC_KIND = 10,
    FUNC_MODULE = 12,
    FUNC_DIRECTORY = 24,
    FUNC_LINE = 94,
    FUNC_DESCRIPTION = 102,
    FUNC_DESCRIPTION_SIZE = 129,
    FUNC_CALLS = 98,
    FUNC_CALLERS = 100,
    FUNC_NAME = 231,
    FUNC_KEY_MODULE = 2,
    FUNC_KIND_DEFINED = 1,

    EXT_MODULE = 6,
    EXT_DIRECTORY = 18,
    EXT_FUNCTION = 88,
    EXT_LINE = 118,
    EXT_KEY_MODULE = 2,
};
