/*
 * main.c - counts the words of the files named on the command line
 * and prints each word with its count.
 */
#include <stdio.h>
#include <string.h>
#include "list.h"
#include "util.h"

static struct counter *words = NULL;

/* Reads one file and counts its words into the list. */
static int count_file(const char *name)
{
    FILE *fp;
    char line[MAX_LINE];
    char word[32];
    char *p;

    fp = fopen(name, "r");
    if (fp == NULL) {
        report_error("cannot open", name);
        return 0;
    }
    while (fgets(line, sizeof line, fp) != NULL) {
        p = line;
        while ((p = next_word(p, word, sizeof word)) != NULL) {
            struct counter *c = list_find(words, word);
            if (c == NULL)
                c = list_add(&words, word);
            if (c != NULL)
                c->count++;
        }
    }
    fclose(fp);
    return 1;
}

int main(int argc, char **argv)
{
    int i;
    struct counter *c;

    for (i = 1; i < argc; i++)
        count_file(argv[i]);
    for (c = words; c != NULL; c = c->next)
        printf("%-20s %ld\n", c->name, c->count);
    printf("total words: %ld\n", list_total(words)); /* words counted */
    list_free(words);
    return 0;
}
