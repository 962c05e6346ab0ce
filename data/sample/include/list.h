/* list.h - a singly linked list of named counters */
#ifndef LIST_H
#define LIST_H

struct counter {
    char name[32];
    long count;
    struct counter *next;
};

struct counter *list_find(struct counter *head, const char *name);
struct counter *list_add(struct counter **head, const char *name);
void list_free(struct counter *head);
long list_total(const struct counter *head);

#endif
