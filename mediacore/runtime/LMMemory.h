#pragma once

#include <cstddef>

// Memory wrappers every module of the media core allocates through, and lists whose links live
// inside their elements.
void* LMMemAlloc(size_t size);
void* LMMemAllocClear(size_t size);
void* LMMemRealloc(void* block, size_t size);
void LMMemFree(void* block);
void* LMMemAllocPages(size_t size);
void LMMemFreePages(void* block);
void LMMemZero(void* block, size_t length);
// Source first; overlapping blocks are allowed; nothing happens when either is null.
void LMMemMove(const void* source, void* destination, size_t length);
// True only when both blocks exist and their bytes are equal.
bool LMMemEqual(const void* a, const void* b, size_t length);

// Singly linked: the head is one pointer, an element's first field is its link.
struct LMListLink {
    LMListLink* next;
};
void LMListInit(LMListLink** head);
void LMListPushFront(LMListLink** head, void* element);
void LMListAppend(LMListLink** head, void* element);
void LMListRemove(LMListLink** head, void* element);
void* LMListPopFront(LMListLink** head);

// Doubly linked: each node begins with {next, previous}.
struct LMDListNode {
    LMDListNode* next;
    LMDListNode* previous;
};
struct LMDListHead {
    LMDListNode* first;
    LMDListNode* last;
};
void LMDListInit(LMDListHead* head);
void LMDListAppend(LMDListHead* head, void* node);
void LMDListRemove(LMDListHead* head, void* node);
