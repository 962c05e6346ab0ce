#include "search/search_form_scan.h"

#include "platform/ascii_case.h"

#include <array>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::array<uint8_t, 256> make_word_chars() {
    std::array<uint8_t, 256> v{};
    for (int c = 0; c < 256; ++c)
        v[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    return v;
}
constexpr std::array<uint8_t, 256> kWordChar = make_word_chars();

// From this many forms on, the halves tables find the candidates faster
// than each form's first and last byte.
constexpr int PREFIX_SEARCH_FORMS = 4;

inline uint8_t upper(uint8_t c) { return static_cast<uint8_t>(ascii_upper(c)); }

// True when form k occurs at p (p + length <= end was checked).
bool form_at(const SearchFormSet* s, int k, const uint8_t* p) {
    const uint8_t* f = reinterpret_cast<const uint8_t*>(s->form[k]);
    const int n = s->length[k];
    if (!s->fold) return p[0] == f[0] && memcmp(p, f, static_cast<size_t>(n)) == 0;
    for (int j = 0; j < n; ++j)
        if (upper(p[j]) != f[j]) return false;
    return true;
}

// True when form k occurs at `at` wholly before `end` and is not followed
// by a word character. (What stands before `at` the caller has checked.)
bool form_word_at(const SearchFormSet* s, int k, const uint8_t* text, size_t at, size_t end) {
    size_t after = at + s->length[k];
    return after <= end && form_at(s, k, text + at) && (after == end || !kWordChar[text[after]]);
}

// True when some form of the set occurs at `at` as form_word_at says.
bool any_form_at(const SearchFormSet* s, const uint8_t* text, size_t at, size_t end) {
    for (int k = 0; k < s->count; ++k)
        if (form_word_at(s, k, text, at, end)) return true;
    return false;
}

// Enters form k into the halves tables (see SearchFormSet): under `fold` a
// letter stands for its small form too.
void enter_prefix(SearchFormSet* s, int k) {
    const uint8_t bit = static_cast<uint8_t>(1u << (k % SEARCH_FORM_SET_BUCKETS));
    for (int j = 0; j < SEARCH_FORM_SET_PREFIX; ++j) {
        if (j >= s->length[k]) {
            for (int n = 0; n < 16; ++n) s->lo[j][n] |= bit, s->hi[j][n] |= bit;
            continue;
        }
        const uint8_t c = static_cast<uint8_t>(s->form[k][j]);
        s->lo[j][c & 15] |= bit;
        s->hi[j][c >> 4] |= bit;
        if (s->fold && c >= 'A' && c <= 'Z') s->hi[j][(c + 32) >> 4] |= bit;
    }
}

// In capitals a letter differs from its small form in bit 5 only: with the
// bit masked off, both compare equal to the capital (some other bytes too,
// which the whole comparison then refuses). 0xFF keeps a byte as it is.
inline uint8_t fold_mask(bool fold, uint8_t c) { return fold && c >= 'A' && c <= 'Z' ? 0xDF : 0xFF; }

// The first byte, the last byte and their masks of each form.
struct Edges {
    uint8_t first[SEARCH_FORM_SET_MAX], last[SEARCH_FORM_SET_MAX];
    uint8_t first_mask[SEARCH_FORM_SET_MAX], last_mask[SEARCH_FORM_SET_MAX];
};

void edges_of(const SearchFormSet* s, Edges* e) {
    for (int k = 0; k < s->count; ++k) {
        const uint8_t* f = reinterpret_cast<const uint8_t*>(s->form[k]);
        e->first[k] = f[0];
        e->last[k] = f[s->length[k] - 1];
        e->first_mask[k] = fold_mask(s->fold, e->first[k]);
        e->last_mask[k] = fold_mask(s->fold, e->last[k]);
    }
}

