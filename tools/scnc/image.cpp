// Laying a screen source out as a screen image: the window from its
// picture (frame, title, interior), the field placeholders, the background
// text with its escapes, and the field chain.
#include <cstdio>
#include <cstring>

#include "screen/screen_record.h"
#include "tools/scnc/source.h"

namespace {

// Box characters per style: corners TL TR BL BR, horizontal, vertical,
// title-left and title-right junctions.
const uint8_t k_box[2][8] = {{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xB4, 0xC3},
                             {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xB5, 0xC6}};
// Used for the ten colour bytes at 22h of the image when the source has no 'colours' directive.
const uint8_t k_standard_colours[10] = {0x1B, 0x1E, 0x13, 0x1A, 0x1F, 0x1F, 0x4F, 0x1B, 0x5F, 0x4F};

// put_pointer stores offsets in 16 bits, so this is the largest image size in which each offset
// still fits.
constexpr int MAX_IMAGE = 0xFFFF;

// Working state of one build_image run, filled step by step by the functions below. ok only ever
// goes from true to false, so a step can report an error and carry on, and build_image tests it
// between stages. interior and slots are indexed [row][column] from the top left cell inside the
// frame, not from the window corner. s and file are references and must outlive the Layout.
struct Layout {
    const ScreenSource& s;
    const std::string& file;
    bool ok = true;
    int width = 0, height = 0;
    int frame = 0, style = 0;
    std::vector<std::string> rows;       // the picture, padded to the width
    std::vector<std::string> interior;   // interior cells (placeholders blanked)
    std::vector<std::vector<int>> slots; // slot per interior cell
    int title_offset = 0;
    std::string title;
    std::vector<FieldSource> fields;     // with positions resolved
    std::vector<ItemSource> items;

