#include "mediacore/runtime/LMMemory.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

void* LMMemAlloc(size_t size) { return std::malloc(size ? size : 1); }
void* LMMemAllocClear(size_t size) { return std::calloc(1, size ? size : 1); }
void* LMMemRealloc(void* block, size_t size) { return std::realloc(block, size ? size : 1); }
void LMMemFree(void* block) { std::free(block); }

void* LMMemAllocPages(size_t size) {
    void* block = nullptr;
    long page = sysconf(_SC_PAGESIZE);
    if (posix_memalign(&block, page > 0 ? size_t(page) : 4096, size ? size : 1) != 0) return nullptr;
    return block;
}

void LMMemFreePages(void* block) { std::free(block); }

void LMMemZero(void* block, size_t length) {
    if (block) std::memset(block, 0, length);
}

void LMMemMove(const void* source, void* destination, size_t length) {
    if (source && destination) std::memmove(destination, source, length);
}

bool LMMemEqual(const void* a, const void* b, size_t length) {
    return a && b && std::memcmp(a, b, length) == 0;
}

void LMListInit(LMListLink** head) {
    if (head) *head = nullptr;
}

void LMListPushFront(LMListLink** head, void* element) {
    if (!head || !element) return;
    auto* link = static_cast<LMListLink*>(element);
    link->next = *head;
    *head = link;
}

void LMListAppend(LMListLink** head, void* element) {
    if (!head || !element) return;
    auto* link = static_cast<LMListLink*>(element);
    link->next = nullptr;
    LMListLink** at = head;
    while (*at) at = &(*at)->next;
    *at = link;
}

void LMListRemove(LMListLink** head, void* element) {
    if (!head || !element) return;
    for (LMListLink** at = head; *at; at = &(*at)->next) {
        if (*at != element) continue;
        *at = (*at)->next;
        static_cast<LMListLink*>(element)->next = nullptr;
        return;
    }
}

void* LMListPopFront(LMListLink** head) {
    if (!head || !*head) return nullptr;
    LMListLink* first = *head;
    *head = first->next;
    first->next = nullptr;
    return first;
}

void LMDListInit(LMDListHead* head) {
    if (head) head->first = head->last = nullptr;
}

void LMDListAppend(LMDListHead* head, void* element) {
    if (!head || !element) return;
    auto* node = static_cast<LMDListNode*>(element);
    node->next = nullptr;
    node->previous = head->last;
    if (head->last)
        head->last->next = node;
    else
        head->first = node;
    head->last = node;
}

void LMDListRemove(LMDListHead* head, void* element) {
    if (!head || !element) return;
    auto* node = static_cast<LMDListNode*>(element);
    if (node->previous)
        node->previous->next = node->next;
    else if (head->first == node)
        head->first = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else if (head->last == node)
        head->last = node->previous;
    node->next = node->previous = nullptr;
}
