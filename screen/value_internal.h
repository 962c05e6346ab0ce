// Per-type routines behind value_format / value_parse. Each format routine
// writes at most `width` characters and a terminating zero into dst and
// returns 0 (numbers: -1 after an overflow); each parse routine returns 1
// when it stored the value, 0 when it refused the text (pending_error set).
#pragma once

#include <cstdint>

int number_format(char* dst, const void* value, int type, int arg, int width);
int number_parse(const char* text, void* value, int type, int arg);

int text_format(char* dst, const void* value, int arg, int width);
int text_parse(const char* text, void* value, int arg, int width);
int picture_format(char* dst, const void* value, int arg, int width, const char* picture);
int picture_parse(const char* text, void* value, int width, const char* picture);
int bit_format(char* dst, const void* value, int arg, int width);
int bit_parse(const char* text, void* value, int arg);
int scrambled_format(char* dst, const void* value, int arg, int width);
int scrambled_parse(const char* text, void* value, int width);
int menu_choice_format(char* dst, const void* value, int arg, int width);
int menu_choice_parse(const char* text, void* value, int arg);

int date_format(char* dst, const void* value, int arg, int width);
int date_parse(const char* text, void* value, int arg);
int time_format(char* dst, const void* value, int arg, int width);
int time_parse(const char* text, void* value);

// Lays `src` out under `picture` into dst (at most width characters): the
// picture's literals are copied before each character of src; with `pad`,
// the rest of the picture follows with its placeholders as blanks.
void picture_layout(char* dst, const char* src, int src_len, const char* picture,
                    int width, bool pad);
// true for a picture placeholder character (x a n c in either case).
bool picture_placeholder(char c);
