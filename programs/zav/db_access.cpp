// Opening the database with a user number, waiting for other programs.
#include "programs/zav/db_access.h"

#include <cstdint>

#include "db/db.h"
#include "db/db_error.h"
#include "db/db_lock.h"
#include "db/lock_service.h"
#include "platform/dos_clock.h"
#include "programs/zav/signals.h"
#include "programs/zav/zav_say.h"
#include "shell/suite_records.h"

namespace {

enum { USERS = 26, RETRY_MS = 50 };

// The value of set 0 whose value lock reserves user number n for a module
// (set 0 holds one record; its values name nothing else).
constexpr uint32_t kModuleUserBase = 0x5A555300u;

bool g_sharing = false;
bool g_try_alone = false;
int g_user = 0;

// One round of openings: each user number from 26 down until one is
// granted or refused for another reason than its number being in use.
int open_round(const std::string& dos_name, int access) {
    int rc = DBE_SHARED_DENIED;
    for (int user = USERS; user >= 1; --user) {
        rc = db_open(dos_name.c_str(), 1, static_cast<uint16_t>(user), static_cast<int16_t>(access));
        if (rc == 0 || rc == DBE_CORRUPT) {
            g_user = user;
            return rc;
        }
        if (rc != DBE_SHARED_DENIED) return rc;
    }
    return rc;
}

bool held_by_another(int rc) {
    return rc == DBE_SHARED_DENIED || rc == DBE_EXCLUSIVE_DENIED || rc == DBE_CORRUPT_DENIED;
}

}  // namespace

void zav_db_set_sharing(bool shared) { g_sharing = shared; }
void zav_db_try_alone(bool on) { g_try_alone = on; }
bool zav_db_sharing() { return g_sharing; }

int zav_db_user() { return db_current() ? g_user : 0; }

int zav_db_open_with_user(const std::string& dos_name, const std::string& data_dir, int timeout_s,
                          std::string* message) {
    // A command that holds the data directory's lock exclusively has the
    // database alone already: it opens it single-user, as the modules it
    // runs do.
    if (!g_sharing) {
        g_user = 0;
        return db_open(dos_name.c_str(), 1, 0, 0);
    }
    const int access = g_try_alone ? 0 : 1;
    const uint64_t deadline = clock_monotonic_ms() + static_cast<uint64_t>(timeout_s) * 1000;
    bool said = false;
    for (;;) {
        g_user = 0;
        int rc = open_round(dos_name, access);
        if (!held_by_another(rc)) return rc;
        if (g_try_alone) {
            *message = "other programs have the database in " + data_dir + " open";
            return -1;
        }
        if (zav_signal_noted()) {
            *message = "interrupted while waiting for another program to let go of the database in " + data_dir;
            return -1;
        }
        if (clock_monotonic_ms() >= deadline) {
            *message = "gave up after " + std::to_string(timeout_s) + " s waiting for another program to let go of "
                       "the database in " + data_dir;
            return -1;
        }
        if (!said) {
            zav_say("waiting for another program to let go of the database in " + data_dir);
            said = true;
        }
        clock_sleep_ms(RETRY_MS);
    }
}

int zav_module_user_pick() {
    for (int user = 1; user <= USERS; ++user) {
        if (user == g_user || db_user_alive(user)) continue;
        if (db_value_lock(SET_CONFIG, kModuleUserBase + static_cast<uint32_t>(user), 1, 0) != LOCK_DONE) continue;
        // Taken between the look and the reservation: the next one.
        if (db_user_alive(user)) {
            db_value_unlock(SET_CONFIG, kModuleUserBase + static_cast<uint32_t>(user));
            continue;
        }
        return user;
    }
    return 0;
}

void zav_module_user_release(int user) {
    if (user > 0) db_value_unlock(SET_CONFIG, kModuleUserBase + static_cast<uint32_t>(user));
}
