// The settings of the three reports in the set-up (screens 135 to 137):
// title, device and page settings edited in the configuration record, the
// option bits through value area 0.
#pragma once

#include "programs/zav/menu/reports.h"

// Edits the report's settings; Esc leaves the record as it was.
// REQUIRES: the database open.
void report_settings_edit(ReportKind kind);
