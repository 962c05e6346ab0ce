// Record locks on open files, the platform's form of a network's
// synchronization services: byte ranges of files, shareable or exclusive,
// that other programs (and other handles of this program) respect.
//
// They are the host's advisory locks on open file descriptions: a lock
// belongs to the DOS handle that took it, not to the process. So two
// handles of one file in one program exclude each other as two programs
// do, and closing one handle of a file never drops the locks another
// handle of it holds. Closing a handle drops its locks; a program that
// ends, however it ends (killed included), leaves none behind. Host
// descriptors are close-on-exec, so a child program never holds one; a
// fork that does not start a program shares its parent's handles and so
// their locks (a release there is a release for both).
//
// Locks are advisory: they keep out only those who ask for them. Reads and
// writes are never refused because of a lock.
//
// Waits are in clock ticks of the BIOS timer (about 18.2 per second): 0
// asks once; n asks until n ticks have passed.
#pragma once
#include <cstdint>

// Results of the lock calls, as the network's services give them (the
// low byte 0, FEh or FFh, taken as signed).
enum {
    DOS_LOCK_DONE = 0,
    DOS_LOCK_FAILED = -1,     // the call could not be made (bad handle, no lock support)
    DOS_LOCK_TIMED_OUT = -2,  // held by another handle for the whole wait
};

// One range: bytes offset .. offset + length - 1 of the file behind a DOS
// handle. The range may lie beyond the end of the file (it need not exist).
struct DosLockRange {
    int handle = -1;
    uint64_t offset = 0;
    uint64_t length = 0;
};

// 1 when the lock services are there (the network test): always, on this
// host.
int dos_lock_services();

// Locks every range, all of them or none: exclusive (a lock no other
// handle may share) or shareable (shared with other shareable locks).
// Each request of the wait asks for all at once and keeps none of them
// when one is refused, so two callers who want overlapping sets never
// hold a part each and wait for the other. DOS_LOCK_DONE,
// DOS_LOCK_TIMED_OUT, or DOS_LOCK_FAILED (a handle without a host file, a
// length of 0, no lock support, too many locks); after a refusal nothing
// of the set is held. REQUIRES: for more than one range, none of them is
// held by its handle already (a refused set releases what it took).
int dos_lock_ranges(const DosLockRange* ranges, int count, int exclusive, uint32_t wait_ticks);

// dos_lock_ranges for one range. A range this handle holds already is
// converted to the mode asked for; refused, it stays as it was.
int dos_lock(int handle, uint64_t offset, uint64_t length, int exclusive, uint32_t wait_ticks);

// Releases the range (whatever this handle holds of it). DOS_LOCK_DONE or
// DOS_LOCK_FAILED.
int dos_unlock(int handle, uint64_t offset, uint64_t length);

// Whether another handle (of this program or another) holds a lock on
// part of the range, in either mode: 1 held, 0 not, DOS_LOCK_FAILED. Takes
// nothing, so it never stands in anyone's way.
int dos_lock_held(int handle, uint64_t offset, uint64_t length);

// The milliseconds of a wait of `ticks` clock ticks.
uint32_t dos_ticks_to_ms(uint32_t ticks);