// The candidates of one piece of text: bit j of `mask` for the place i + j.
// The first that holds a form, or `end`.
size_t first_in(const SearchFormSet* s, const uint8_t* text, size_t i, uint32_t mask, size_t end) {
    for (; mask; mask &= mask - 1) {
        size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
        if (any_form_at(s, text, at, end)) return at;
    }
    return end;
}

// The vector loops look at the places from *i on, several at a time, while
// the loads of the last bytes stay inside the text, and leave *i where they
// stopped. A place is a candidate when the byte before it is no word
// character (REQUIRES: *i > 0, so that byte is there) and a form's first
// and last byte stand at their distance.
#if defined(__SSE2__)
size_t find_sse2(const SearchFormSet* s, const Edges& e, const uint8_t* text, size_t* i, size_t end) {
    const size_t reach = static_cast<size_t>(s->longest) - 1 + 16;
    __m128i first[SEARCH_FORM_SET_MAX], last[SEARCH_FORM_SET_MAX], first_mask[SEARCH_FORM_SET_MAX], last_mask[SEARCH_FORM_SET_MAX];
    for (int k = 0; k < s->count; ++k) {
        first[k] = _mm_set1_epi8(static_cast<char>(e.first[k]));
        last[k] = _mm_set1_epi8(static_cast<char>(e.last[k]));
        first_mask[k] = _mm_set1_epi8(static_cast<char>(e.first_mask[k]));
        last_mask[k] = _mm_set1_epi8(static_cast<char>(e.last_mask[k]));
    }
    const __m128i small = _mm_set1_epi8(0x20), a_ = _mm_set1_epi8('a'), z25 = _mm_set1_epi8(25);
    const __m128i zero_ = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9), under = _mm_set1_epi8('_');
    for (; *i + reach <= end; *i += 16) {
        const uint8_t* p = text + *i;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_setzero_si128();
        for (int k = 0; k < s->count; ++k) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + s->length[k] - 1));
            hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(_mm_and_si128(a, first_mask[k]), first[k]),
                                                  _mm_cmpeq_epi8(_mm_and_si128(b, last_mask[k]), last[k])));
        }
        if (_mm_movemask_epi8(hit) == 0) continue;
        // Letters (either case), digits and '_' before the places.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
        const __m128i l = _mm_sub_epi8(_mm_or_si128(v, small), a_);
        const __m128i d = _mm_sub_epi8(v, zero_);
        const __m128i word = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(l, z25), l), _mm_cmpeq_epi8(_mm_min_epu8(d, nine), d)),
            _mm_cmpeq_epi8(v, under));
        uint32_t mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_andnot_si128(word, hit)));
        if (mask) {
            size_t at = first_in(s, text, *i, mask, end);
            if (at < end) return at;
        }
    }
    return end;
}
#endif

#if defined(__x86_64__)
__attribute__((target("avx2"))) size_t find_avx2(const SearchFormSet* s, const Edges& e, const uint8_t* text,
                                                 size_t* i, size_t end) {
    const size_t reach = static_cast<size_t>(s->longest) - 1 + 32;
    __m256i first[SEARCH_FORM_SET_MAX], last[SEARCH_FORM_SET_MAX], first_mask[SEARCH_FORM_SET_MAX], last_mask[SEARCH_FORM_SET_MAX];
    for (int k = 0; k < s->count; ++k) {
        first[k] = _mm256_set1_epi8(static_cast<char>(e.first[k]));
        last[k] = _mm256_set1_epi8(static_cast<char>(e.last[k]));
        first_mask[k] = _mm256_set1_epi8(static_cast<char>(e.first_mask[k]));
        last_mask[k] = _mm256_set1_epi8(static_cast<char>(e.last_mask[k]));
    }
    const __m256i small = _mm256_set1_epi8(0x20), a_ = _mm256_set1_epi8('a'), z25 = _mm256_set1_epi8(25);
    const __m256i zero_ = _mm256_set1_epi8('0'), nine = _mm256_set1_epi8(9), under = _mm256_set1_epi8('_');
    for (; *i + reach <= end; *i += 32) {
        const uint8_t* p = text + *i;
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        __m256i hit = _mm256_setzero_si256();
        for (int k = 0; k < s->count; ++k) {
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + s->length[k] - 1));
            hit = _mm256_or_si256(
                hit, _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_and_si256(a, first_mask[k]), first[k]),
                                      _mm256_cmpeq_epi8(_mm256_and_si256(b, last_mask[k]), last[k])));
        }
        if (_mm256_testz_si256(hit, hit)) continue;
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
        const __m256i l = _mm256_sub_epi8(_mm256_or_si256(v, small), a_);
        const __m256i d = _mm256_sub_epi8(v, zero_);
        const __m256i word = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(l, z25), l),
                                                             _mm256_cmpeq_epi8(_mm256_min_epu8(d, nine), d)),
                                             _mm256_cmpeq_epi8(v, under));
        uint32_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_andnot_si256(word, hit)));
        if (mask) {
            size_t at = first_in(s, text, *i, mask, end);
            if (at < end) return at;
        }
    }
    return end;
}

