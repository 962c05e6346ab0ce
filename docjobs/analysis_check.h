// What the function analysis records of sets 4 to 7 can hold, as the
// function analyzer writes them and the documentation job corrects them
// (docs/analysis_records.h), checked on every record read
// (db/record_check.h). Inline, so that every program that reads the sets
// installs the same checks without linking the documentation jobs.
#pragma once
#include <cstdint>

#include "db/db_bytes.h"
#include "db/record_check.h"
#include "docjobs/analysis_records.h"
#include "shell/suite_record_check.h"
#include "shell/suite_records.h"

namespace analysis_check {

inline int32_t s32(const uint8_t* p) { return static_cast<int32_t>(le32(p)); }

// A name: not empty, NUL-padded.
inline int name_fits(const uint8_t* r, int at, int size) { return r[at] != 0 && suite_text_padded(r + at, size); }

// The fields every analysis record starts with: its run (from 1), its
// module and the module's directory.
inline int place_fits(const uint8_t* r, int module, int directory) {
    return s32(r + REC_ANALYSIS) >= 1 && name_fits(r, module, ANALYSIS_MODULE_SIZE) &&
           suite_text_padded(r + directory, ANALYSIS_DIRECTORY_SIZE);
}

inline int definition_fits(const uint8_t* r) {  // set 7
    return place_fits(r, DEF_MODULE, DEF_DIRECTORY) && name_fits(r, DEF_FUNCTION, ANALYSIS_NAME_SIZE) &&
           s32(r + DEF_LINE) >= 1;
}

inline int call_fits(const uint8_t* r) {  // set 5
    return place_fits(r, CALL_MODULE, CALL_DIRECTORY) && name_fits(r, CALL_CALLER, ANALYSIS_NAME_SIZE) &&
           name_fits(r, CALL_CALLED, ANALYSIS_NAME_SIZE) && s32(r + CALL_LINE) >= 1;
}

inline int function_fits(const uint8_t* r) {  // set 4
    return place_fits(r, FUNC_MODULE, FUNC_DIRECTORY) && s32(r + FUNC_SEQUENCE) >= 1 &&
           le16(r + FUNC_KIND) == FUNC_KIND_DEFINED && s32(r + FUNC_LINE) >= 1 &&
           suite_text_padded(r + FUNC_DESCRIPTION, FUNC_DESCRIPTION_SIZE) && name_fits(r, FUNC_NAME, ANALYSIS_NAME_SIZE);
}

inline int external_fits(const uint8_t* r) {  // set 6
    return place_fits(r, EXT_MODULE, EXT_DIRECTORY) && name_fits(r, EXT_FUNCTION, ANALYSIS_NAME_SIZE) &&
           s32(r + EXT_LINE) >= 1;
}

}  // namespace analysis_check

// Installs the checks of sets 4 to 7.
inline void analysis_record_checks_install() {
    db_set_record_check(SET_FUNCTIONS, analysis_check::function_fits);
    db_set_record_check(SET_CALLS, analysis_check::call_fits);
    db_set_record_check(SET_FUNCTION_DATA, analysis_check::external_fits);
    db_set_record_check(SET_DEFINITIONS, analysis_check::definition_fits);
}
