// The disk buffer: a small write-back block cache per host file, below the
// DOS file handles, in the way DOS kept sector buffers.
//
// Buffering is on with DISK_BUFFER_DEFAULT_BLOCKS blocks a file unless the
// program gives another block count (as DOS took its BUFFERS setting), or 0
// to switch it off; while it is on, every regular file opened
// through a DOS handle is attached to the buffer of its host file, found by
// device and inode number, so that all handles of one file in this process
// share one buffer and always see each other's writes. A buffer holds up to
// that many blocks of DISK_BUFFER_BLOCK_SIZE bytes, each a block-aligned
// piece of the file, and
// keeps the file's size as this process sees it (data written but not yet
// on the host counts). A transfer is cut at block boundaries; a block that
// is not held is read from the host whole (the part past the host's end
// reads as zeros), except that a write covering a whole block needs no read,
// and a read at random holds nothing: a read whose blocks are not held, that
// does not go on where the last read from the host ended, and whose blocks
// and those beside them were not read at random lately either, takes just
// the bytes asked from the host. A file read in order brings the blocks
// ahead along (up to 8, and a quarter of the block count) in one host read;
// a read that spans two blocks not held reads both in one.
// Blocks are taken by the least-recently-used rule: a block that is needed
// and not held goes into a free slot if there is one, else into the clean
// block used longest ago; dirty blocks are never taken over. Instead, at
// most half the block count of a file is dirty at a time: a
// write that would dirty more first writes every dirty block of the file
// back, before it changes anything, so that the blocks of one write (up to
// the bound) go back together in one run and a program killed at any
// moment leaves no write half on the host. Writing back goes in ascending file order, one host write per
// run of adjacent blocks, and never writes past the file's size. Dirty
// blocks also go back when a handle of the file is closed, on commit
// (followed by a host sync), before truncating, before the host is asked
// about the file (names, attributes, times), and at process exit. Transfers
// of DISK_BUFFER_DIRECT_BYTES or more go straight to the host after the
// dirty blocks have been written back. A failed write-back leaves the
// blocks it could not write dirty, so that a later write-back tries again;
// the call that wrote them back reports the host error. Other programs
// see the data once it is written back; a program that shares files with
// others (it has a file open in a sharing mode) needs to see what they
// write, so while it does, every transfer goes to the host and the buffers
// hold nothing.
//
// Held writes. A program that shares a file and changes it in groups
// (the only writer of it meanwhile, by a lock of its own) holds the file's
// writes: from disk_buffer_hold on, every write of the file goes into
// memory, however much it is, and nowhere else; reads of this process see
// it over the host's bytes (read afresh from the host where nothing is
// held), other programs see the file as it was. disk_buffer_release hands
// all of it to the host at once in ascending file order, one host write per
// run of adjacent blocks, so that the file's first block goes before any
// other. Held blocks never go back on their own: not at a write-back, a
// commit or exit, and a buffer freed while holding drops them. A file whose
// writes are held cannot be truncated (EBUSY).
//
// Results are 0 or a host errno value.
#pragma once
#include <cstdint>
#include <sys/stat.h>

constexpr int DISK_BUFFER_BLOCK_SIZE = 4096;
constexpr int DISK_BUFFER_MAX_BLOCKS = 64;
constexpr int DISK_BUFFER_DEFAULT_BLOCKS = 64;
constexpr uint32_t DISK_BUFFER_DIRECT_BYTES = 32768;

struct DiskFile;

// The block count of buffers made from now on: 0 turns buffering off for
// files opened later, else 2..DISK_BUFFER_MAX_BLOCKS. EINVAL otherwise.
int disk_buffer_set_blocks(int blocks);
int disk_buffer_blocks();

// Sharing on: the buffers are written back and emptied, and every transfer
// goes to the host until sharing is off again. The write-back's result.
int disk_buffer_set_shared(bool shared);

// Attaches descriptor `fd` (a regular file open for reading, and for
// writing when `writable`) to its file's buffer, creating the buffer on
// first use. `st` is fd's own status (fstat of fd): its device and inode
// say which file's buffer it joins, its size starts a new buffer.
// `truncated`: the open emptied the file, so whatever the buffer held of it
// is dropped. nullptr (errno set) when memory is short, and without errno
// when buffering is off and the file has no buffer yet.
DiskFile* disk_buffer_attach(int fd, const struct stat& st, bool writable, bool truncated);

// disk_buffer_attach for a file whose writes are to be held: a buffer is
// made even when buffering is off (with the smallest block count then).
DiskFile* disk_buffer_attach_to_hold(int fd, const struct stat& st, bool writable);

// Starts holding the file's writes (see above); what the buffer holds is
// written back and forgotten first. Holding already: nothing changes.
int disk_buffer_hold(DiskFile* file);

// Writes what is held to the host and ends the hold. On an error the
// writes from the failed one on are lost (the host has the ones before).
int disk_buffer_release(DiskFile* file);

// Bytes held (whole blocks).
uint64_t disk_buffer_held_bytes(const DiskFile* file);

// True when a file of status `st` opened now would be attached: buffering
// is on, or the file (by device and inode) has a buffer already. No host
// call; an open that gets false can leave the descriptor unbuffered
// without asking the host which file it is.
bool disk_buffer_would_attach(const struct stat& st);

// Writes the file back and detaches fd; the last detach frees the buffer
// (its dirty blocks are dropped even when they could not be written).
int disk_buffer_detach(DiskFile* file, int fd);

// The file's size as this process sees it (as the host says while sharing).
int64_t disk_buffer_size(DiskFile* file);

// Reads up to `count` bytes at `offset` (fewer at the end of the file).
int disk_buffer_read(DiskFile* file, int64_t offset, void* buf, uint32_t count, uint32_t* done);

// Writes `count` bytes at `offset` through a writable descriptor. On an
// error *done tells how many bytes were taken before it.
int disk_buffer_write(DiskFile* file, int64_t offset, const void* buf, uint32_t count, uint32_t* done);

// Cuts or extends the file to `size` on the host, after a write-back.
int disk_buffer_truncate(DiskFile* file, int64_t size);

// Writes the file's dirty blocks back; `sync` then forces them to disk.
int disk_buffer_flush(DiskFile* file, bool sync);

// Writes back the dirty blocks of every file: the first error, else 0.
int disk_buffer_flush_all();

// Writes every buffer back and forgets what it holds, so that the next
// transfer reads the host afresh: for when another program may change the
// files or is about to read them (a child run, a test that patches a file
// behind the handles). The first error, else 0.
int disk_buffer_release_all();
