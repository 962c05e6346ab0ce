// An EMS driver (INT 67h) for the DOS machine: absent unless installed
// (the setting ZAV_EMS_PAGES gives the default machine that many pages).
// Installed, it hooks INT 67h with a handler whose segment holds the
// device name "EMMXXXX0" at offset 0Ah, and keeps its 16 KB pages in real
// memory of its own; mapping a page into the page frame at D000h copies it
// in (and the page it replaces back out), so that the frame always shows
// the mapped pages.
//
// Every call returns the EMS status: 0 success, 80h internal error (also
// the injected fault), 83h unknown handle, 87h more pages than the driver
// has, 88h more pages than are free, 8Ah logical page out of range, 8Bh
// physical page out of range.
#pragma once
#include <cstdint>

enum { EMS_PAGE_BYTES = 16384, EMS_FRAME_SEGMENT = 0xD000, EMS_PHYSICAL_PAGES = 4, EMS_MAP_BYTES = 16 };

// Installs the driver with `pages` pages (version 4.0 unless set below).
void dos_ems_install(uint16_t pages);
// Removes the driver and its pages (dos_machine_reset calls it).
void dos_ems_reset();
// The version the driver reports (BCD: 32h is 3.2).
void dos_ems_set_version(uint8_t bcd);
// Test double: after `count` more successful calls, the next one fails
// with 80h (once). count < 0 switches it off.
void dos_ems_fail_after(int count);
// Pages not allocated to any handle.
uint16_t dos_ems_free_pages();

uint8_t ems_status();                                               // function 40h
uint8_t ems_page_frame(uint16_t* segment);                          // 41h
uint8_t ems_allocate(uint16_t pages, uint16_t* handle);             // 43h
uint8_t ems_map(uint8_t physical, uint16_t logical, uint16_t handle);  // 44h
uint8_t ems_release(uint16_t handle);                               // 45h
uint8_t ems_version(uint8_t* bcd);                                  // 46h
// 4Eh subfunctions 0 and 1: the mapping of the physical pages into and
// out of a buffer of EMS_MAP_BYTES.
uint8_t ems_save_map(uint8_t* buffer);
uint8_t ems_restore_map(const uint8_t* buffer);