    void error(int line, const std::string& message) {
        std::fprintf(stderr, "%s:%d: screen %d: %s\n", file.c_str(), line, s.number, message.c_str());
        ok = false;
    }
    // Styles 0 and 1 pick a row of k_box. Any other value is itself the character for all eight
    // positions, so style 2Ah gives '*' for corners, sides and junctions alike.
    uint8_t box(int i) const { return style < 2 ? k_box[style][i] : static_cast<uint8_t>(style); }
    // frame is 0 or 1 and takes that many cells on each side: a framed window 60 wide has 58
    // interior columns, one 2 wide has none.
    int interior_width() const { return width - 2 * frame; }
    int interior_height() const { return height - 2 * frame; }
};

// The cast matters because char may be signed: a box character such as C9h would then be negative
// and never equal the uint8_t it is compared with. The caller keeps i inside the row.
uint8_t at(const std::string& row, int i) { return static_cast<uint8_t>(row[static_cast<size_t>(i)]); }

// Window size, frame style and title from the picture.
void read_window(Layout& L) {
    const ScreenSource& s = L.s;
    L.rows = s.picture;
    // A picture decides the size, its longest row giving the width. A 'size' next to a picture is
    // optional but must agree with it; without a picture it is the only source of the size.
    if (!L.rows.empty()) {
        for (const std::string& r : L.rows) L.width = std::max(L.width, static_cast<int>(r.size()));
        L.height = static_cast<int>(L.rows.size());
        if (s.width >= 0 && (s.width != L.width || s.height != L.height))
            L.error(s.line, "'size' disagrees with the picture");
    } else {
        L.width = s.width;
        L.height = s.height;
        // Returns at once because a negative width or height would turn into a huge count in the
        // size_t casts below.
        if (L.width < 0) { L.error(s.line, "a screen needs a picture or a 'size'"); return; }
        L.rows.assign(static_cast<size_t>(L.height), std::string());
    }
    // Pads short picture rows with blanks, and fills the empty rows made for a bare 'size', so
    // that later code can index any column below the width.
    for (std::string& r : L.rows) r.resize(static_cast<size_t>(L.width), ' ');
    // Both sums are one past the last cell, so left 20 with width 60 gives 80 and still fits.
    if (s.left + L.width > 80 || s.top + L.height > 25) {
        L.error(s.line, "the window does not fit on the 80x25 screen");
        return;
    }
    // The frame: as declared, else recognised by the top-left corner.
    L.frame = s.frame;
    L.style = s.box_style;
    // A negative frame means that the source has no 'frame' directive. Only the two table styles
    // are recognised from the picture; a frame drawn in another character has to be declared.
    if (L.frame < 0) {
        L.frame = 0;
        if (!L.rows.empty() && !s.picture.empty() && L.width > 0) {
            if (at(L.rows[0], 0) == k_box[0][0]) { L.frame = 1; L.style = 0; }
            if (at(L.rows[0], 0) == k_box[1][0]) { L.frame = 1; L.style = 1; }
        }
    }
    if (!L.frame) return;
    // Anything smaller would make the interior size negative, and the corner tests below index the
    // first and last column.
    if (L.width < 2 || L.height < 2) { L.error(s.line, "a framed window needs two rows and columns"); return; }
    if (s.picture.empty()) return; // a size without picture: nothing to check
    const std::string& top = L.rows[0];
    const std::string& bottom = L.rows.back();
    int w = L.width;
    // A wrong corner does not end the checks, so faulty sides are reported in the same run.
    if (at(top, 0) != L.box(0) || at(top, w - 1) != L.box(1) || at(bottom, 0) != L.box(2) ||
        at(bottom, w - 1) != L.box(3))
        L.error(s.picture_line, "the picture's corners do not match the frame style");
    // Row 0 is at picture_line and picture rows are consecutive source lines, so adding r names
    // the exact line of a bad side.
    for (int r = 1; r + 1 < L.height; ++r)
        if (at(L.rows[r], 0) != L.box(5) || at(L.rows[r], w - 1) != L.box(5))
            L.error(s.picture_line + r, "the picture's sides do not match the frame style");
    // The title: the part of the top row that is not horizontal lines.
    uint8_t horizontal = L.box(4);
    // Horizontal lines are trimmed from both ends between the corners; what is left is the title
    // with its surroundings. If nothing is left there is no title. In a frame of one character the
    // junctions equal the horizontals and are trimmed too, so a title there passes only as plain.
    int first = 1, last = w - 2;
    while (first <= last && at(top, first) == horizontal) ++first;
    while (last >= first && at(top, last) == horizontal) --last;
    if (first > last) return;
    // Bit 10h of the title slot is set by 'title-slot N plain' and means a title without junction
    // characters.
    bool plain = (s.title_slot & 0x10) != 0;
    int start = first, end = last; // the title text between its spaces
    if (!plain) {
        // The shortest title part is junction, blank, one character, blank, junction: five cells,
        // so last - first is at least 4.
        if (at(top, first) != L.box(6) || at(top, last) != L.box(7) || last - first < 4) {
            L.error(s.picture_line, "a title stands between the junction characters (or use 'title-slot N plain')");
            return;
        }
        start = first + 1;
        end = last - 1;
        L.title_offset = first;
    } else {
        // One column before the first blank, where a junction would have stood. The title text
        // therefore starts at title_offset + 2 in both forms.
        L.title_offset = first - 1;
    }
    if (at(top, start) != ' ' || at(top, end) != ' ' || end - start < 2) {
        L.error(s.picture_line, "a title is written with one blank on each side");
        return;
    }
    // Drops the two blanks. With junctions in columns 3 and 10 around " Menu ", start is 4 and end
    // is 9, so 4 characters are taken from column 5.
    L.title = top.substr(static_cast<size_t>(start + 1), static_cast<size_t>(end - start - 1));
}

// Finds `[name___]` placeholders of the declared fields and blanks them.
void place_fields(Layout& L) {
    L.fields = L.s.fields;
    int iw = L.interior_width(), ih = L.interior_height();
    // Each placeholder is blanked before the next field is searched, so two fields with the same
    // name take the first and second placeholder in picture order. A field with an 'at' position
    // skips the search and leaves the picture untouched.
    for (FieldSource& f : L.fields) {
        if (f.column < 0) {
            std::string mark = "[" + f.name;
            for (int r = 0; r < ih && f.column < 0; ++r) {
                const std::string& row = L.interior[static_cast<size_t>(r)];
                // The name may be only the start of a longer one: "[na" also matches "[name_]",
                // where the 'm' is neither '_' nor ']'. The search then goes on one character
                // further.
                for (size_t p = row.find(mark); p != std::string::npos; p = row.find(mark, p + 1)) {
                    size_t q = p + mark.size();
                    while (q < row.size() && row[q] == '_') ++q;
                    if (q < row.size() && row[q] == ']') {
                        f.column = static_cast<int>(p);
                        f.row = r;
                        // The brackets count as field cells: "[name___]" is 9 wide. A 'width'
                        // given in the source takes precedence.
                        if (f.width < 0) f.width = static_cast<int>(q - p + 1);
                        break;
                    }
                }
            }
            if (f.column < 0) {
                L.error(f.line, "no placeholder [" + f.name + "] in the picture (or give 'at COLUMN ROW')");
                continue;
            }
            std::string& row = L.interior[static_cast<size_t>(f.row)];
            // The limit iw is needed here because a field that is too wide is only reported
            // further down.
            for (int c = f.column; c < f.column + f.width && c < iw; ++c) row[static_cast<size_t>(c)] = ' ';
        }
        if (f.width < 0) f.width = 1;
        // The width is stored in a single byte of the field record.
        if (f.width > 255) L.error(f.line, "a field is at most 255 wide");
        if (f.row >= ih || f.column + f.width > iw)
            L.error(f.line, "field '" + f.name + "' does not fit inside the window");
    }
}

// Finds each item's text in the interior unless it has a position.
void place_items(Layout& L) {
    L.items = L.s.items;
    int iw = L.interior_width(), ih = L.interior_height();
    // Matches are struck out in this copy only. L.interior keeps the item texts, so they also
    // become part of the background text.
    std::vector<std::string> unused = L.interior;
    for (ItemSource& it : L.items) {
        if (it.width < 0) it.width = static_cast<int>(it.text.size());
        if (it.column < 0) {
            for (int r = 0; r < ih && it.column < 0; ++r) {
                size_t p = unused[static_cast<size_t>(r)].find(it.text);
                // An empty text would match anywhere, so an item without text needs an 'at'
                // position.
                if (p == std::string::npos || it.text.empty()) continue;
                it.column = static_cast<int>(p);
                it.row = r;
                // 01h marks the cells as taken, so a second item with the same text finds the next
                // occurrence instead of the same one.
                for (size_t c = p; c < p + it.text.size(); ++c) unused[static_cast<size_t>(r)][c] = '\x01';
            }
            if (it.column < 0) { L.error(it.line, "item text not found in the picture (or give 'at COLUMN ROW')"); continue; }
        }
        if (it.row >= ih || it.column + it.width > iw)
            L.error(it.line, "item does not fit inside the window");
        // hot_key counts from 0: with the text "Exit" positions 0 to 3 are accepted, and the
        // source text "Exit&" gives 4 and fails.
        if (it.hot_key >= static_cast<int>(it.text.size()) && !it.text.empty())
            L.error(it.line, "hot-key position past the item text");
    }
}

// Cells start in slot 0. Paints are applied in source order, so where two overlap the later one
// wins.
void paint_slots(Layout& L) {
    int iw = L.interior_width(), ih = L.interior_height();
    L.slots.assign(static_cast<size_t>(ih), std::vector<int>(static_cast<size_t>(iw), 0));
    for (const SlotPaint& p : L.s.paints) {
        if (p.row >= ih || p.column + p.length > iw || p.length < 1) {
            L.error(L.s.line, "a 'paint' lies outside the interior");
            continue;
        }
        for (int c = p.column; c < p.column + p.length; ++c)
            L.slots[static_cast<size_t>(p.row)][static_cast<size_t>(c)] = p.slot;
    }
}

// The background text: rows ended by 0Ah, the last by 00h; runs of blanks
// as a blank-count escape; slot changes as slot escapes; 00h, 0Ah and 1Bh
// in the text as escaped literals.
std::vector<uint8_t> background(const Layout& L) {
    std::vector<uint8_t> out;
    int ih = L.interior_height();
    int last_row = ih - 1;
    // A blank cell in a painted slot still shows its colour, so such a row is kept. Only plain
    // blank rows at the bottom are dropped; if every row is blank the text is just the final 00h.
    auto row_blank = [&](int r) {
        for (size_t c = 0; c < L.interior[static_cast<size_t>(r)].size(); ++c)
            if (L.interior[static_cast<size_t>(r)][c] != ' ' || L.slots[static_cast<size_t>(r)][c] != 0) return false;
        return true;
    };
    while (last_row >= 0 && row_blank(last_row)) --last_row;
    // The current slot carries over from one row to the next, so an escape is written only where
    // it changes.
    int slot = 0;
    for (int r = 0; r <= last_row; ++r) {
        const std::string& row = L.interior[static_cast<size_t>(r)];
        const std::vector<int>& sl = L.slots[static_cast<size_t>(r)];
        int n = static_cast<int>(row.size());
        // Trailing blanks in the slot that is current there are left to the
        // row end's fill.
        int end = n;
        // A trailing blank goes only if the cell before it has the same slot. With "ab" in slot 0
        // and three blanks in slot 3, two blanks are dropped and one stays, so the slot 3 escape
        // is still written before the fill.
        while (end > 0 && row[static_cast<size_t>(end - 1)] == ' ' &&
               sl[static_cast<size_t>(end - 1)] == (end >= 2 ? sl[static_cast<size_t>(end - 2)] : slot))
            --end;
        for (int c = 0; c < end;) {
            if (sl[static_cast<size_t>(c)] != slot) {
                slot = sl[static_cast<size_t>(c)];
                out.push_back(0x1B);
                out.push_back(static_cast<uint8_t>(0x70 + slot));
            }
            uint8_t ch = static_cast<uint8_t>(row[static_cast<size_t>(c)]);
            int run = 0;
            while (c + run < end && row[static_cast<size_t>(c + run)] == ' ' &&
                   sl[static_cast<size_t>(c + run)] == slot && run < 127)
                ++run;
            // The escape takes two bytes, so it pays from three blanks on. The limit of 127 keeps
            // 80h + run within a byte, and values from 80h stay apart from the slot escapes at 70h
            // to 7Fh.
            if (run >= 3) {
                out.push_back(0x1B);
                out.push_back(static_cast<uint8_t>(0x80 + run));
                c += run;
                continue;
            }
            if (ch == 0x1B) { out.push_back(0x1B); out.push_back(0x02); }
            else if (ch == 0x00 || ch == 0x0A) { out.push_back(0x1B); out.push_back(0x00); out.push_back(1); out.push_back(ch); }
            else out.push_back(ch);
            ++c;
        }
        if (r < last_row) out.push_back(0x0A);
    }
    out.push_back(0x00);
    return out;
}

// Low byte first: 1234h is stored as 34h 12h. Higher bits are dropped, and both bytes must already
// exist in img.
void put16(std::vector<uint8_t>& img, size_t at_offset, uint32_t v) {
    img[at_offset] = static_cast<uint8_t>(v);
    img[at_offset + 1] = static_cast<uint8_t>(v >> 8);
}

// A 4-byte pointer field: the offset in the low word, segment word 0.
void put_pointer(std::vector<uint8_t>& img, size_t at_offset, uint32_t offset) {
    put16(img, at_offset, offset);
    put16(img, at_offset + 2, 0);
}

// Adds the text with a closing 00h and returns its offset. Callers keep offsets, not pointers,
// because growing the vector can move its bytes.
size_t append(std::vector<uint8_t>& img, const std::string& text) {
    size_t where = img.size();
    img.insert(img.end(), text.begin(), text.end());
    img.push_back(0);
    return where;
}

} // namespace

