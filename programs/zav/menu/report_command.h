// zav report: the menu's reports from the command line.
#pragma once
#include "programs/zav/command_line.h"

// report search|functions|replace [DEVICE]: the report printed to DEVICE,
// else to the device of its settings ("-" is standard output). Returns 0
// when printed, 1 when there is nothing to report, 2 for an error, 64 for
// a bad operand.
int zav_run_report(const ZavArgs& args);