// As find_avx2 for a set of one form, 64 places at a time.
template <bool kFold>
__attribute__((target("avx2"))) size_t find_one_avx2(const SearchFormSet* s, const Edges& e, const uint8_t* text,
                                                     size_t* i, size_t end) {
    const size_t tail = static_cast<size_t>(s->length[0]) - 1;
    const __m256i first = _mm256_set1_epi8(static_cast<char>(e.first[0]));
    const __m256i last = _mm256_set1_epi8(static_cast<char>(e.last[0]));
    const __m256i first_mask = _mm256_set1_epi8(static_cast<char>(e.first_mask[0]));
    const __m256i last_mask = _mm256_set1_epi8(static_cast<char>(e.last_mask[0]));
    for (; *i + tail + 64 <= end; *i += 64) {
        const uint8_t* p = text + *i;
        __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + tail));
        __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + tail + 32));
        if (kFold) {
            a0 = _mm256_and_si256(a0, first_mask);
            a1 = _mm256_and_si256(a1, first_mask);
            b0 = _mm256_and_si256(b0, last_mask);
            b1 = _mm256_and_si256(b1, last_mask);
        }
        const __m256i h0 = _mm256_and_si256(_mm256_cmpeq_epi8(a0, first), _mm256_cmpeq_epi8(b0, last));
        const __m256i h1 = _mm256_and_si256(_mm256_cmpeq_epi8(a1, first), _mm256_cmpeq_epi8(b1, last));
        if (_mm256_testz_si256(_mm256_or_si256(h0, h1), _mm256_or_si256(h0, h1))) continue;
        uint64_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(h0)) |
                        static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(h1))) << 32;
        for (; mask; mask &= mask - 1) {
            const size_t at = *i + static_cast<size_t>(__builtin_ctzll(mask));
            if (!kWordChar[text[at - 1]] && form_word_at(s, 0, text, at, end)) return at;
        }
    }
    return end;
}

