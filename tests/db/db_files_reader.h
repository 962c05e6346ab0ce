// A reader of a set's data and index files that knows only their formats,
// not the database code: it walks every slot of the data file and every
// leaf of every key, and says whether the two agree. The tests use it as
// an independent check of what the database left on the disk.
#pragma once
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace db_files {

using Bytes = std::vector<uint8_t>;

inline Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline uint32_t u16(const Bytes& b, size_t at) { return at + 2 <= b.size() ? b[at] | (b[at + 1] << 8) : 0; }
inline uint32_t u32(const Bytes& b, size_t at) { return u16(b, at) | (u16(b, at + 2) << 16); }

// What a data file holds: its live records by position.
struct DataWalk {
    std::string problem;         // "" when the file is sound
    std::vector<uint32_t> live;  // positions of the live records
    std::vector<Bytes> records;  // their bytes, in the same order
};

inline DataWalk walk_data(const Bytes& d, uint32_t record_length) {
    DataWalk w;
    if (d.size() < 16 || (d.size() - 16) % record_length) {
        w.problem = "length " + std::to_string(d.size()) + " is not the header and whole records";
        return w;
    }
    std::set<uint32_t> free_slots;
    for (uint32_t p = 16; p < d.size(); p += record_length) {
        uint32_t status = u16(d, p);
        if (status == 0xFFFF) {
            free_slots.insert(p);
        } else if (status == 0) {
            w.live.push_back(p);
            w.records.emplace_back(d.begin() + p, d.begin() + p + record_length);
        } else {
            w.problem = "slot " + std::to_string(p) + " has the status word " + std::to_string(status);
        }
    }
    std::set<uint32_t> chained;
    for (uint32_t link = u32(d, 2); link && w.problem.empty(); link = u32(d, link + 2))
        if (!free_slots.count(link) || !chained.insert(link).second)
            w.problem = "the free chain leaves the free slots";
    if (w.problem.empty() && chained != free_slots) w.problem = "the free chain misses free slots";
    if (w.problem.empty() && u32(d, 6) != w.live.size())
        w.problem = "the header counts another number of records";
    if (w.problem.empty() && u16(d, 10) != 0) w.problem = "the set carries the mark of an unfinished change";
    return w;
}

// The key bytes of one segment (types 0..5, 0x10..0x1F) of a record.
inline std::string segment_bytes(const Bytes& r, uint32_t offset, int type, int length) {
    std::string out;
    auto be = [&](uint32_t v, int n, uint32_t flip) {
        v ^= flip;
        for (int i = n - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    switch (type) {
    case 0:
    case 1:
        for (int i = 0; i < length; ++i) {
            char c = static_cast<char>(r[offset + i]);
            out += type == 1 && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        }
        break;
    case 2: be(u16(r, offset), 2, 0); break;
    case 3: be(u16(r, offset), 2, 0x8000); break;
    case 4: be(u32(r, offset), 4, 0x80000000u); break;
    case 5: out += static_cast<char>(r[offset]); break;
    default: out += (u16(r, offset) >> (type - 0x10)) & 1 ? 'Y' : 'N'; break;
    }
    return out;
}

struct Key {
    int length = 0;
    bool duplicates = false;
    uint16_t first_leaf = 0, last_leaf = 0;
    std::vector<std::vector<int>> segments;  // offset, type, length
};

inline std::vector<Key> keys_of(const Bytes& ix) {
    std::vector<Key> keys;
    size_t d = 16;
    for (int k = 0; k < ix.at(10); ++k) {
        Key key;
        key.length = ix.at(d + 2);
        key.duplicates = ix.at(d + 3) != 0;
        key.first_leaf = static_cast<uint16_t>(u16(ix, d + 8));
        key.last_leaf = static_cast<uint16_t>(u16(ix, d + 10));
        for (int s = 0; s < ix.at(d + 1); ++s) {
            size_t at = d + ix.at(d) + 4 * s;
            key.segments.push_back({static_cast<int>(u16(ix, at)), ix.at(at + 2), ix.at(at + 3)});
        }
        keys.push_back(key);
        d += ix.at(d) + 4 * ix.at(d + 1);
    }
    return keys;
}

// An entry as text: key bytes, then the position most significant byte first.
inline std::string entry_text(const std::string& key, uint32_t position) {
    std::string s = key;
    for (int i = 3; i >= 0; --i) s += static_cast<char>((position >> (8 * i)) & 0xFF);
    return s;
}

// "" when every key of the index holds exactly one entry per live record,
// built from that record, in ascending order along its leaf links; else
// what is wrong.
inline std::string compare_index(const Bytes& ix, const DataWalk& data) {
    if (ix.size() < 1024 || std::string(ix.begin(), ix.begin() + 4) != "LNI4") return "not an index file";
    uint32_t next_page = u16(ix, 14);
    if (ix.size() < next_page * 1024u) return "the index is shorter than its pages";
    int k = 0;
    for (const Key& key : keys_of(ix)) {
        std::vector<std::string> expected;
        for (size_t i = 0; i < data.live.size(); ++i) {
            std::string bytes;
            for (const auto& s : key.segments) bytes += segment_bytes(data.records[i], s[0], s[1], s[2]);
            expected.push_back(entry_text(bytes, data.live[i]));
        }
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> walked;
        uint32_t entry_size = key.length + 6;
        uint16_t prev = 0, page = key.first_leaf;
        for (uint32_t steps = 0; page; ++steps) {
            if (steps > next_page || page >= next_page)
                return "key " + std::to_string(k) + ": the leaf links are broken";
            size_t p = page * 1024u;
            if (u16(ix, p) != 0 || u16(ix, p + 4) != prev)
                return "key " + std::to_string(k) + ": a leaf is out of place";
            if (u16(ix, p + 2) > 1014 / entry_size)
                return "key " + std::to_string(k) + ": a leaf holds too many entries";
            for (uint32_t e = 0; e < u16(ix, p + 2); ++e) {
                size_t at = p + 8 + e * entry_size;
                walked.push_back(entry_text(
                    std::string(ix.begin() + at + 6, ix.begin() + at + 6 + key.length), u32(ix, at + 2)));
            }
            prev = page;
            page = static_cast<uint16_t>(u16(ix, p + 6));
        }
        if (prev != key.last_leaf)
            return "key " + std::to_string(k) + ": the last leaf is not where the header says";
        if (walked != expected)
            return "key " + std::to_string(k) + ": its entries are not those of the records";
        ++k;
    }
    return "";
}

// Both files of a set: "" when they are sound and agree.
inline std::string check_set(const std::string& data_path, const std::string& index_path,
                             uint32_t record_length) {
    DataWalk data = walk_data(read_file(data_path), record_length);
    if (!data.problem.empty()) return "data file: " + data.problem;
    return compare_index(read_file(index_path), data);
}

}  // namespace db_files
