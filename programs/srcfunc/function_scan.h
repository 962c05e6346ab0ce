// The function definitions and calls of one C source.
//
// A definition is a name followed by a parameter list and a body at brace
// depth 0; parameter declarations between the list and the body (the old
// style) and annotations after the list (`__releases(x)`) are allowed. The
// body must follow the list, its annotations or the ';' of the last
// parameter declaration: a brace after `struct NAME`, `union` or `enum`
// opens a type, so a macro invocation at file scope such as
// `static LIST_HEAD(things);` before a struct defines nothing. Its
// line is the line where its declaration begins, the return type and
// storage class included: a comment box put before that line stands in
// front of the whole definition. A call is a name followed by '(' inside a
// function body, where the name is not a keyword (`if`, `sizeof`, `return`
// and the like). Preprocessor directives are passed over, so a macro is no
// function and the calls in its body count for nobody; the branches of
// `#if`/`#else` are all read, each from the state before the `#if`, and
// after `#endif` the state at the end of the first branch goes on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "programs/srcfunc/token_stream.h"

struct FunctionDef {
    std::string name;
    uint32_t line = 0;      // first line of the declaration
};

struct FunctionCall {
    std::string caller;
    std::string called;
    uint32_t line = 0;      // line of the called name
};

struct ModuleScan {
    std::vector<FunctionDef> definitions;   // in the order of the file
    std::vector<FunctionCall> calls;        // in the order of the file
};

// Reads the stream to its end into `out`.
void scan_functions(TokenStream* s, ModuleScan* out);

// True for the C keywords and the compiler words that are followed by '('
// without being functions (`sizeof`, `__attribute__`, `typeof`, ...).
bool is_c_keyword(const std::string& word);
