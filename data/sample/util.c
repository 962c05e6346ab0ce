/* util.c - word splitting and error reports */
#include <ctype.h>
#include <stdio.h>
#include "util.h"

int is_word_char(int c)
{
    return isalnum(c) || c == '_';
}

/* Copies the next word of line into word; returns the rest of the
   line, or NULL when no word is left. A "word" is a run of letters,
   digits and '_'. */
char *next_word(char *line, char *word, int size)
{
    int n = 0;

    while (*line != '\0' && !is_word_char((unsigned char)*line))
        line++;
    if (*line == '\0')
        return NULL;
    while (is_word_char((unsigned char)*line)) {
        if (n < size - 1)
            word[n++] = *line;
        line++;
    }
    word[n] = '\0';
    return line;
}

void report_error(const char *what, const char *name)
{
    fprintf(stderr, "wordcount: %s '%s'\n", what, name);
}
