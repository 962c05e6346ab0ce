// DOS names of host directory entries: which host names a DOS path carries
// as they are, the alias that stands for every other one, the short name of
// at most 8.3 characters each entry has, and the numbered spellings that
// give one file further names of at most 12 characters.
//
// Each entry of a host directory has one DOS name, unique in the directory
// in any case, which the directory search returns and path resolution
// takes:
//  - the host name in capitals when a DOS path can carry it
//    (dos_carries_name) and no other entry alike but for case comes before
//    it in byte order (of xt_DSCP.h and xt_dscp.h, xt_DSCP.h is XT_DSCP.H);
//  - else its alias.
//
// An alias is up to four characters of the name's base, '~', three letters
// from a hash of the whole host name (bytes as they are), and up to three
// characters of its extension: "XT_D~LPC.H". Characters an 8.3 name cannot
// hold become '_'; blanks and the dots of the base are left out. The hash
// depends on the host name alone, so an alias stays what it is while the
// directory's other names come and go: only when two entries of one
// directory would get the same alias (a hash collision), or a host name
// spells one, does the later in byte order take its next variant. Variants
// past the first eight have one character of the base and six letters.
// The hash letters are never digits, so no alias is a numbered spelling.
//
// A numbered spelling is an entry's short name with "~N" (N from 2,
// decimal) added to its base, the base cut so that the whole fits 12
// characters: INODE~2.C for INODE.C, BLOC~CQY~3.C for BLOC~CQY.C. It names
// the entry whose short name it is made of, in its directory, when that
// entry is the only one there it can be made of; a name of the directory
// spelled the same way comes first.
#pragma once
#include <string>
#include <vector>

// True when a DOS path can carry the host name as it is: not empty, not
// "." or "..", no control character, none of \ / : * ? " < > |, no
// trailing '.', fewer than 256 characters, and no device name.
bool dos_carries_name(const std::string& host);

// True for a name that DOS reads as a device: NUL, CON, AUX, PRN, COM1 to
// COM9 and LPT1 to LPT9, in any case, without an extension.
bool dos_device_name(const std::string& name);

// True when the DOS name fits 8.3: a base of 1 to 8 characters and an
// optional extension of 1 to 3, one '.' at most, and only letters, digits
// and ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool dos_short_form(const std::string& dos);

// The alias of `host` in its `variant` (0 first).
std::string dos_alias_of(const std::string& host, unsigned variant);

// The DOS names of one directory's entries, given its host names (in any
// order): dos[i] and short_name[i] belong to hosts[i].
struct DosDirNames {
    std::vector<std::string> dos;
    std::vector<std::string> short_name;
};
void dos_names_of(const std::vector<std::string>& hosts, DosDirNames* out);

// The numbered spelling N of a short name; "" when N is below 2.
std::string dos_numbered_spelling(const std::string& short_name, unsigned n);

// Whether `name` (in any case) has the form of a numbered spelling: then
// *stem is its base before the "~N", *ext its extension, both in capitals,
// and *maybe_cut tells whether the stem may be a cut base (the name takes
// all 12 characters).
bool dos_spelling_parts(const std::string& name, std::string* stem, std::string* ext, bool* maybe_cut);

// Whether a numbered spelling with these parts can be made of `short_name`.
bool dos_spelling_fits(const std::string& short_name, const std::string& stem, const std::string& ext, bool maybe_cut);
