// The picker's names.
#include "programs/zav/menu/picker_path.h"

// Works on the text alone: with ".." as entry, "a/b" becomes "a", "a" becomes "", and ".." becomes
// "../..".
std::string file_picker_path(const std::string& dir, const std::string& entry) {
    if (entry != "..") return dir.empty() ? entry : dir + "/" + entry;
    if (dir.empty()) return "..";
    size_t slash = dir.rfind('/');
    std::string tail = slash == std::string::npos ? dir : dir.substr(slash + 1);
    if (tail == "..") return dir + "/..";
    return slash == std::string::npos ? "" : dir.substr(0, slash);
}
