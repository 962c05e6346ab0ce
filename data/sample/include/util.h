/* util.h - small helpers shared by the sample program */
#ifndef UTIL_H
#define UTIL_H

#define MAX_LINE 256

int is_word_char(int c);
char *next_word(char *line, char *word, int size);
void report_error(const char *what, const char *name);

#endif
