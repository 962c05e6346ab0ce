// Where the swapped memory is kept while the child runs: EMS pages or the
// memory file, and how it gets there and back.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/dos_ems.h"
#include "runner/memory_blocks.h"
#include "runner/memory_file.h"

struct SwapStore {
    bool ems = false;                  // the memory is in EMS pages
    uint16_t ems_handle = 0;
    uint16_t ems_frame = 0;            // segment of the page frame
    uint8_t ems_map[EMS_MAP_BYTES] = {};
    MemoryFile file;                   // the memory file when not in EMS
};

// Writes the pieces to EMS when `use_ems` and a driver of version 3.2 or
// later is present (any EMS failure falls back to the disk, from the first
// piece again), else to a memory file made from the path list. Disk
// writes are at most FC0h paragraphs each; the file is closed at the end.
// 0, or a result of memory_file_create, or 12 when writing the file
// failed (the file is deleted then).
int swap_out(const std::vector<SwapPiece>& pieces, uint32_t total, bool use_ems, const char* path_list,
             bool overwrite, SwapStore* store);

// Reads the pieces back in the same order. From the memory file: when it
// cannot be opened, the user is asked to insert its disk, any key retries
// and Esc gives up. 0, or the fatal result: 2 (the file is gone or cannot
// be read), 9 (EMS failed). The file is deleted or the EMS pages released
// afterwards when the read worked.
int swap_in(const std::vector<SwapPiece>& pieces, SwapStore* store);

// Deletes the memory file or releases the EMS pages (a failure before the
// child ran).
void swap_discard(SwapStore* store);
