// Definitions and calls from the token stream: a small state machine over
// the declarations at brace depth 0 and the bodies below them.
#include "programs/srcfunc/function_scan.h"

#include <algorithm>
#include <string_view>

namespace {

// What is known of the name that may become a definition.
enum Candidate {
    CAND_NONE,        // no name followed by '(' yet
    CAND_PARAMS,      // inside its parameter list
    CAND_AFTER,       // its list closed: a body, declarations or annotations may follow
};

// Everything the scan knows between two tokens; copied whole at `#if` so
// that each branch starts from the same state.
struct ScanState {
    int depth = 0;                 // brace depth
    bool in_function = false;      // the braces at depth 1.. are a body
    std::string function;          // the body's function
    // The declaration at depth 0 under way.
    bool decl_open = false;
    uint32_t decl_line = 0;        // line of its first token
    bool not_function = false;     // typedef, or an initializer seen
    int paren = 0;                 // parenthesis depth within it
    Candidate cand = CAND_NONE;
    std::string cand_name;
    int cand_paren = 0;            // parenthesis depth before its list
    bool ident_list = false;       // its list holds only names and commas
    bool not_params = false;       // an entry of its list begins with a number or literal
    int list_tokens = 0;
    bool old_style = false;        // a ';' after an identifier list: parameter declarations
    bool initializer = false;      // a '=' at parenthesis depth 0
    bool plain_block = false;      // the braces at depth 1.. are a block of neither a body,
                                   // a type nor an initializer: their '}' ends the declaration
    int words_since = 0;           // words at depth 0 since the last list closed or ';'
    bool boundary_open = false;    // the next token opens a possible new declaration
    uint32_t boundary_line = 0;    // its line
    // Inside the parentheses of `__attribute__`, `typeof`, `sizeof` and the
    // like: the parenthesis depth before them, else -1. Nothing in them is
    // a candidate.
    int skip_paren = -1;
    // 1 after `struct`, `union` or `enum` at parenthesis depth 0, 2 after
    // its tag name; attributes between them keep it. A '{' then opens a type.
    int tag = 0;
};

struct Conditional {
    ScanState before;              // state at the #if
    ScanState first_end;           // state at the end of its first branch
    bool else_seen = false;
};

struct Scanner {
    ScanState st;
    std::vector<Conditional> conditionals;
    Token prev;                    // the token before the current one
    ModuleScan* out = nullptr;
};

constexpr std::string_view kKeywords[] = {
    "_Alignas", "_Alignof", "_Atomic", "_Bool", "_Complex", "_Generic", "_Imaginary",
    "_Noreturn", "_Static_assert", "_Thread_local", "__alignof", "__alignof__", "__asm",
    "__asm__", "__attribute", "__attribute__", "__auto_type", "__const", "__const__",
    "__extension__", "__inline", "__inline__", "__label__", "__restrict", "__restrict__",
    "__signed", "__signed__", "__thread", "__typeof", "__typeof__", "__volatile",
    "__volatile__", "alignas", "alignof", "asm", "auto", "bool", "break", "case", "char",
    "const", "continue", "default", "defined", "do", "double", "else", "enum", "extern",
    "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict", "return",
    "short", "signed", "sizeof", "static", "static_assert", "struct", "switch", "typedef",
    "typeof", "typeof_unqual", "union", "unsigned", "void", "volatile", "while",
};

static_assert(std::is_sorted(std::begin(kKeywords), std::end(kKeywords)), "binary search needs byte order");

bool is_name(const Token& t) { return t.kind == TOKEN_WORD && !is_c_keyword(t.text); }
bool is_punct(const Token& t, char c) { return t.kind == TOKEN_PUNCT && t.text[0] == c; }
bool is_tag_word(const Token& t) {
    return t.kind == TOKEN_WORD && (t.text == "struct" || t.text == "union" || t.text == "enum");
}

// The keywords whose parentheses hold no declarator: attributes, types
// and sizes of expressions, assembler text, assertions.
constexpr std::string_view kGroupWords[] = {
    "_Alignas", "_Alignof", "_Generic", "_Static_assert", "__alignof", "__alignof__", "__asm",
    "__asm__", "__attribute", "__attribute__", "__typeof", "__typeof__", "alignas", "alignof",
    "asm", "sizeof", "static_assert", "typeof", "typeof_unqual",
};

static_assert(std::is_sorted(std::begin(kGroupWords), std::end(kGroupWords)), "binary search needs byte order");

bool is_group_word(const Token& t) {
    return t.kind == TOKEN_WORD &&
           std::binary_search(std::begin(kGroupWords), std::end(kGroupWords), std::string_view(t.text));
}

// Follows `struct [attributes] [NAME] {` (union, enum alike) at depth 0.
void note_tag(ScanState* s, const Token& t, const Token& prev) {
    if (s->paren != 0) return;
    if (is_tag_word(t)) s->tag = 1;
    else if (s->tag == 1 && is_name(t)) s->tag = 2;
    else if (is_group_word(t) || (is_punct(t, '(') && is_group_word(prev)) || is_punct(t, '{')) return;
    else s->tag = 0;
}

// A '{' at depth 0 is the body of the candidate when its list is closed,
// nothing made the declaration data, and the brace follows the list (or its
// annotations) or the ';' of an old-style parameter declaration: after
// `LIST_HEAD(things);` only a ';' can lead on to a body.
bool opens_body(const Scanner* sc) {
    const ScanState* s = &sc->st;
    if (s->paren != 0 || s->cand != CAND_AFTER || s->not_function || s->tag != 0) return false;
    return !s->old_style || is_punct(sc->prev, ';');
}

void reset_declaration(ScanState* s) {
    s->decl_open = false;
    s->not_function = false;
    s->paren = 0;
    s->cand = CAND_NONE;
    s->old_style = false;
    s->boundary_open = false;
    s->skip_paren = -1;
    s->tag = 0;
    s->initializer = false;
    s->plain_block = false;
}

// A '(' after `name` at depth 0: the name's list, or (after a list) the
// list of a new declaration when words stood before the name (a macro
// without ';' followed by `static int f(void)`) or parameter declarations
// ended first; the list of the same declaration when the list before could
// hold no parameters (`__printf(3, 4) name(...)`); otherwise an annotation
// such as `__releases(x)`.
void open_paren_top(ScanState* s, const std::string& name) {
    if (s->cand == CAND_NONE) {
        if (s->not_function) return;
    } else if (s->cand == CAND_AFTER && s->paren == 0 && (s->old_style || s->words_since > 1)) {
        s->decl_line = s->boundary_line;
    } else if (s->cand != CAND_AFTER || s->paren != 0 || !s->not_params) {
        return;
    }
    s->cand = CAND_PARAMS;
    s->cand_name = name;
    s->cand_paren = s->paren;
    s->ident_list = true;
    s->not_params = false;
    s->list_tokens = 0;
    s->old_style = false;
}

// Tokens inside the candidate's list decide whether it could be an
// old-style identifier list, or a list of parameters at all.
void note_list_token(ScanState* s, const Token& t, const Token& prev) {
    if (s->cand != CAND_PARAMS || s->paren <= s->cand_paren) return;
    if (is_punct(t, ')') && s->paren == s->cand_paren + 1) return;  // the list's own end
    s->list_tokens++;
    const bool level = s->paren == s->cand_paren + 1;
    bool plain = level && (is_name(t) || is_punct(t, ','));
    if (!plain) s->ident_list = false;
    bool entry_start = level && (is_punct(prev, '(') || is_punct(prev, ','));
    if (entry_start && (t.kind == TOKEN_NUMBER || t.kind == TOKEN_LITERAL)) s->not_params = true;
}

void top_level_token(Scanner* sc, const Token& t) {
    ScanState* s = &sc->st;
    if (!s->decl_open) {
        s->decl_open = true;
        s->decl_line = t.line;
    }
    if (s->boundary_open) {
        s->boundary_open = false;
        s->boundary_line = t.line;
    }
    if (t.kind == TOKEN_WORD) {
        if (t.text == "typedef") s->not_function = true;
        if (s->paren == 0) s->words_since++;
    }
    note_list_token(s, t, sc->prev);
    if (s->skip_paren >= 0) {
        if (is_punct(t, '(')) s->paren++;
        else if (is_punct(t, ')') && --s->paren == s->skip_paren) s->skip_paren = -1;
        return;
    }
    note_tag(s, t, sc->prev);
    if (t.kind != TOKEN_PUNCT) return;

    switch (t.text[0]) {
    case '(':
        if (is_group_word(sc->prev)) s->skip_paren = s->paren;
        else if (is_name(sc->prev)) open_paren_top(s, sc->prev.text);
        s->paren++;
        break;
    case ')':
        if (s->paren > 0) s->paren--;
        if (s->paren == s->cand_paren && s->cand == CAND_PARAMS) s->cand = CAND_AFTER;
        if (s->cand == CAND_AFTER && s->paren == 0) {
            s->words_since = 0;
            s->boundary_open = true;
        }
        break;
    case ';':
        if (s->paren > 0) break;
        if (s->cand == CAND_AFTER && s->ident_list && s->list_tokens > 0) {
            s->old_style = true;
            s->words_since = 0;
            s->boundary_open = true;
        } else {
            reset_declaration(s);
        }
        break;
    case ',':
        if (s->paren == 0 && !s->old_style) s->cand = CAND_NONE;
        break;
    case '=':
        if (s->paren == 0) {
            s->cand = CAND_NONE;
            s->not_function = true;
            s->initializer = true;
        }
        break;
    case ':':
        // A label (`LABEL (x):` in a file that is a piece of a function
        // body): no definition follows.
        if (s->paren == 0) s->cand = CAND_NONE;
        break;
    case '{':
        if (opens_body(sc)) {
            sc->out->definitions.push_back(FunctionDef{s->cand_name, s->decl_line});
            s->in_function = true;
            s->function = s->cand_name;
        } else {
            s->plain_block = s->tag == 0 && !s->initializer;
        }
        s->cand = CAND_NONE;
        s->tag = 0;
        s->depth = 1;
        break;
    default:
        break;
    }
}

void nested_token(Scanner* sc, const Token& t) {
    ScanState* s = &sc->st;
    if (is_punct(t, '{')) {
        s->depth++;
    } else if (is_punct(t, '}')) {
        if (--s->depth > 0) return;
        s->depth = 0;
        if (s->in_function || s->plain_block) {
            s->in_function = false;
            reset_declaration(s);
        }
    } else if (is_punct(t, '(') && s->in_function && is_name(sc->prev)) {
        sc->out->calls.push_back(FunctionCall{s->function, sc->prev.text, sc->prev.line});
    }
}

void directive(Scanner* sc, const Token& t) {
    const std::string& d = t.text;
    if (d == "if" || d == "ifdef" || d == "ifndef") {
        sc->conditionals.push_back(Conditional{sc->st, sc->st, false});
    } else if ((d == "elif" || d == "else" || d == "elifdef" || d == "elifndef") && !sc->conditionals.empty()) {
        Conditional& c = sc->conditionals.back();
        if (!c.else_seen) c.first_end = sc->st;
        c.else_seen = true;
        sc->st = c.before;
    } else if (d == "endif" && !sc->conditionals.empty()) {
        Conditional& c = sc->conditionals.back();
        if (c.else_seen) sc->st = c.first_end;
        sc->conditionals.pop_back();
    }
}

}  // namespace

bool is_c_keyword(const std::string& word) {
    return std::binary_search(std::begin(kKeywords), std::end(kKeywords), std::string_view(word));
}

void scan_functions(TokenStream* s, ModuleScan* out) {
    Scanner sc;
    sc.out = out;
    for (;;) {
        Token t = token_next(s);
        if (t.kind == TOKEN_END) break;
        if (t.kind == TOKEN_DIRECTIVE) {
            directive(&sc, t);
            sc.prev = Token{};
            continue;
        }
        if (sc.st.depth == 0) top_level_token(&sc, t);
        else nested_token(&sc, t);
        sc.prev = std::move(t);
    }
}
