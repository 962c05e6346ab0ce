// The host's lock services: physical records through platform/dos_lock.h,
// logical records as one-byte ranges of the database's lock file.
#include "db/lock_service.h"

#include <cstdio>

#include "db/db_bytes.h"
#include "db/db_state.h"
#include "db/file_names.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"

namespace {

int host_present() { return dos_lock_services(); }

int host_lock_ranges(const DosLockRange* ranges, int count, int exclusive, uint16_t wait_ticks) {
    return dos_lock_ranges(ranges, count, exclusive, wait_ticks);
}

void host_clear_ranges(const DosLockRange* ranges, int count) {
    for (int i = 0; i < count; ++i) dos_unlock(ranges[i].handle, ranges[i].offset, ranges[i].length);
}

int host_range_held(const DosLockRange& range) {
    return dos_lock_held(range.handle, range.offset, range.length) == 1;
}

// Opens the lock file, creating it when it is missing. Two programs that
// find it missing at once both come out with the one file: the creation
// that loses the race finds it there and opens it.
int host_open_names(Database* db) {
    char name[DB_NAME_MAX + 5], path[DB_PATH_MAX + 1];
    std::snprintf(name, sizeof name, "%s.LCK", db->name);
    if (!db_join_path(path, sizeof path, db->directory, name)) return -1;
    int handle = dos_open(path, 0x42);
    if (handle < 0 && dos_error() == DOS_FILE_NOT_FOUND) {
        handle = dos_create_new(path, DOS_ATTR_SHAREABLE);
        if (handle < 0 && dos_error() == DOS_FILE_EXISTS) handle = dos_open(path, 0x42);
    }
    if (handle < 0) return -1;
    db->lock_handle = handle;
    return 0;
}

void host_close_names(Database* db) {
    if (db->lock_handle >= 0) dos_close(db->lock_handle);
    db->lock_handle = -1;
}

int host_lock_name(Database* db, const uint8_t* name, int exclusive, uint16_t wait_ticks) {
    return dos_lock(db->lock_handle, lock_name_offset(name), 1, exclusive, wait_ticks);
}

void host_clear_name(Database* db, const uint8_t* name) { dos_unlock(db->lock_handle, lock_name_offset(name), 1); }

int host_name_held(Database* db, const uint8_t* name) {
    return dos_lock_held(db->lock_handle, lock_name_offset(name), 1) == 1;
}

const LockService kHost = {host_present,    host_lock_ranges, host_clear_ranges, host_range_held, host_open_names,
                           host_close_names, host_lock_name,  host_clear_name,   host_name_held};

const LockService* g_service = &kHost;

}  // namespace

const LockService* lock_service() { return g_service; }

void set_lock_service(const LockService* service) { g_service = service ? service : &kHost; }

uint64_t lock_name_offset(const uint8_t* name) { return (uint64_t{name[1]} << 32) | le32(name + 2); }
