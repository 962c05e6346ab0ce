// DOS names, aliases, short names and numbered spellings of host names.
#include "platform/dos_names.h"

#include "platform/ascii_case.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {

// Works out the names under which DOS programs see the entries of a host directory. dos_names_of
// takes all host names of one directory at once, because what one entry gets depends on its
// neighbours: it walks them in byte order, lets a name keep its capitals where the checks allow,
// and otherwise tries the variants of dos_alias_of until one is free. dos_numbered_spelling builds
// the "~N" forms from a short name; dos_spelling_parts takes such a form apart and
// dos_spelling_fits matches the parts against a candidate. Nothing is kept between calls.
enum {
    NAME_FIELD = 256,        // the directory search's name field, its zero included
    ALIAS_BASE_CHARS = 4,    // of the base, in the first variants
    ALIAS_LETTERS = 3,
    WIDE_VARIANTS = 8,       // from this variant on: one base character, six letters
    WIDE_BASE_CHARS = 1,
    WIDE_LETTERS = 6,
    EXT_CHARS = 3,
    SHORT_BASE_MAX = 8,
    SPELLING_MAX = 12,       // a record's name field
};

// The letters of an alias' hash: no digit (so that no alias reads as a
// numbered spelling), no I or O (read as 1 and 0).
const char kLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr uint32_t kLetterCount = sizeof kLetters - 1;

bool short_char(unsigned char c) {
    // strchr also finds the terminating zero of its string, so a zero byte has to be ruled out
    // first.
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c != 0 && strchr("!#$%&'()-@^_`{}~", c));
}

// FNV-1a over the name's bytes and the variant.
uint32_t name_hash(const std::string& host, unsigned variant) {
    uint32_t h = 2166136261u;
    auto feed = [&h](unsigned char b) {
        h ^= b;
        h *= 16777619u;
    };
    for (char c : host) feed(static_cast<unsigned char>(c));
    feed(static_cast<unsigned char>(variant & 0xFF));
    feed(static_cast<unsigned char>((variant >> 8) & 0xFF));
    feed(static_cast<unsigned char>((variant >> 16) & 0xFF));
    return h;
}

// A character of a host name as an alias holds it.
char alias_char(char c) {
    char u = ascii_upper(c);
    // A '~' of the host name becomes '_' too, which leaves the one before the hash letters as the
    // alias' only '~'.
    return short_char(static_cast<unsigned char>(u)) && u != '~' ? u : '_';
}

// Base and extension of a host name, split at its last '.'.
void split_name(const std::string& name, std::string* base, std::string* ext) {
    // A leading dot counts as well: ".profile" has an empty base and the extension "profile".
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        *base = name;
        ext->clear();
    } else {
        *base = name.substr(0, dot);
        *ext = name.substr(dot + 1);
    }
}

}  // namespace

bool dos_device_name(const std::string& name) {
    std::string u = ascii_upper(name);
    if (u == "NUL" || u == "CON" || u == "AUX" || u == "PRN") return true;
    // The size test keeps longer names such as "COM10" or "COM1.TXT" from counting as devices.
    return u.size() == 4 && (u.compare(0, 3, "COM") == 0 || u.compare(0, 3, "LPT") == 0) && u[3] >= '1' &&
           u[3] <= '9';
}

bool dos_carries_name(const std::string& host) {
    if (host.empty() || host == "." || host == ".." || host.back() == '.') return false;
    if (host.size() >= NAME_FIELD) return false;
    for (char ch : host) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || strchr("\"*/:<>?\\|", c)) return false;
    }
    return !dos_device_name(host);
}