// As find_avx2 for sets of many forms, whose cost grows with the number of
// forms: the candidates of all of them come from the three halves tables
// (SearchFormSet::lo, hi) in a fixed number of steps.
__attribute__((target("avx2"))) size_t find_prefixes_avx2(const SearchFormSet* s, const uint8_t* text, size_t* i,
                                                          size_t end) {
    __m256i lo[SEARCH_FORM_SET_PREFIX], hi[SEARCH_FORM_SET_PREFIX];
    for (int j = 0; j < SEARCH_FORM_SET_PREFIX; ++j) {
        lo[j] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s->lo[j])));
        hi[j] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s->hi[j])));
    }
    const __m256i low_half = _mm256_set1_epi8(0x0F);
    const __m256i small = _mm256_set1_epi8(0x20), a_ = _mm256_set1_epi8('a'), z25 = _mm256_set1_epi8(25);
    const __m256i zero_ = _mm256_set1_epi8('0'), nine = _mm256_set1_epi8(9), under = _mm256_set1_epi8('_');
    const __m256i none = _mm256_setzero_si256();
    alignas(32) uint8_t buckets[32];
    for (; *i + SEARCH_FORM_SET_PREFIX - 1 + 32 <= end; *i += 32) {
        const uint8_t* p = text + *i;
        __m256i m = _mm256_set1_epi8(-1);
        for (int j = 0; j < SEARCH_FORM_SET_PREFIX; ++j) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + j));
            const __m256i l = _mm256_shuffle_epi8(lo[j], _mm256_and_si256(v, low_half));
            const __m256i h = _mm256_shuffle_epi8(hi[j], _mm256_and_si256(_mm256_srli_epi16(v, 4), low_half));
            m = _mm256_and_si256(m, _mm256_and_si256(l, h));
        }
        if (_mm256_testz_si256(m, m)) continue;
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
        const __m256i l = _mm256_sub_epi8(_mm256_or_si256(v, small), a_);
        const __m256i d = _mm256_sub_epi8(v, zero_);
        const __m256i word = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(l, z25), l),
                                                             _mm256_cmpeq_epi8(_mm256_min_epu8(d, nine), d)),
                                             _mm256_cmpeq_epi8(v, under));
        uint32_t mask =
            ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(m, none), word)));
        if (!mask) continue;
        _mm256_store_si256(reinterpret_cast<__m256i*>(buckets), m);
        for (; mask; mask &= mask - 1) {
            const int bit = __builtin_ctz(mask);
            const size_t at = *i + static_cast<size_t>(bit);
            for (int k = 0; k < s->count; ++k)
                if ((buckets[bit] >> (k % SEARCH_FORM_SET_BUCKETS) & 1) && form_word_at(s, k, text, at, end))
                    return at;
        }
    }
    return end;
}

bool have_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

}  // namespace

void search_form_set_clear(SearchFormSet* s, bool fold) {
    *s = SearchFormSet{};
    s->fold = fold;
}

bool search_form_set_add(SearchFormSet* s, const char* form, size_t length) {
    if (length == 0 || length > 255) return false;
    for (int k = 0; k < s->count; ++k)
        if (s->length[k] == length && memcmp(s->form[k], form, length) == 0) return true;
    if (s->count >= SEARCH_FORM_SET_MAX) return false;
    s->form[s->count] = form;
    s->length[s->count] = static_cast<uint8_t>(length);
    enter_prefix(s, s->count);
    s->count++;
    if (length > s->longest) s->longest = static_cast<uint8_t>(length);
    return true;
}

size_t search_form_set_find(const SearchFormSet* s, const uint8_t* text, size_t from, size_t end) {
    if (s->count == 0 || from >= end) return end;
    // The place `from` is taken to start a word.
    if (any_form_at(s, text, from, end)) return from;
    size_t i = from + 1;
    if (end - i >= static_cast<size_t>(s->longest) + 15) {
        Edges e;
        edges_of(s, &e);
        size_t at = end;
#if defined(__x86_64__)
        if (have_avx2()) {
            if (s->count >= PREFIX_SEARCH_FORMS)
                at = find_prefixes_avx2(s, text, &i, end);
            else if (s->count > 1)
                at = find_avx2(s, e, text, &i, end);
            else
                at = s->fold ? find_one_avx2<true>(s, e, text, &i, end)
                             : find_one_avx2<false>(s, e, text, &i, end);
        }
#endif
#if defined(__SSE2__)
        if (at == end) at = find_sse2(s, e, text, &i, end);
#endif
        if (at < end) return at;
    }
    for (; i < end; ++i)
        if (!kWordChar[text[i - 1]] && any_form_at(s, text, i, end)) return i;
    return end;
}
