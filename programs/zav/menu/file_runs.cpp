// Galloping over output lines for the ends of a file's run.
#include "programs/zav/menu/file_runs.h"

namespace {

// Whether the first record at or after `line` exists and has `key`; *at
// its output line (0 when there is none).
bool holds(const RunProbe& p, int64_t line, const std::string& key, int32_t* at) {
    std::string k;
    *at = 0;
    return p.probe(p.context, static_cast<int32_t>(line), at, &k) && k == key;
}

}  // namespace

bool run_after(const RunProbe& p, int32_t line, const std::string& key, int32_t* next) {
    // lo: a line whose first record is in the run; hi: one whose is not.
    int64_t lo = line, hi = 0;
    int32_t at = 0;
    for (int64_t step = 1;; step *= 2) {
        int64_t probe = lo + step > INT32_MAX ? INT32_MAX : lo + step;
        if (!holds(p, probe, key, &at)) {
            hi = probe;
            break;
        }
        if (at == INT32_MAX) return false;
        lo = at;
    }
    while (hi - lo > 1) {
        int64_t mid = lo + (hi - lo) / 2;
        if (holds(p, mid, key, &at)) lo = at;
        else hi = mid;
    }
    std::string k;
    if (!p.probe(p.context, static_cast<int32_t>(hi), &at, &k)) return false;
    *next = at;
    return true;
}

int32_t run_start(const RunProbe& p, int32_t line, const std::string& key) {
    // hi: a line whose first record is in the run; lo: one whose is not.
    int64_t hi = line, lo = 0;
    int32_t at = 0;
    for (int64_t step = 1;; step *= 2) {
        int64_t probe = hi - step < INT32_MIN ? INT32_MIN : hi - step;
        if (!holds(p, probe, key, &at)) {
            lo = probe;
            break;
        }
        hi = probe;
        if (probe == INT32_MIN) return at;
    }
    while (hi - lo > 1) {
        int64_t mid = lo + (hi - lo) / 2;
        if (holds(p, mid, key, &at)) hi = mid;
        else lo = mid;
    }
    holds(p, hi, key, &at);
    return at;
}
