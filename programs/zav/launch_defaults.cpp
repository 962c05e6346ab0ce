// The viewer and editor defaults of zav init.
#include "programs/zav/launch_defaults.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "db/db.h"
#include "shell/program_launch.h"
#include "shell/suite_files.h"

namespace {

enum { TEMPLATE_SIZE = CFG_VIEWER_TEMPLATE_SIZE, NAME_SIZE = CFG_VIEWER_NAME_SIZE };
static_assert(CFG_EDITOR_TEMPLATE_SIZE == TEMPLATE_SIZE && CFG_EDITOR_NAME_SIZE == NAME_SIZE);

const char kViewer[] = "less +%ld %s";
const char kLineAndFile[] = " +%ld %s";

std::string field_text(const uint8_t* field, int width) {
    return std::string(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), width));
}

// Puts a template and its display name into the record when the template
// fits and its program is found: true then.
bool offer(uint8_t* config, int template_offset, int name_offset, const std::string& command_template,
           const std::string& name) {
    if (command_template.size() >= TEMPLATE_SIZE || !find_program(command_template.c_str())) return false;
    std::memset(config + template_offset, 0, TEMPLATE_SIZE);
    std::memcpy(config + template_offset, command_template.data(), command_template.size());
    std::memset(config + name_offset, 0, NAME_SIZE);
    std::memcpy(config + name_offset, name.data(), std::min<size_t>(name.size(), NAME_SIZE));
    return true;
}

// The user's editors in the order they are tried: VISUAL, EDITOR (each the
// command as given, arguments included), vi.
std::vector<std::string> user_editors() {
    std::vector<std::string> out;
    for (const char* var : {"VISUAL", "EDITOR"}) {
        const char* v = std::getenv(var);
        if (v && v[0]) out.push_back(v);
    }
    out.push_back("vi");
    return out;
}

// The program's own name: its first word without a directory.
std::string program_name(const std::string& command) {
    std::string first = command.substr(0, command.find(' '));
    size_t slash = first.rfind('/');
    return slash == std::string::npos ? first : first.substr(slash + 1);
}

}  // namespace

void zav_launch_defaults() {
    uint8_t* config = set_open(SET_CONFIG);
    if (!config) return;
    if (rec_first(SET_CONFIG)) {
        if (!find_program(field_text(config + CFG_VIEWER_TEMPLATE, TEMPLATE_SIZE).c_str()))
            offer(config, CFG_VIEWER_TEMPLATE, CFG_VIEWER_NAME, kViewer, "less");
        if (!find_program(field_text(config + CFG_EDITOR_TEMPLATE, TEMPLATE_SIZE).c_str())) {
            for (const std::string& editor : user_editors())
                if (offer(config, CFG_EDITOR_TEMPLATE, CFG_EDITOR_NAME, editor + kLineAndFile, program_name(editor)))
                    break;
        }
        rec_update(SET_CONFIG);
    }
    set_close(SET_CONFIG);
}
