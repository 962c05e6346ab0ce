// The layout header: the sets of a dictionary source laid out for the code
// that reads and writes their records, so that every offset the programs
// and tests use comes from the source the dictionary is built from.
#pragma once
#include <string>

#include "db/dict_build.h"

// The text of the header for `info`, made from the source named
// `source_name` (shown in its first line). For each set with names PREFIX:
// PREFIX_RECORD_SIZE, and for each field NAME of it PREFIX_NAME (the
// field's offset), PREFIX_NAME_SIZE and PREFIX_NAME_ID (its field
// identifier, set * 256 + field number); then a table of every field of
// every set (kDictFields) and of the sets (kDictSets).
std::string layout_header(const DictInfo& info, const std::string& source_name);