bool dos_short_form(const std::string& dos) {
    std::string base, ext;
    split_name(dos, &base, &ext);
    // "NAME" and "NAME." both split into an empty extension; only this flag tells them apart, and
    // the second is refused.
    bool dotted = dos.find('.') != std::string::npos;
    if (base.empty() || base.size() > SHORT_BASE_MAX || ext.size() > EXT_CHARS || (dotted && ext.empty()))
        return false;
    // This also refuses a second '.', which the split leaves in the base, and lower-case letters,
    // so callers pass the name in capitals.
    for (char c : base)
        if (!short_char(static_cast<unsigned char>(c))) return false;
    for (char c : ext)
        if (!short_char(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string dos_alias_of(const std::string& host, unsigned variant) {
    std::string base, ext;
    split_name(host, &base, &ext);
    // Both shapes fill at most the eight characters of a base: 4 + 1 + 3 and 1 + 1 + 6.
    const bool wide = variant >= WIDE_VARIANTS;
    const size_t base_chars = wide ? WIDE_BASE_CHARS : ALIAS_BASE_CHARS;
    const int letters = wide ? WIDE_LETTERS : ALIAS_LETTERS;
    std::string alias;
    for (char c : base) {
        if (alias.size() >= base_chars) break;
        // Skipped characters do not count towards the limit: "a.b c.d.txt" gives "ABCD".
        if (c == '.' || c == ' ') continue;
        alias += alias_char(c);
    }
    alias += '~';
    uint32_t h = name_hash(host, variant);
    // Takes the hash's base-24 digits, lowest first: 25 would give "BBA" (1, 1, 0).
    for (int i = 0; i < letters; ++i) {
        alias += kLetters[h % kLetterCount];
        h /= kLetterCount;
    }
    std::string tail;
    for (char c : ext) {
        if (tail.size() >= EXT_CHARS) break;
        if (c == ' ') continue;
        tail += alias_char(c);
    }
    if (!tail.empty()) alias += "." + tail;
    return alias;
}

void dos_names_of(const std::vector<std::string>& hosts, DosDirNames* out) {
    const size_t n = hosts.size();
    // The output is reset before the hosts are read, so `hosts` must not be one of out's own
    // vectors.
    out->dos.assign(n, std::string());
    out->short_name.assign(n, std::string());
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    // Going through the entries in byte order makes the result independent of the order in which
    // the caller lists them.
    std::sort(order.begin(), order.end(), [&hosts](size_t a, size_t b) { return hosts[a] < hosts[b]; });

    // Every host name in capitals: an alias never spells one.
    std::unordered_set<std::string> taken;
    std::vector<std::string> uppers(n);
    for (size_t i = 0; i < n; ++i) {
        uppers[i] = ascii_upper(hosts[i]);
        taken.insert(uppers[i]);
    }
    // Of the names alike but for case that a DOS path carries, the first in
    // byte order owns the name in capitals.
    std::unordered_set<std::string> owned;
    std::vector<bool> owner(n, false);
    for (size_t i : order) {
        if (dos_carries_name(hosts[i]) && owned.insert(uppers[i]).second) owner[i] = true;
    }
    std::unordered_set<std::string> assigned;
    for (size_t i : order) {
        // An owner whose capitals do not fit 8.3 still keeps them as its DOS name and gets an
        // alias only as its short name.
        bool own_short = owner[i] && dos_short_form(uppers[i]);
        if (own_short) {
            out->dos[i] = out->short_name[i] = uppers[i];
            continue;
        }
        std::string alias;
        for (unsigned v = 0;; ++v) {
            alias = dos_alias_of(hosts[i], v);
            // The order matters: an alias that spells a host name is passed over without being
            // recorded as assigned. Short names in capitals need no entry in `assigned`, since
            // `taken` holds them already.
            if (!taken.count(alias) && assigned.insert(alias).second) break;
        }
        out->short_name[i] = alias;
        out->dos[i] = owner[i] ? uppers[i] : alias;
    }
}

std::string dos_numbered_spelling(const std::string& short_name, unsigned n) {
    if (n < 2) return "";
    std::string base, ext;
    split_name(short_name, &base, &ext);
    const std::string number = "~" + std::to_string(n);
    const size_t tail = number.size() + (ext.empty() ? 0 : ext.size() + 1);
    // At least one character must remain for the base; this also keeps the subtraction below from
    // wrapping.
    if (tail >= SPELLING_MAX) return "";
    // For BLOC~CQY.C and 10 the tail "~10.C" takes 5 characters, so the base is cut to 7:
    // BLOC~CQ~10.C.
    if (base.size() + tail > SPELLING_MAX) base.resize(SPELLING_MAX - tail);
    if (base.empty()) return "";
    return base + number + (ext.empty() ? "" : "." + ext);
}

bool dos_spelling_parts(const std::string& name, std::string* stem, std::string* ext, bool* maybe_cut) {
    if (name.size() > SPELLING_MAX) return false;
    std::string u = ascii_upper(name), base;
    // *ext is written even when the name is refused further down; the other two outputs are set
    // only on success.
    split_name(u, &base, ext);
    // The last '~' counts, as the stem may be an alias with its own: BLOC~CQY~3 has the stem
    // BLOC~CQY.
    size_t tilde = base.rfind('~');
    if (tilde == std::string::npos || tilde == 0) return false;
    std::string digits = base.substr(tilde + 1);
    // Five digits at most keep the number well within std::stoul's range, and refusing a leading
    // zero leaves one way to write each number.
    if (digits.empty() || digits.size() > 5 || digits[0] == '0') return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    if (std::stoul(digits) < 2) return false;
    *stem = base.substr(0, tilde);
    *maybe_cut = u.size() == SPELLING_MAX;
    return true;
}

bool dos_spelling_fits(const std::string& short_name, const std::string& stem, const std::string& ext, bool maybe_cut) {
    std::string base, own_ext;
    split_name(short_name, &base, &own_ext);
    if (own_ext != ext) return false;
    // A cut stem need only begin the base: BLOC~CQ fits BLOC~CQY, but BLOC~CQX just as well, so a
    // fit alone does not single out an entry.
    return base == stem || (maybe_cut && base.size() > stem.size() && base.compare(0, stem.size(), stem) == 0);
}
