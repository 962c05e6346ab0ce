#include "runner/runner.h"

namespace {
int use_ems = 1;
}

void runner_use_ems(int flag) { use_ems = flag != 0 ? 1 : 0; }

int runner_ems_flag() { return use_ems; }
