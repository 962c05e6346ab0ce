/*
 * Walks argv in steps, keeping its place in the OptionParser between calls. When last_index equals
 * next_index, the current argument was already reached by the previous call: an option argument
 * goes on at option_pos, while any other argument is passed over because it was already handed
 * out. With letters "ci", the arguments "-ci x" give 'c', 'i', OPTION_END with "x", then
 * OPTION_END with null.
 */
#include "search/option_parser.h"

#include <cstring>

namespace {

void report(const OptionParser* p, const char* format, const char* program, int letter) {
    if (!p->messages) return;
    fprintf(p->err ? p->err : stderr, format, program ? program : "", letter);
}

// Where `letter` stands in `letters`, or null. ':' is never a letter.
const char* find_letter(const char* letters, int letter) {
    // strchr would find 0 at the terminator, and the caller's look at entry[1] would then run past
    // the string.
    if (letter == ':' || letter == 0) return nullptr;
    return strchr(letters, letter);
}

}  // namespace

void option_parser_reset(OptionParser* p) {
    FILE* err = p->err;
    bool messages = p->messages;
    *p = OptionParser{};
    p->err = err;
    p->messages = messages;
}

int next_option(OptionParser* p, int argc, char* const* argv, const char* letters) {
    // An index of 0 or less starts over; last_index 0 against next_index 1 then also brings
    // option_pos back to 1.
    if (p->next_index <= 0) {
        p->end_of_options = 0;
        p->last_index = 0;
        p->next_index = 1;
    }
    if (p->last_index != p->next_index) p->option_pos = 1;
    p->result_arg = nullptr;
    int result = OPTION_END;

    while (p->next_index < argc) {
        const char* arg = argv[p->next_index];
        bool option_arg = arg[0] == '-' &&
                          (p->end_of_options == 0 || p->end_of_options >= p->next_index);
        if (option_arg) {
            if (static_cast<int>(strlen(arg)) > p->option_pos) {
                int letter = static_cast<unsigned char>(arg[p->option_pos++]);
                if (letter != '-') {
                    const char* entry = find_letter(letters, letter);
                    if (!entry) {
                        report(p, "%s: Illegal option (%c)\n", argv[0], letter);
                        p->result_arg = arg + p->option_pos - 1;
                        result = OPTION_ERROR;
                    } else if (entry[1] == ':') {
                        if (arg[p->option_pos] != 0) {
                            p->result_arg = arg + p->option_pos;
                            p->option_pos = static_cast<int>(strlen(arg));
                            result = letter;
                        } else if (p->next_index + 1 < argc && argv[p->next_index + 1][0] != '-') {
                            // last_index ends up on this argument, so the next call skips it
                            // instead of returning it as a non-option.
                            p->next_index++;
                            p->result_arg = argv[p->next_index];
                            result = letter;
                        } else {
                            report(p, "%s: Option requires an argument (%c)\n", argv[0], letter);
                            // Move on past the option: staying on it would
                            // take the same letter again on the next call.
                            p->option_pos = 1;
                            // last_index will equal this new index, so the next call does not
                            // reset option_pos by itself.
                            p->next_index++;
                            result = OPTION_ERROR;
                        }
                    } else {
                        result = letter;
                    }
                    break;
                }
                // Later indexes are greater than this one, which keeps option_arg false for them.
                p->end_of_options = p->next_index;
            }
        } else if (p->last_index != p->next_index) {
            p->result_arg = arg;
            break;
        }
        p->option_pos = 1;
        p->next_index++;
    }
    p->last_index = p->next_index;
    return result;
}
