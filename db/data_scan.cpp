/*
 * Walks a data file by slot number, trusting the file's length rather than the header's counts or
 * change mark. Opening fills the definition, handle and slot count that reading depends on.
 * Closing releases whatever an open obtained, even one that returned 0 half-way.
 */
#include "db/data_scan.h"

#include "db/data_file.h"
#include "db/db_bytes.h"
#include "db/file_names.h"
#include "db/set_definition.h"
#include "platform/dos_files.h"

int data_scan_open(DataScan* scan, int set_number) {
    *scan = DataScan{};
    if (!set_defined(set_number)) return 0;
    scan->sc = set_definition_load(set_number);
    if (!scan->sc) return 0;
    char path[DB_PATH_MAX + 1];
    if (!db_set_file_path(path, sizeof path, set_number, 0, DB_EXT_DATA)) return 0;
    scan->handle = dos_open(path, DOS_READ);
    if (scan->handle < 0 || dos_device_info(scan->handle) != 0) return 0;
    int32_t length = dos_seek(scan->handle, 0, DOS_SEEK_END);
    const uint16_t reclen = scan->sc->record_length;
    if (length < DATA_HEADER_SIZE || reclen == 0) return 0;
    // The division drops a cut last record: 250 bytes with records of 100 give (250 - 16) / 100 =
    // 2 slots.
    scan->slots = static_cast<uint32_t>(length - DATA_HEADER_SIZE) / reclen;
    scan->record.assign(reclen, 0);
    return 1;
}

int data_scan_read(DataScan* scan, uint32_t slot) {
    if (!scan->sc || scan->handle < 0 || slot >= scan->slots) return -1;
    const uint16_t reclen = scan->sc->record_length;
    int32_t at = static_cast<int32_t>(DATA_HEADER_SIZE + slot * reclen);
    if (dos_seek(scan->handle, at, DOS_SEEK_SET) != at ||
        dos_read(scan->handle, scan->record.data(), reclen) != static_cast<int32_t>(reclen))
        return -1;
    // A status word neither live nor free also gives 0, so the caller can go on past a damaged
    // slot.
    return le16(scan->record.data()) == DATA_STATUS_LIVE ? 1 : 0;
}

void data_scan_close(DataScan* scan) {
    if (scan->handle >= 0) dos_close(scan->handle);
    if (scan->sc) set_definition_free(scan->sc);
    *scan = DataScan{};
}
