// The child runner: runs a command with the module swapped out of memory.
//
// For now only the settings that the module shell hands over before each
// child run are here; the run itself comes with the runner's own component.
#pragma once

// Whether the runner tries EMS before the memory file on disk: 1 yes, 0 no.
// Stored for the next child run; any value other than 0 counts as 1.
void runner_use_ems(int flag);
// The flag as last given (1 until set).
int runner_ems_flag();
