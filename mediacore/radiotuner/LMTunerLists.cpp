/*
 * Builds and frees the linked lists that carry genres and stations to their new owner. Each
 * create, append or prepend call allocates without throwing and links a node after its allocation
 * succeeded, so a failure leaves the list usable. Appending walks to the end, while prepending
 * touches the head alone. The count in a list or station changes in the same call as its links,
 * and the free functions release nodes from the inside out.
 */
#include "mediacore/radiotuner/LMTunerLists.h"

#include <new>

namespace {

// Gives the address of the null link that ends the list: the head field itself when the list is
// empty, else the last node's `next`. Writing through it needs no separate case for an empty list.
template <typename Record> Record** tail(Record** link) {
    while (*link) link = &(*link)->next;
    return link;
}

}  // namespace

LMTunerCategoryList* LMTunerCategoryListCreate() { return new (std::nothrow) LMTunerCategoryList{nullptr, 0}; }

bool LMTunerCategoryListAppend(LMTunerCategoryList* list, int32_t genreID, const pf::Value& name) {
    if (!list) return false;
    auto* info = new (std::nothrow) LMTunerCategoryInfo{nullptr, genreID, name};
    if (!info) return false;
    *tail(&list->first) = info;
    ++list->count;
    return true;
}

LMTunerStationList* LMTunerStationListCreate(int32_t genreID) {
    return new (std::nothrow) LMTunerStationList{genreID, nullptr, 0};
}

bool LMTunerStationListAppend(LMTunerStationList* list, const pf::Value& name, const pf::Value& description,
                              const pf::Value& streamURLs) {
    if (!list) return false;
    auto* station = new (std::nothrow) LMTunerStationInfo{nullptr, name, description, nullptr, 0};
    if (!station) return false;
    // A value that is no array gives a station without stream URLs, which still counts as success.
    if (streamURLs.isArray()) {
        for (const pf::Value& url : streamURLs.arrayValue()) {
            auto* record = new (std::nothrow) LMTunerStreamURL{nullptr, url, 0};
            if (!record) break;  // a station keeps the URLs there was memory for
            *tail(&station->firstStreamURL) = record;
            ++station->streamURLCount;
        }
    }
    *tail(&list->first) = station;
    ++list->count;
    return true;
}

bool LMTunerCategoryListPrepend(LMTunerCategoryList* list, int32_t genreID, const pf::Value& name) {
    if (!list) return false;
    auto* info = new (std::nothrow) LMTunerCategoryInfo{list->first, genreID, name};
    if (!info) return false;
    list->first = info;
    ++list->count;
    return true;
}

LMTunerStationInfo* LMTunerStationListPrependGroup(LMTunerStationList* list, const pf::Value& name,
                                                   const pf::Value& description) {
    if (!list) return nullptr;
    // The new node points at the old head before the head moves, so a failed allocation loses
    // nothing.
    auto* group = new (std::nothrow) LMTunerStationInfo{list->first, name, description, nullptr, 0};
    if (!group) return nullptr;
    list->first = group;
    ++list->count;
    return group;
}

bool LMTunerStationPrependStreamURL(LMTunerStationInfo* group, const pf::Value& url, uint32_t bitRate) {
    if (!group) return false;
    auto* record = new (std::nothrow) LMTunerStreamURL{group->firstStreamURL, url, bitRate};
    if (!record) return false;
    group->firstStreamURL = record;
    ++group->streamURLCount;
    return true;
}

namespace {

// Does not unlink the station: the caller must have moved the list's head or read `next` before,
// since both are gone afterwards.
void freeStation(LMTunerStationInfo* station) {
    for (LMTunerStreamURL* url = station->firstStreamURL; url;) {
        LMTunerStreamURL* next = url->next;
        delete url;
        url = next;
    }
    delete station;
}

}  // namespace

// Undoes the latest LMTunerStationListPrependGroup, for a caller that cannot complete the group.
void LMTunerStationListDropFirstGroup(LMTunerStationList* list) {
    if (!list || !list->first) return;
    LMTunerStationInfo* group = list->first;
    list->first = group->next;
    --list->count;
    freeStation(group);
}

void LMSourceInfoListFree(LMTunerCategoryList* list) {
    if (!list) return;
    for (LMTunerCategoryInfo* info = list->first; info;) {
        LMTunerCategoryInfo* next = info->next;
        delete info;
        info = next;
    }
    delete list;
}

void LMTunerStationListFree(LMTunerStationList* list) {
    if (!list) return;
    for (LMTunerStationInfo* station = list->first; station;) {
        LMTunerStationInfo* next = station->next;
        freeStation(station);
        station = next;
    }
    delete list;
}
