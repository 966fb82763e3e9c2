#pragma once

#include "mediacore/runtime/LMTypes.h"

struct LMBitSet256;
struct LMDatabase;
struct LMTrack;

// The album and artist groupings of a database. Until the index code builds them a database has
// none, tracks join none, and these calls change nothing.
struct LMAlbumIndex;
struct LMArtistIndex;

LMAlbumIndex* LMDatabasePrepareAlbumIndex(LMDatabase* database, LMTrack* track);
OSStatus LMAlbumIndexAddTrack(LMAlbumIndex* index, LMTrack* track);
void LMAlbumIndexRelease(LMAlbumIndex* index);
void LMAlbumIndexRemoveTrack(LMTrack* track);
void LMAlbumIndexNoteChanged(LMTrack* track, const LMBitSet256* changes);

LMArtistIndex* LMDatabasePrepareArtistIndex(LMDatabase* database, LMTrack* track);
OSStatus LMArtistIndexAddTrack(LMArtistIndex* index, LMTrack* track);
void LMArtistIndexRelease(LMArtistIndex* index);
void LMArtistIndexRemoveTrack(LMTrack* track);
void LMArtistIndexNoteChanged(LMTrack* track, const LMBitSet256* changes);
