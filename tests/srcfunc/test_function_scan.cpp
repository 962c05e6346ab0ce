// The function analyzer's scan of C sources: which definitions and calls
// it finds, and on which lines.
#include <gtest/gtest.h>

#include <string>

#include "programs/srcfunc/function_scan.h"
#include "tests/search/search_fixture.h"

namespace {

// Each source goes to a scratch file, is loaded as a token stream and passed to scan_functions,
// and the two lists that come back are flattened into one string. One comparison with the text in
// kCases then checks names, callers, line numbers and order together. Stream and result are local
// to scan, so nothing found in one case can show up in the next.
class FunctionScan : public SearchScratch {
protected:
    // The definitions as "name@line" and the calls as "caller>called@line",
    // blank-separated in file order, definitions first.
    std::string scan(const std::string& text) {
        // The loader takes a file name, not a buffer, so the text must be on disk before the load
        // below.
        write("T.C", text);
        TokenStream ts;
        SearchStatus st;
        uint32_t long_line = 0;
        // EXPECT, because gtest's ASSERT macros return without a value and can't be used in a
        // function that returns a string. After a failed load the scan therefore still runs, and
        // the case may report a second failure.
        EXPECT_EQ(token_stream_load(&ts, "T.C", &st, &long_line), SEARCH_OK);
        ModuleScan out;
        scan_functions(&ts, &out);
        std::string s;
        for (const FunctionDef& d : out.definitions) s += d.name + "@" + std::to_string(d.line) + " ";
        for (const FunctionCall& c : out.calls)
            s += c.caller + ">" + c.called + "@" + std::to_string(c.line) + " ";
        // Drops the blank after the last entry. The guard is needed because pop_back on an empty
        // string is undefined, and a source with no definitions and no calls gives "".
        if (!s.empty()) s.pop_back();
        return s;
    }
};

// The table fills this by position, so the order of the fields must stay as it is.
struct Case {
    const char* what;
    // Physical lines count from 1, including those ended by a backslash.
    const char* source;
    // Must match scan's output exactly, with single blanks and none at the end.
    const char* expected;
};

const Case kCases[] = {
    {"keywords are no calls; the line is the declaration's first",
     "static int\nfoo(int a)\n{\n\tif (a) return helper(a);\n\twhile (bar(a)) a--;\n"
     "\treturn sizeof(a) + (int)(a) + baz (a);\n}\n",
     "foo@1 foo>helper@4 foo>bar@5 foo>baz@6"},
    {"old-style parameter declarations",
     "int old(a, b)\nint a; char *b;\n{\n\tqux(a);\n\treturn 0;\n}\n",
     "old@1 old>qux@4"},
    {"function pointers: declarations are neither, a call through one is a call",
     "int (*hook)(int) = helper;\nint run(int a)\n{\n\tint (*fp)(int) = hook;\n\treturn fp(a);\n}\n",
     "run@2 run>fp@5"},
    {"a function returning a function pointer",
     "void (*handler(int sig, void (*func)(int)))(int)\n{\n\tinner(sig);\n\treturn func;\n}\n",
     "handler@1 handler>inner@3"},
    {"macros are no functions, continuation lines included",
     "#define MAC(x) helper(x)\n#define DEF(n) \\\n\tint n(void) \\\n\t{ return g(); }\n"
     "int user(void) { return MAC(1); }\n",
     "user@5 user>MAC@5"},
    {"braces and parentheses in literals and comments",
     "int f(void)\n{\n\tchar *s = \"{ no(\";\n\t/* } nor( */\n\tint c = '}';\n\treturn real(s, c);\n}\n"
     "int g(void) { return f(); }\n",
     "f@1 g@8 f>real@6 g>f@8"},
    {"annotations after the parameter list",
     "static void lock_it(int x)\n\t__releases(x)\n{\n\tlocked(x);\n}\n",
     "lock_it@1 lock_it>locked@4"},
    {"prototypes, typedefs, initializers and struct bodies define nothing",
     "int foo(void);\ntypedef int handler_fn(int);\nint v = init(3);\n"
     "struct ops o = { .f = foo, .g = pick(1) };\nstruct s { int (*op)(int); };\n"
     "int bar(void) { return foo(); }\n",
     "bar@6 bar>foo@6"},
    {"a macro line without ';' before a definition",
     "EXPORT_IT(foo)\nstatic int bar(void)\n{\n\treturn baz();\n}\n",
     "bar@2 bar>baz@4"},
    {"an annotation with arguments before the name is no definition",
     "static int __init __printf(3, 4)\nappend(char **buf, const char *fmt, ...)\n{\n\treturn put(buf);\n}\n"
     "__section(\".text\") void g(void) { h(); }\n",
     "append@1 g@6 append>put@4 g>h@6"},
    {"attribute arguments are neither definitions nor the name of a type",
     "struct __attribute__ ((aligned (__alignof__ (long)))) header {\n\tint a;\n};\n"
     "static LIST_HEAD(x);\nstruct __attribute__((packed)) s { int b; };\n"
     "int __attribute__((noinline)) f(int a __attribute__((unused))) { return g(); }\n",
     "f@6 f>g@6"},
    {"a macro label before a block (a file included into a function) is no definition",
     "LABEL (form_pointer):\n  {\n    x();\n  }\nint f(void) { return 0; }\n",
     "f@5"},
    {"macro-made definitions keep the macro's name",
     "DEFINE_CALL(open, int, flags)\n{\n\treturn do_open(flags);\n}\n",
     "DEFINE_CALL@1 DEFINE_CALL>do_open@3"},
    {"both branches of #if are read from the same state",
     "#if A\nint cond(int a) {\n#else\nint cond(int a, int b) {\n#endif\n\tinside(a);\n}\n"
     "int after(void) { return 0; }\n",
     "cond@2 cond@4 after@8 cond>inside@6"},
    {"nested braces, recursion and a name before a '(' on the next line",
     "int walk(int n)\n{\n\tif (n) {\n\t\tfor (;;) { step(n); }\n\t}\n\treturn walk\n\t\t(n - 1);\n}\n",
     "walk@1 walk>step@4 walk>walk@6"},
    {"two definitions on one line",
     "int a(void) { return b(); } int b(void) { return 1; }\n",
     "a@1 b@1 a>b@1"},
    {"a directive inside a body",
     "int f(void)\n{\n#ifdef X\n\tx();\n#else\n\ty();\n#endif\n\treturn z();\n}\n",
     "f@1 f>x@4 f>y@6 f>z@8"},
    {"a division is no call",
     "int f(int a, int b)\n{\n\treturn a/(b+1) + b/sizeof(int) + a / (b) + (a)/(b);\n}\n",
     "f@1"},
    {"comments as the compiler reads them: not nested, a line comment continued by a backslash",
     "int f(void)\n{\n\t/* a /* b */ real();\n\tdone(); // a note \\\n\tghost();\n}\n",
     "f@1 f>real@3 f>done@4"},
    {"joined lines count on, CR LF ends a line",
     "int f(void)\r\n{\r\n\tint x = 1 + \\\r\n\t\t2;\r\n\treturn ca\\\nll(x) + g();\r\n}\r\n",
     "f@1 f>call@5 f>g@6"},
    {"escapes in literals",
     "int f(void)\n{\n\tchar *s = \"\\\" no( \\\\\";\n\tchar q = '\\'', b = '\\\\';\n\treturn real(s);\n}\n",
     "f@1 f>real@5"},
    {"a directive after a comment, and one that a comment carries over its line end",
     "/* c */ #define X f(\n#define A 1 /* two\n lines */\nint g(void) { return h(); }\n",
     "g@4 g>h@4"},
    {"macro invocations at file scope before a struct, union or enum are no definitions",
     "static LIST_HEAD(things);\n\nstruct thing {\n\tint a;\n};\n"
     "hidden_def (thing_count)\nunion u { int a; };\nEXPORT_IT(things);\nenum e { A, B };\n"
     "int use(void) { return count(&things); }\n",
     "use@10 use>count@10"},
};

TEST_F(FunctionScan, FindsDefinitionsAndCalls) {
    for (const Case& c : kCases) {
        // EXPECT lets the remaining cases run after a mismatch, and the case's description tells
        // which one failed. The left side is a std::string, so the characters are compared, not
        // the pointers.
        EXPECT_EQ(scan(c.source), c.expected) << c.what;
    }
}

}  // namespace
