// A command of zav run from the menu, its output gathered.
#include "programs/zav/menu/command_call.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/console_signals.h"
#include "platform/dos_drives.h"
#include "platform/host_walk.h"
#include "programs/zav/child_run.h"
#include "programs/zav/signals.h"

namespace {

// Standard output and error into one memory stream for the time of a call.
// The descriptors stay what they are (a module that needs the terminal
// finds it there); the streams the commands write through are replaced.
// A command that ends the program on the way (its database error hook
// does) leaves what it said to be written once the terminal is restored.
struct OutputGather;
OutputGather* g_gathering = nullptr;
void keep_at_exit();

struct OutputGather {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = nullptr;
    FILE* out = nullptr;
    FILE* err = nullptr;

    FILE* dropped = nullptr;   // standard output when it is not kept

    bool start(bool keep_output) {
        std::fflush(stdout);
        std::fflush(stderr);
        stream = open_memstream(&buffer, &size);
        if (!stream) return false;
        if (!keep_output) {
            cookie_io_functions_t sink = {nullptr, [](void*, const char*, size_t n) -> ssize_t { return ssize_t(n); },
                                          nullptr, nullptr};
            dropped = fopencookie(nullptr, "w", sink);
        }
        out = stdout;
        err = stderr;
        stdout = dropped ? dropped : stream;
        stderr = stream;
        static bool registered = false;
        if (!registered) registered = std::atexit(keep_at_exit) == 0;
        g_gathering = this;
        return true;
    }
    std::string finish() {
        if (!stream) return "";
        g_gathering = nullptr;
        stdout = out;
        stderr = err;
        if (dropped) std::fclose(dropped);
        dropped = nullptr;
        std::fclose(stream);
        std::string text(buffer ? buffer : "", size);
        std::free(buffer);
        stream = nullptr;
        return text;
    }
};

// Runs at exit, before the console's own end (registered after it): what
// a call said before it ended the program.
void keep_at_exit() {
    if (!g_gathering) return;
    console_keep_last_words(g_gathering->finish());
}

// The environment names of the headless console's key script and screen
// log: a command's module must not replay the menu's keys.
const char* const kScriptNames[] = {"ZAV_KEYS", "ZAV_KEYS_FILE", "ZAV_SCREEN_LOG", "ZAV_SCREEN_ATTRS"};

struct SavedEnv {
    std::string name;
    std::string value;
    bool set = false;
};

std::vector<SavedEnv> hide_script() {
    std::vector<SavedEnv> saved;
    if (!console_is_headless()) return saved;
    for (const char* name : kScriptNames) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? v : "", v != nullptr});
        unsetenv(name);
    }
    return saved;
}

void restore_env(const std::vector<SavedEnv>& saved) {
    for (const SavedEnv& e : saved)
        if (e.set) setenv(e.name.c_str(), e.value.c_str(), 1);
}

// The drive map a command leaves (ZAV_DRIVES, which zav sets for itself
// and its modules) without the drives whose directories are gone: the
// scratch directory of a run is a drive while the run lasts. The drives
// added for long paths stay, so that the menu finds the files of the hits
// by the names they were recorded with.
void drive_map_settle(const std::string& before) {
    const char* now = std::getenv("ZAV_DRIVES");
    if (!now || before == now) return;
    std::string kept;
    std::string map = now;
    for (size_t at = 0; at < map.size();) {
        size_t end = map.find(';', at);
        if (end == std::string::npos) end = map.size();
        std::string entry = map.substr(at, end - at);
        at = end + 1;
        if (entry.size() > 2 && entry[1] == ':' && host_path_kind(entry.substr(2), true) != HOST_KIND_DIR) continue;
        if (!entry.empty()) kept += entry + ";";
    }
    setenv("ZAV_DRIVES", kept.c_str(), 1);
    std::string err;
    drives_init(&err);
}

const ZavCommandDef* command(const char* word) {
    for (const ZavCommandDef* c = kZavCommands; c->word; ++c)
        if (std::strcmp(c->word, word) == 0) return c;
    return nullptr;
}

}  // namespace

std::vector<std::string> menu_output_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        size_t end = nl == std::string::npos ? text.size() : nl;
        lines.push_back(zav_visible(text.substr(at, end - at)));
        at = end + 1;
    }
    return lines;
}

CommandOutcome menu_call_command(const char* word, const std::vector<std::string>& operands, void (*after)(),
                                 const char* options) {
    ZavArgs args;
    args.operands = operands;
    args.options = options;
    return menu_call(word, args, after, true);
}

CommandOutcome menu_call(const char* word, ZavArgs args, void (*after)(), bool keep_output) {
    CommandOutcome outcome;
    const ZavCommandDef* def = command(word);
    if (!def) {
        outcome.status = ZAV_EXIT_USAGE;
        outcome.lines.push_back(std::string("zav: no command ") + word);
        return outcome;
    }
    args.command = def;
    std::vector<SavedEnv> saved = hide_script();
    // The command's own signal handling (a signal passed on to its module,
    // its interrupted status) while it runs; the console's again after.
    zav_signals_forget();
    zav_signals_install();
    OutputGather gather;
    bool gathering = gather.start(keep_output);
    zav_module_last_forget();
    const char* map = std::getenv("ZAV_DRIVES");
    std::string map_before = map ? map : "";
    outcome.status = def->run(args);
    drive_map_settle(map_before);
    if (const ModuleOutcome* module = zav_module_last()) {
        outcome.module_ran = true;
        outcome.module_status = module->end.status;
        outcome.module_end = zav_module_ended(*module);
        outcome.module_signal = module->end.passed_on;
    }
    std::fflush(stdout);
    if (after) after();
    std::fflush(stdout);
    std::string text = gathering ? gather.finish() : "";
    console_signals_install();
    restore_env(saved);
    outcome.lines = menu_output_lines(text);
    if (!gathering) outcome.lines.push_back("zav: the command's messages could not be gathered (no memory)");
    return outcome;
}
