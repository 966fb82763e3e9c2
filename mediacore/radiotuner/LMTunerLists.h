#pragma once

#include "platform/base/Value.h"

#include <cstdint>

// The internet-radio directory's results as the media core hands them to the application: the
// genre list (kind 23 of the callback) and the stations of one genre (kind 25). Whoever takes a
// list owns it and frees it with the matching function.

struct LMTunerCategoryInfo {
    LMTunerCategoryInfo* next;
    int32_t genreID;
    pf::Value name;
};

struct LMTunerCategoryList {
    LMTunerCategoryInfo* first;
    uint32_t count;
};

struct LMTunerStreamURL {
    LMTunerStreamURL* next;
    pf::Value url;
    uint32_t bitRate;  // kbit/s, 0 when unknown
};

struct LMTunerStationInfo {
    LMTunerStationInfo* next;
    pf::Value name;
    pf::Value stationDescription;
    LMTunerStreamURL* firstStreamURL;
    uint32_t streamURLCount;
};

struct LMTunerStationList {
    int32_t genreID;
    LMTunerStationInfo* first;
    uint32_t count;
};

// Both make an empty list (null without memory); the append functions keep the order and the
// count, and answer false without memory.
LMTunerCategoryList* LMTunerCategoryListCreate();
[[nodiscard]] bool LMTunerCategoryListAppend(LMTunerCategoryList* list, int32_t genreID, const pf::Value& name);
LMTunerStationList* LMTunerStationListCreate(int32_t genreID);
[[nodiscard]] bool LMTunerStationListAppend(LMTunerStationList* list, const pf::Value& name,
                                            const pf::Value& description, const pf::Value& streamURLs);

// Put a new node in front of a list (a list built this way holds its nodes in the reverse of the
// order they were made in): a genre, a station group (the new group, or null without memory) and
// one station of a group. False (or null) without memory, the list as it was.
[[nodiscard]] bool LMTunerCategoryListPrepend(LMTunerCategoryList* list, int32_t genreID, const pf::Value& name);
LMTunerStationInfo* LMTunerStationListPrependGroup(LMTunerStationList* list, const pf::Value& name,
                                                   const pf::Value& description);
[[nodiscard]] bool LMTunerStationPrependStreamURL(LMTunerStationInfo* group, const pf::Value& url, uint32_t bitRate);
// Takes a group out of the front of its list again and frees it with its stations.
void LMTunerStationListDropFirstGroup(LMTunerStationList* list);

// Frees every genre record (with its name) and the list; nothing for null.
void LMSourceInfoListFree(LMTunerCategoryList* list);
// Frees every station, its stream URLs and the list; nothing for null.
void LMTunerStationListFree(LMTunerStationList* list);
