// Saving and restoring the machine around a child run.
#include "runner/machine_state.h"

#include <cstring>

#include "platform/bios.h"
#include "platform/dos_drivers.h"
#include "platform/dos_drives.h"
#include "platform/dos_machine.h"
#include "runner/runner.h"

namespace {

enum : uint16_t { PSP_DOS_STACK = 0x2E, PSP_HANDLE_COUNT = 0x32, PSP_HANDLE_POINTER = 0x34 };
enum { MONO_MODE = 7, LAST_TEXT_MODE = 3 };

// Linear address of a field in the current PSP, looked up afresh at each call.
uint32_t psp_field(uint16_t offset) { return far_linear(far_ptr(dos_psp_segment(), offset)); }

}  // namespace

void screen_save(ScreenCopy* s) {
    s->saved = true;
    s->page = 0;   // the one text page of this machine
    bios_cursor_pos_get(&s->row, &s->col);
    std::memcpy(s->cells, video_memory(), VIDEO_BYTES);
}

void screen_restore(const ScreenCopy& s) {
    // Without a save the cells are all zero, and copying them would wipe the screen.
    if (!s.saved) return;
    std::memcpy(video_memory(), s.cells, VIDEO_BYTES);
    bios_cursor_pos_set(s.row, s.col);
}

void video_save(VideoState* v) {
    v->mode = bios_video_mode();
    v->page = 0;
    bios_cursor_pos_get(&v->row, &v->col);
    bios_cursor_shape_get(&v->shape_start, &v->shape_end);
    // Only after the shape has been read above, or the child's shape would be saved as ours. Modes
    // 4 to 6 and those above 7 keep their shape.
    if (v->mode <= LAST_TEXT_MODE) bios_cursor_shape_set(6, 7);
    else if (v->mode == MONO_MODE) bios_cursor_shape_set(12, 13);
}

void video_restore(const VideoState& v, bool all) {
    // The mode comes first, since setting a video mode moves the cursor and resets its shape. An
    // unchanged mode is not set again, as that would clear the screen.
    if (bios_video_mode() != v.mode) bios_set_video_mode(v.mode);
    if (!all) return;
    bios_cursor_pos_set(v.row, v.col);
    bios_cursor_shape_set(v.shape_start, v.shape_end);
}

void mouse_save(MouseState* m) {
    // Cleared first, so that an early return leaves nothing for mouse_restore, even when the
    // structure is used a second time.
    m->saved = false;
    uint32_t v = dos_get_vector(0x33);
    if (v == 0 || mem_read8(far_linear(v)) == IRET_BYTE) return;
    // Checked before the driver writes, because the buffer holds no more than MOUSE_STATE_MAX
    // bytes.
    if (mouse_state_size() > MOUSE_STATE_MAX) return;
    mouse_save_state(m->buffer);
    m->saved = true;
}

void mouse_restore(const MouseState& m) {
    if (m.saved) mouse_restore_state(m.buffer);
}

int handles_save(HandleState* h) {
    h->saved = false;
    // Counts as success: saved stays false and handles_restore then does nothing.
    if (dos_version_major() < 3) return 0;
    h->dos_stack = mem_read_far(psp_field(PSP_DOS_STACK));
    h->count = mem_read16(psp_field(PSP_HANDLE_COUNT));
    h->table = mem_read_far(psp_field(PSP_HANDLE_POINTER));
    // Must precede the copy into handles. A count of 255 just fits; 256 returns with saved still
    // false, so nothing is written back later.
    if (h->count > HANDLE_COPY_MAX) return RUNNER_TOO_MANY_HANDLES;
    mem_read(far_linear(h->table), h->handles, h->count);
    h->saved = true;
    return 0;
}

void handles_restore(const HandleState& h) {
    if (!h.saved) return;
    mem_write_far(psp_field(PSP_DOS_STACK), h.dos_stack);
    mem_write16(psp_field(PSP_HANDLE_COUNT), h.count);
    mem_write_far(psp_field(PSP_HANDLE_POINTER), h.table);
    // The handles go to the table address that was saved, whatever the PSP pointed to before this
    // call.
    mem_write(far_linear(h.table), h.handles, h.count);
}

void place_save(PlaceState* p) {
    p->drive = drive_current();
    dos_get_cwd(p->drive, &p->dir);
}

void place_restore(const PlaceState& p) {
    drive_select(p.drive);
    // Drives count from 1 for A, so drive 3 with dir "WORK" gives "C:\WORK", and an empty dir
    // gives the root "C:\".
    std::string path = std::string(1, static_cast<char>('A' + p.drive - 1)) + ":\\" + p.dir;
    dos_chdir(path.c_str());
}
