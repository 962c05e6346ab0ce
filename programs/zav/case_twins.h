// Host names that differ only in case (xt_DSCP.h and xt_dscp.h, as the
// Linux sources have them) are one DOS name: the suite's programs reach
// the first of them in byte order by it, and the hit records name both
// alike. zav says so wherever a user would otherwise get a wrong result
// without a word.
#pragma once
#include <string>
#include <vector>

// For each FILE argument with a wildcard (not an @ list): tells on standard
// error every group of names in its directory that the wildcard matches
// and that differ only in case, naming the one the search reads.
void zav_tell_wildcard_twins(const std::vector<std::string>& files);

// The note for a hit file whose record names `dos_name` in the host
// directory `host_dir`, printed as `shown`: "" unless the directory holds
// several names alike but for case, each told once per run.
std::string zav_twins_note(const std::string& host_dir, const std::string& dos_name, const std::string& shown);
