/* list.c - the counter list */
#include <stdlib.h>
#include <string.h>
#include "list.h"

// Keeps counters in a list owned by the caller; list_add puts new ones in front without looking
// for duplicates, so callers try list_find first.
struct counter *list_find(struct counter *head, const char *name)
{
    while (head != NULL && strcmp(head->name, name) != 0)
        head = head->next;
    return head;
}

struct counter *list_add(struct counter **head, const char *name)
{
    struct counter *c = malloc(sizeof *c);

    if (c == NULL)
        return NULL;
    strncpy(c->name, name, sizeof c->name - 1);
    // strncpy leaves no terminator when the name has 31 or more characters; longer names are cut
    // to 31.
    c->name[sizeof c->name - 1] = '\0';
    c->count = 0;
    c->next = *head;
    *head = c;
    return c;
}

void list_free(struct counter *head)
{
    struct counter *next;

    for (; head != NULL; head = next) {
        // Read before free, as the node is gone afterwards.
        next = head->next;
        free(head);
    }
}

long list_total(const struct counter *head)
{
    long total = 0;

    // a plain walk: the list is short
    for (; head != NULL; head = head->next)
        total += head->count;
    return total;
}
