// The EMS driver of the DOS machine.
#include "platform/dos_ems.h"

#include <cstring>
#include <map>
#include <vector>

#include "platform/dos_machine.h"

namespace {

// Keeps the EMS pages in ordinary vectors and uses the page frame as four slots of machine memory:
// mapping copies a page in, unmapping copies the slot's bytes back. What a program writes in the
// frame therefore reaches its page only when that slot is unmapped or mapped again. The state is
// the single object g, where a handle owns an ordered list of page indices and g.frame records
// what the slots show. The ems_ calls pass through call_ok first, which answers for an absent
// driver and for the injected fault.
enum : uint8_t {
    EMS_OK = 0, EMS_INTERNAL = 0x80, EMS_BAD_HANDLE = 0x83, EMS_TOO_MANY = 0x87, EMS_NOT_FREE = 0x88,
    EMS_BAD_LOGICAL = 0x8A, EMS_BAD_PHYSICAL = 0x8B,
};

const uint16_t kDriverSegment = 0xC800;
const uint16_t kHandlerOffset = 0x0100;
const char kDeviceName[] = "EMMXXXX0";
const uint16_t kNone = 0xFFFF;

struct Mapping {
    uint16_t handle = kNone;
    uint16_t logical = 0;
};

struct Ems {
    bool installed = false;
    uint8_t version = 0x40;
    std::vector<std::vector<uint8_t>> pages;           // every page of the driver
    std::vector<bool> used;
    std::map<uint16_t, std::vector<uint16_t>> handles;  // handle -> its pages
    uint16_t next_handle = 1;
    Mapping frame[EMS_PHYSICAL_PAGES];
    // -1 is off, 0 fails the next call, and n > 0 lets n more calls through first.
    int fail_after = -1;
};

Ems g;

// Physical page 3 gives offset 0xC000, so the four pages fit the 16-bit offset of one segment.
uint32_t frame_address(int physical) {
    return far_linear(far_ptr(EMS_FRAME_SEGMENT, static_cast<uint16_t>(physical * EMS_PAGE_BYTES)));
}

// Starts a call: false (with the fault taken) when the injected fault is due.
bool call_ok() {
    // Tested before the countdown, so calls made without a driver do not use it up.
    if (!g.installed) return false;
    if (g.fail_after < 0) return true;
    if (g.fail_after > 0) {
        --g.fail_after;
        return true;
    }
    g.fail_after = -1;
    return false;
}

// Goes from handle to page list to page: with pages {0, 3}, logical page 1 is g.pages[3]. An empty
// slot, a released handle and a logical page past the list give nullptr.
std::vector<uint8_t>* page_of(const Mapping& m) {
    auto it = g.handles.find(m.handle);
    if (it == g.handles.end() || m.logical >= it->second.size()) return nullptr;
    return &g.pages[it->second[m.logical]];
}

// The frame's bytes go back to the page mapped there; nothing when none is.
void unmap(int physical) {
    std::vector<uint8_t>* page = page_of(g.frame[physical]);
    if (page) mem_read(frame_address(physical), page->data(), EMS_PAGE_BYTES);
    g.frame[physical] = Mapping{};
}

void map_in(int physical, const Mapping& m) {
    // The old page must be saved before the frame is overwritten. This also keeps the changes when
    // the same page is mapped into its slot again.
    unmap(physical);
    std::vector<uint8_t>* page = page_of(m);
    // The slot stays empty here; a restored map can name a handle released since it was saved.
    if (!page) return;
    mem_write(frame_address(physical), page->data(), EMS_PAGE_BYTES);
    g.frame[physical] = m;
}

}  // namespace

void dos_ems_install(uint16_t pages) {
    // This also resets the version and the fault countdown, so both have to be set after
    // installing.
    dos_ems_reset();
    g.installed = true;
    g.pages.assign(pages, std::vector<uint8_t>(EMS_PAGE_BYTES, 0));
    g.used.assign(pages, false);
    uint32_t base = far_linear(far_ptr(kDriverSegment, 0));
    mem_write(base + 0x0A, kDeviceName, 8);
    mem_write8(base + kHandlerOffset, 0xFB);           // sti: a real handler, not a bare IRET
    dos_set_vector(0x67, far_ptr(kDriverSegment, kHandlerOffset));
}

void dos_ems_reset() { g = Ems{}; }

void dos_ems_set_version(uint8_t bcd) { g.version = bcd; }

