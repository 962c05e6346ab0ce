// Host names of the records' files, remembered.
#include "programs/zav/menu/host_names.h"

#include <unordered_map>

#include "programs/zav/record_print.h"

namespace {

// Turns DOS paths into host paths through zav_host_name and keeps the answers in one table for the
// whole program, which menu_host_base shares by going through menu_host_path.
enum { REMEMBERED_MAX = 8192 };

std::unordered_map<std::string, std::string> g_names;

}  // namespace

std::string menu_host_path(const std::string& dos_path) {
    if (dos_path.empty()) return "";
    auto at = g_names.find(dos_path);
    if (at != g_names.end()) return at->second;
    // The table is emptied whole at 8192 names, which bounds its memory; names still in use are
    // simply resolved again.
    if (g_names.size() >= REMEMBERED_MAX) g_names.clear();
    std::string host = zav_host_name(dos_path, dos_path);
    g_names.emplace(dos_path, host);
    return host;
}

std::string menu_host_base(const std::string& dos_path) {
    std::string host = menu_host_path(dos_path);
    size_t cut = host.find_last_of("/\\:");
    return cut == std::string::npos ? host : host.substr(cut + 1);
}
