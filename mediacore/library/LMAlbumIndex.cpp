/*
 * Gives the album and artist index calls empty bodies: both Prepare functions return null whatever
 * their arguments, and both AddTrack functions report kLMNoErr, so success there does not mean
 * that a track was filed.
 */
#include "mediacore/library/LMAlbumIndex.h"

LMAlbumIndex* LMDatabasePrepareAlbumIndex(LMDatabase*, LMTrack*) { return nullptr; }
OSStatus LMAlbumIndexAddTrack(LMAlbumIndex*, LMTrack*) { return kLMNoErr; }
void LMAlbumIndexRelease(LMAlbumIndex*) {}
void LMAlbumIndexRemoveTrack(LMTrack*) {}
void LMAlbumIndexNoteChanged(LMTrack*, const LMBitSet256*) {}

LMArtistIndex* LMDatabasePrepareArtistIndex(LMDatabase*, LMTrack*) { return nullptr; }
OSStatus LMArtistIndexAddTrack(LMArtistIndex*, LMTrack*) { return kLMNoErr; }
void LMArtistIndexRelease(LMArtistIndex*) {}
void LMArtistIndexRemoveTrack(LMTrack*) {}
void LMArtistIndexNoteChanged(LMTrack*, const LMBitSet256*) {}
