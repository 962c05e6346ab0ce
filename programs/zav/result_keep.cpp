// Keeping the newest searches of set 3.
#include "programs/zav/result_keep.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "db/db.h"
#include "db/db_bytes.h"
#include "db/fields.h"
#include "db/navigation.h"
#include "db/record_check.h"
#include "platform/host_fs.h"
#include "platform/host_read.h"
#include "shell/suite_files.h"
#include "shell/suite_records.h"

namespace {

enum {
    KEY_BY_OUTPUT_LINE = 0,
};

const char kHitsIndex[] = "ZAV03.IDX";
const char kHitsData[] = "ZAV03.DAT";
const long long BLOATED_MIN_PAGES = 64;  // an index this small is never rewritten for its size

const char kKeepFile[] = "zav-keep-3.rec";
const char kKeepTemp[] = "zav-keep-3.tmp";

std::string path_in(const std::string& dir, const char* name) { return dir + "/" + name; }

int32_t tag_of(const uint8_t* r) { return static_cast<int32_t>(le32(r + kHitLayout.result_tag)); }

// Positions set 3 on the first record of `tag` (or the first after it),
// whatever its output line (a repaired set may hold any numbers there).
int find_tag(uint8_t* r, int32_t tag) {
    rec_clear(SET_HITS);
    put_le32(r + kHitLayout.result_tag, static_cast<uint32_t>(tag));
    put_le32(r + kHitLayout.output_line, static_cast<uint32_t>(INT32_MIN));
    rec_set_position(SET_HITS, 0);
    return rec_find(SET_HITS);
}

// The tags of the searches in set 3, newest first.
std::vector<int32_t> tags_newest_first(uint8_t* r) {
    std::vector<int32_t> tags;
    if (!rec_last(SET_HITS)) return tags;
    for (int32_t tag = tag_of(r);; tag = tag_of(r)) {
        tags.push_back(tag);
        // Each step must reach an older tag, or the walk would not end.
        if (!find_tag(r, tag) || !rec_prev(SET_HITS) || tag_of(r) >= tag) break;
    }
    return tags;
}

// Bytes of a file of set 3 in the data directory (0 when it cannot be read).
long long set_file_bytes(const std::string& dir, const char* name) {
    std::string found;
    struct stat st;
    if (!host_lookup(dir, name, &found) || stat(host_join(dir, found).c_str(), &st) != 0) return 0;
    return static_cast<long long>(st.st_size);
}

// Pages of the index file of set 3 (0 when it cannot be read).
long index_pages(const std::string& dir) {
    return static_cast<long>(set_file_bytes(dir, kHitsIndex) / INDEX_PAGE_SIZE);
}

// Whether the index of set 3 has grown past half its data file: the pages
// that the deletes of earlier searches emptied stay in it, and a compact
// index takes well under a quarter of the data's bytes.
bool index_bloated(const std::string& dir) {
    long long index = set_file_bytes(dir, kHitsIndex);
    return index > BLOATED_MIN_PAGES * INDEX_PAGE_SIZE && index > set_file_bytes(dir, kHitsData) / 2;
}

// Whether the index of set 3 (open in `r`) lacks the room the next search
// may take: a quarter of the page limit, or as much as the newest search
// took, when that was more (the same search again is common). The newest
// search's pages are estimated from its records, the last of which is
// numbered by its output line.
bool index_crowded(const std::string& dir, uint8_t* r) {
    long pages = index_pages(dir);
    long records = static_cast<long>(set_record_count(SET_HITS));
    long room = INDEX_MAX_PAGES / 4;
    if (records > 0 && rec_last(SET_HITS)) {
        long newest = static_cast<long>(le32(r + kHitLayout.output_line));
        long needed = static_cast<long>(static_cast<double>(pages) * static_cast<double>(newest) / records) + 1;
        room = std::max(room, std::min(needed, static_cast<long>(INDEX_MAX_PAGES)));
    }
    return pages + room > INDEX_MAX_PAGES;
}

bool sync_dir(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// Copies the records from the first of tag `from` to the end of set 3
// into the keep file. false with a message when it cannot be written.
bool write_keep_file(const std::string& dir, uint8_t* r, int32_t from, std::string* message) {
    std::string temp = path_in(dir, kKeepTemp);
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        *message = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    size_t length = set_record_length(SET_HITS);
    bool ok = true;
    for (int found = find_tag(r, from); found && ok; found = rec_next(SET_HITS))
        ok = std::fwrite(r, 1, length, f) == length;
    ok = ok && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    ok = (std::fclose(f) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), path_in(dir, kKeepFile).c_str()) == 0 && sync_dir(dir);
    if (!ok) {
        *message = "cannot write " + temp + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// Deletes, in place, the records of the searches after the newest `keep`
// of `tags` (newest first), all at once: every record before the first of
// the oldest search kept goes (rec_delete_front), its slot to the free
// chain in file order, which the next search's records take again, so the
// data file stays bounded. false after a reported error.
// REQUIRES: 1 <= keep < tags.size().
bool drop_in_place(uint8_t* r, const std::vector<int32_t>& tags, int keep) {
    rec_clear(SET_HITS);
    put_le32(r + kHitLayout.result_tag, static_cast<uint32_t>(tags[static_cast<size_t>(keep) - 1]));
    put_le32(r + kHitLayout.output_line, static_cast<uint32_t>(INT32_MIN));
    rec_set_position(SET_HITS, 0);
    return rec_delete_front(SET_HITS) >= 0;
}

// Creates set 3 afresh and adds the records of the keep file, then removes
// the file. false with a message when the file cannot be read.
bool restore_keep_file(const std::string& dir, std::string* message) {
    std::string path = path_in(dir, kKeepFile);
    FILE* f = nullptr;
    int opened = host_open_regular(path, &f);
    if (opened) {
        *message = "cannot read " + path + ": " +
                   (opened == HOST_READ_NOT_REGULAR ? host_read_text(opened) : std::strerror(errno));
        return false;
    }
    empty_set(SET_HITS);
    uint8_t* r = set_open(SET_HITS);
    bool ok = r != nullptr;
    if (ok) {
        size_t length = set_record_length(SET_HITS);
        std::vector<uint8_t> record(length);
        // A record the set cannot hold is not put back (the keep file was
        // damaged): it would be read as damage of the set later.
        while (std::fread(record.data(), 1, length, f) == length) {
            if (!db_record_fits(SET_HITS, record.data())) continue;
            std::memcpy(r, record.data(), length);
            rec_add(SET_HITS);
        }
        ok = !std::ferror(f);
        set_close(SET_HITS);
    }
    std::fclose(f);
    if (!ok) {
        *message = "cannot read " + path;
        return false;
    }
    std::remove(path.c_str());
    return true;
}

}  // namespace

int zav_keep_setting(int* keep, std::string* message) {
    *keep = ZAV_KEEP_DEFAULT;
    const char* v = std::getenv("ZAV_KEEP");
    if (!v || !v[0]) return 0;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    if (*end || n < 1 || n > ZAV_KEEP_MAX) {
        *message = std::string("ZAV_KEEP must be a number of searches from 1 to ") +
                   std::to_string(ZAV_KEEP_MAX) + ", not \"" + v + "\"";
        return 1;
    }
    *keep = static_cast<int>(n);
    return 0;
}

int zav_keep_newest(const std::string& data_dir, int keep, int* dropped, int* kept, std::string* message) {
    *dropped = 0;
    *kept = 0;
    bool compacted = false;  // rewritten: the index holds no page that deletes emptied
    for (;;) {
        uint8_t* r = set_open(SET_HITS);
        if (!r) return 0;
        set_select_key(SET_HITS, KEY_BY_OUTPUT_LINE);
        std::vector<int32_t> tags = tags_newest_first(r);
        int searches = static_cast<int>(tags.size());
        // With room in the index, the older searches go in place, and the
        // index pages they emptied go to its free-page list; an index grown
        // past half its data file all the same (by a version that left its
        // pages) or close to its page limit is rewritten.
        bool crowded = index_crowded(data_dir, r);
        bool bloated = !crowded && index_bloated(data_dir);
        if (!crowded && !bloated) {
            bool done = searches <= keep || drop_in_place(r, tags, keep);
            // The leaves the deletes emptied (every key leads with the
            // search's tag, so they are the first ones) serve the next
            // search's entries: the index stops growing too.
            if (done && searches > keep) done = set_reclaim_index_pages(SET_HITS) >= 0;
            set_close(SET_HITS);
            *kept = std::min(searches, keep);
            if (searches > keep) *dropped += searches - keep;
            if (done) return 0;
            *message = "the results of the older searches could not be dropped";
            return 1;
        }
        // A crowded index is rewritten first as it stands; when it is
        // crowded still, fewer searches are kept, down to none.
        bool fewer = crowded && compacted;
        if (fewer && searches <= keep) keep = searches / 2;
        if (!fewer && keep < 1) keep = 1;
        bool rewrite = searches > 0;
        int32_t oldest = rewrite && keep > 0 ? tags[std::min(searches, keep) - 1] : 0;
        bool written = !rewrite || keep == 0 || write_keep_file(data_dir, r, oldest, message);
        set_close(SET_HITS);
        *kept = std::min(searches, keep);
        if (!written) return 1;
        if (!rewrite) return 0;
        if (searches > keep) *dropped += searches - keep;
        if (keep == 0) {
            empty_set(SET_HITS);
        } else if (!restore_keep_file(data_dir, message)) {
            return 1;
        }
        compacted = true;
        if (!crowded) return 0;
        if (!fewer) continue;  // room made by the rewrite alone?
        if (keep == 0) {
            std::fprintf(stderr,
                         "zav: %s is close to its limit of %d pages: the results of the earlier searches "
                         "are dropped\n",
                         kHitsIndex, INDEX_MAX_PAGES);
            return 0;
        }
        std::fprintf(stderr, "zav: %s is close to its limit of %d pages: only the newest %s kept\n", kHitsIndex,
                     INDEX_MAX_PAGES, keep == 1 ? "search is" : (std::to_string(keep) + " searches are").c_str());
    }
}

int zav_keep_finish(const std::string& data_dir, std::string* message) {
    if (access(path_in(data_dir, kKeepFile).c_str(), F_OK) != 0) return 0;
    std::fprintf(stderr, "zav: finishing the clean-up of old results that an interrupted command left\n");
    return restore_keep_file(data_dir, message) ? 0 : 1;
}

void zav_keep_discard(const std::string& data_dir) {
    std::remove(path_in(data_dir, kKeepFile).c_str());
    std::remove(path_in(data_dir, kKeepTemp).c_str());
}
