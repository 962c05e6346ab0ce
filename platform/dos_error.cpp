// The byte that keeps the DOS error code of the last failed service.
#include "platform/dos_error.h"

namespace {
unsigned char g_last_error = 0;
}

int dos_error() { return g_last_error; }

void dos_set_error(int code) { g_last_error = static_cast<unsigned char>(code); }