void dos_ems_fail_after(int count) { g.fail_after = count < 0 ? -1 : count; }

uint16_t dos_ems_free_pages() {
    uint16_t n = 0;
    for (bool u : g.used)
        if (!u) ++n;
    return n;
}

uint8_t ems_status() { return call_ok() ? EMS_OK : EMS_INTERNAL; }

uint8_t ems_page_frame(uint16_t* segment) {
    if (!call_ok()) return EMS_INTERNAL;
    *segment = EMS_FRAME_SEGMENT;
    return EMS_OK;
}

uint8_t ems_allocate(uint16_t pages, uint16_t* handle) {
    if (!call_ok()) return EMS_INTERNAL;
    // The total is tested before the free count: with 8 pages and 5 in use, asking for 10 gives
    // 87h and asking for 4 gives 88h.
    if (pages > g.pages.size()) return EMS_TOO_MANY;
    if (pages > dos_ems_free_pages()) return EMS_NOT_FREE;
    std::vector<uint16_t> mine;
    // Takes the lowest free pages, which need not be adjacent: with 0 and 2 in use, a request for
    // two gets {1, 3} as logical pages 0 and 1. Zero pages give a valid handle with an empty list.
    for (uint16_t i = 0; i < g.used.size() && mine.size() < pages; ++i) {
        if (g.used[i]) continue;
        g.used[i] = true;
        mine.push_back(i);
    }
    *handle = g.next_handle++;
    g.handles[*handle] = mine;
    return EMS_OK;
}

uint8_t ems_map(uint8_t physical, uint16_t logical, uint16_t handle) {
    if (!call_ok()) return EMS_INTERNAL;
    if (physical >= EMS_PHYSICAL_PAGES) return EMS_BAD_PHYSICAL;
    auto it = g.handles.find(handle);
    if (it == g.handles.end()) return EMS_BAD_HANDLE;
    // Logical page FFFFh empties the slot, but the handle must still be a known one.
    if (logical == kNone) {
        unmap(physical);
        return EMS_OK;
    }
    if (logical >= it->second.size()) return EMS_BAD_LOGICAL;
    map_in(physical, Mapping{handle, logical});
    return EMS_OK;
}

uint8_t ems_release(uint16_t handle) {
    if (!call_ok()) return EMS_INTERNAL;
    auto it = g.handles.find(handle);
    if (it == g.handles.end()) return EMS_BAD_HANDLE;
    // The slots are cleared without copying back, since the pages are being given up.
    for (int p = 0; p < EMS_PHYSICAL_PAGES; ++p)
        if (g.frame[p].handle == handle) g.frame[p] = Mapping{};
    for (uint16_t page : it->second) g.used[page] = false;
    g.handles.erase(it);
    return EMS_OK;
}

uint8_t ems_version(uint8_t* bcd) {
    if (!call_ok()) return EMS_INTERNAL;
    *bcd = g.version;
    return EMS_OK;
}

uint8_t ems_save_map(uint8_t* buffer) {
    if (!call_ok()) return EMS_INTERNAL;
    std::memset(buffer, 0, EMS_MAP_BYTES);
    for (int p = 0; p < EMS_PHYSICAL_PAGES; ++p) {
        // Four bytes a slot, low byte first: handle 1 with logical page 2 is 01 00 02 00, an empty
        // slot FF FF 00 00. Page contents are not saved.
        buffer[p * 4] = static_cast<uint8_t>(g.frame[p].handle);
        buffer[p * 4 + 1] = static_cast<uint8_t>(g.frame[p].handle >> 8);
        buffer[p * 4 + 2] = static_cast<uint8_t>(g.frame[p].logical);
        buffer[p * 4 + 3] = static_cast<uint8_t>(g.frame[p].logical >> 8);
    }
    return EMS_OK;
}

uint8_t ems_restore_map(const uint8_t* buffer) {
    if (!call_ok()) return EMS_INTERNAL;
    for (int p = 0; p < EMS_PHYSICAL_PAGES; ++p) {
        Mapping m;
        m.handle = static_cast<uint16_t>(buffer[p * 4] | (buffer[p * 4 + 1] << 8));
        m.logical = static_cast<uint16_t>(buffer[p * 4 + 2] | (buffer[p * 4 + 3] << 8));
        if (m.handle == kNone) unmap(p);
        else map_in(p, m);
    }
    return EMS_OK;
}