// Returns false after printing the reasons to stderr. The contents of *image count only when the
// result is true.
bool build_image(const ScreenSource& s, const std::string& file, std::vector<uint8_t>* image) {
    Layout L{s, file};
    read_window(L);
    // Cutting out the interior relies on a valid size and frame, so errors up to here end the
    // build.
    if (!L.ok) return false;
    for (int r = L.frame; r < L.height - L.frame; ++r)
        L.interior.push_back(L.rows[static_cast<size_t>(r)].substr(static_cast<size_t>(L.frame),
                                                                    static_cast<size_t>(L.interior_width())));
    // Items are searched before place_fields blanks the placeholders. The three steps all run even
    // if one fails, so that their errors appear together; background needs the results of the last
    // two.
    place_items(L);
    place_fields(L);
    paint_slots(L);
    if (s.msg_width > 0 && (s.msg_row >= L.interior_height() || s.msg_column + s.msg_width > L.interior_width()))
        L.error(s.line, "the message area does not fit inside the window");
    if (!L.ok) return false;

    std::vector<uint8_t>& img = *image;
    // The header starts as zeros, so parts that are absent keep a zero pointer. The background
    // text follows directly at 3Ah.
    img.assign(0x3A, 0);
    img[0x0E] = static_cast<uint8_t>(s.left);
    img[0x0F] = static_cast<uint8_t>(s.top);
    // The right and bottom edges are inclusive: left 10 with width 60 gives 69.
    img[0x10] = static_cast<uint8_t>(s.left + L.width - 1);
    img[0x11] = static_cast<uint8_t>(s.top + L.height - 1);
    img[0x12] = static_cast<uint8_t>(L.frame);
    img[0x13] = static_cast<uint8_t>(L.frame ? L.style : 0);
    img[0x14] = s.border_slot;
    img[0x15] = s.msg_column;
    img[0x16] = s.msg_row;
    img[0x17] = s.msg_width;
    img[0x18] = static_cast<uint8_t>(s.flags & ~SCREEN_FROM_FILE);
    put16(img, 0x1E, s.key_mask);
    put16(img, 0x20, s.help);
    std::memcpy(&img[0x22], s.has_colours ? s.colours : k_standard_colours, 10);
    std::vector<uint8_t> text = background(L);
    img.insert(img.end(), text.begin(), text.end());
    if (!L.title.empty()) {
        img[0x2C] = static_cast<uint8_t>(L.title_offset);
        img[0x2D] = s.title_slot;
        put_pointer(img, 0x2E, static_cast<uint32_t>(append(img, L.title)));
    }
    if (s.list.present) {
        size_t d = img.size();
        // The descriptor and the 160 bytes behind it start as zeros. The offset stored at 0Ah
        // counts from the start of the image.
        img.resize(d + LIST_DESCRIPTOR_SIZE + 2 * 80, 0);
        img[d + 0x02] = s.list.first_row;
        img[d + 0x03] = s.list.last_row;
        img[d + 0x04] = s.list.rows_per_entry;
        img[d + 0x05] = s.list.per_page;
        img[d + 0x08] = s.list.bar_column;
        img[d + 0x09] = s.list.bar_width;
        img[d + 0x1E] = static_cast<uint8_t>(s.list.sets.size());
        img[d + 0x29] = s.list.key;
        put16(img, d + 0x2A, s.list.context);
        for (size_t i = 0; i < s.list.sets.size(); ++i) img[d + 0x2C + i] = s.list.sets[i];
        put_pointer(img, 0x0A, static_cast<uint32_t>(d));
    }
    // The field chain: items, then data fields, each followed by its texts.
    size_t previous = 0;
    // The header points to the first record from the image start; each later link is the distance
    // from the previous record. Records at 100 and 130 give 100 at 06h and 30 in the first record,
    // and the last link stays 0. previous can use 0 for "none yet" because records lie behind the
    // header.
    auto link = [&](size_t field_at) {
        if (previous == 0) put_pointer(img, 0x06, static_cast<uint32_t>(field_at));
        else put_pointer(img, previous, static_cast<uint32_t>(field_at - previous));
        previous = field_at;
    };
    for (const ItemSource& it : L.items) {
        size_t f = img.size();
        img.resize(f + MENU_ITEM_SIZE, 0);
        link(f);
        img[f + 0x04] = it.flags;
        img[f + 0x05] = static_cast<uint8_t>(it.column);
        img[f + 0x06] = static_cast<uint8_t>(it.row);
        img[f + 0x07] = static_cast<uint8_t>(it.width);
        img[f + 0x09] = static_cast<uint8_t>(it.hot_key);
        put16(img, f + 0x0E, it.id);
        put16(img, f + 0x10, it.id2);
        // append runs before put_pointer writes, and subtracting f makes the text offset relative
        // to its own record, unlike the title and list offsets.
        put_pointer(img, f + 0x0A, static_cast<uint32_t>(append(img, it.text) - f));
    }
    for (const FieldSource& fs : L.fields) {
        size_t f = img.size();
        img.resize(f + DATA_FIELD_SIZE, 0);
        link(f);
        img[f + 0x04] = fs.flags;
        img[f + 0x05] = static_cast<uint8_t>(fs.column);
        img[f + 0x06] = static_cast<uint8_t>(fs.row);
        img[f + 0x07] = static_cast<uint8_t>(fs.width);
        img[f + 0x08] = fs.slot;
        img[f + 0x09] = fs.tab;
        put16(img, f + 0x0E, fs.field_id);
        put16(img, f + 0x10, fs.occurrence);
        put16(img, f + 0x12, fs.type_word);
        img[f + 0x14] = fs.param1;
        img[f + 0x15] = fs.param2;
        // Gives the field a text of its own, as many blanks as it is wide plus the closing 00h:
        // width 9 takes 10 bytes.
        put_pointer(img, f + 0x0A, static_cast<uint32_t>(append(img, std::string(static_cast<size_t>(fs.width), ' ')) - f));
        if (fs.has_picture) put_pointer(img, f + 0x16, static_cast<uint32_t>(append(img, fs.picture) - f));
    }
    // Tested at the end because the size is known only now. Offsets beyond 16 bits have been cut
    // by put16 by then, so such an image must be refused.
    if (img.size() > MAX_IMAGE) {
        L.error(s.line, "the screen image is larger than 65535 bytes");
        return false;
    }
    return true;
}
