// The swapped memory on its way to EMS or the memory file and back.
#include "runner/swap_store.h"

#include <cstring>

#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/dos_machine.h"
#include "runner/runner.h"

namespace {

enum : uint32_t { DISK_CHUNK_PARAGRAPHS = 0x0FC0, EMS_PAGE_PARAGRAPHS = 1024 };
enum : uint8_t { EMS_MIN_VERSION = 0x32 };
enum : uint16_t { KEY_ESC_WORD = 0x011B, STDOUT_HANDLE = 1 };
const char kDeviceName[] = "EMMXXXX0";

void print(const std::string& text) { dos_write(STDOUT_HANDLE, text.data(), static_cast<uint32_t>(text.size())); }

bool ems_present() {
    uint32_t v = dos_get_vector(0x67);
    if (v == 0) return false;
    char name[8];
    mem_read(far_linear(far_ptr(far_segment(v), 0x0A)), name, 8);
    return std::memcmp(name, kDeviceName, 8) == 0;
}

// Walks the pieces through the EMS pages (mapped one after another into
// physical page 0), copying memory to the frame (`out`) or back. 0 or the
// EMS status of a failed call.
uint8_t ems_walk(const std::vector<SwapPiece>& pieces, const SwapStore& s, bool out) {
    uint32_t pos = 0;
    uint32_t frame = far_linear(far_ptr(s.ems_frame, 0));
    std::vector<uint8_t> buf(EMS_PAGE_PARAGRAPHS * 16);
    for (const SwapPiece& p : pieces) {
        uint32_t done = 0;
        while (done < p.paragraphs) {
            uint32_t off = pos % EMS_PAGE_PARAGRAPHS;
            uint32_t n = p.paragraphs - done;
            if (n > EMS_PAGE_PARAGRAPHS - off) n = EMS_PAGE_PARAGRAPHS - off;
            uint8_t rc = ems_map(0, static_cast<uint16_t>(pos / EMS_PAGE_PARAGRAPHS), s.ems_handle);
            if (rc) return rc;
            uint32_t mem = p.linear + done * 16;
            mem_read(out ? mem : frame + off * 16, buf.data(), n * 16);
            mem_write(out ? frame + off * 16 : mem, buf.data(), n * 16);
            done += n;
            pos += n;
        }
    }
    return 0;
}

void ems_give_back(SwapStore* s) {
    ems_release(s->ems_handle);
    ems_restore_map(s->ems_map);
    s->ems = false;
}

// EMS when present and working: true with the memory in its pages.
bool try_ems(const std::vector<SwapPiece>& pieces, uint32_t total, SwapStore* s) {
    uint8_t version = 0;
    if (!ems_present() || ems_status() != 0 || ems_version(&version) != 0 || version < EMS_MIN_VERSION) return false;
    if (ems_save_map(s->ems_map) != 0) return false;
    if (ems_page_frame(&s->ems_frame) != 0) return false;
    if (ems_allocate(static_cast<uint16_t>(total / EMS_PAGE_PARAGRAPHS + 1), &s->ems_handle) != 0) {
        ems_restore_map(s->ems_map);
        return false;
    }
    s->ems = true;
    if (ems_walk(pieces, *s, true) == 0) return true;
    ems_give_back(s);
    return false;
}

// Moves the pieces to the memory file (`out`) or back from it, in
// transfers of at most FC0h paragraphs. false when one transfer fell
// short or failed.
bool file_walk(const std::vector<SwapPiece>& pieces, int handle, bool out) {
    std::vector<uint8_t> buf(DISK_CHUNK_PARAGRAPHS * 16);
    for (const SwapPiece& p : pieces) {
        for (uint32_t done = 0; done < p.paragraphs;) {
            uint32_t n = p.paragraphs - done;
            if (n > DISK_CHUNK_PARAGRAPHS) n = DISK_CHUNK_PARAGRAPHS;
            int32_t bytes = static_cast<int32_t>(n * 16);
            if (out) mem_read(p.linear + done * 16, buf.data(), n * 16);
            if ((out ? dos_write(handle, buf.data(), n * 16) : dos_read(handle, buf.data(), n * 16)) != bytes)
                return false;
            if (!out) mem_write(p.linear + done * 16, buf.data(), n * 16);
            done += n;
        }
    }
    return true;
}

// Opens the memory file for reading, asking for its disk while it cannot
// be opened: the handle, or -1 when the user gives up with Esc.
int open_for_restore(const MemoryFile& f) {
    for (;;) {
        int h = dos_open(f.name.c_str(), DOS_READ);
        if (h >= 0) return h;
        print("\r\n" + memory_file_prompt(f) + "\r\nPress ESCape to abort, or any other key to retry");
        uint16_t key = bios_key_read();
        print("\r\n");
        if (key == KEY_ESC_WORD) return -1;
    }
}

}  // namespace

int swap_out(const std::vector<SwapPiece>& pieces, uint32_t total, bool use_ems, const char* path_list,
             bool overwrite, SwapStore* store) {
    *store = SwapStore{};
    if (use_ems && try_ems(pieces, total, store)) return 0;
    int rc = memory_file_create(path_list, total, overwrite, &store->file);
    if (rc) return rc;
    bool ok = file_walk(pieces, store->file.handle, true);
    if (dos_close(store->file.handle) != 0) ok = false;
    store->file.handle = -1;
    if (!ok) {
        dos_delete(store->file.name.c_str());
        store->file = MemoryFile{};
        return RUNNER_WRITE_FAILED;
    }
    return 0;
}

int swap_in(const std::vector<SwapPiece>& pieces, SwapStore* store) {
    if (store->ems) {
        if (ems_walk(pieces, *store, false) != 0) return RUNNER_FATAL_EMS;
        if (ems_release(store->ems_handle) != 0 || ems_restore_map(store->ems_map) != 0) return RUNNER_FATAL_EMS;
        store->ems = false;
        return 0;
    }
    if (store->file.name.empty()) return 0;
    int h = open_for_restore(store->file);
    if (h < 0) return RUNNER_FATAL_FILE_GONE;
    bool ok = file_walk(pieces, h, false);
    dos_close(h);
    if (!ok) return RUNNER_FATAL_FILE_GONE;
    dos_delete(store->file.name.c_str());
    store->file = MemoryFile{};
    return 0;
}

void swap_discard(SwapStore* store) {
    if (store->ems) ems_give_back(store);
    if (!store->file.name.empty()) {
        if (store->file.handle >= 0) dos_close(store->file.handle);
        dos_delete(store->file.name.c_str());
    }
    store->file = MemoryFile{};
}
