/*
 * Names library types so that headers can use pointers to them without their definitions.
 */
#pragma once

struct AppContext;
struct LMBitSet256;
struct LMBuffer;
struct LMCommandList;
struct LMDatabase;
struct LMIntHashMap;
struct LMLibrarySettings;
struct LMPlaylist;
struct LMStringPool;
struct LMTrack;
struct LMTrackLocation;
struct SearchCriteriaList;
class LMLibraryServices;
