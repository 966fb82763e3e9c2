#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>
#include <optional>
#include <string>

struct AppContext;
struct LMPlaylist;
struct LMPlaylistEntry;

// The library's internet-radio source: a 'tune' database whose one playlist holds the station
// directory's genres as group entries and, under each genre, one track per stream URL of its
// stations. The network work runs on cooperative worker threads; what the workers read is only
// recorded, and the playlist is changed afterwards in deferred calls on the main run loop, which
// then announce the change (LMSourceInfoPostChanged).

// A genre's marks.
inline constexpr uint8_t kRadioTunerGenreFromReply = 1;  // made from the reply being merged
inline constexpr uint8_t kRadioTunerGenreRequested = 2;
inline constexpr uint8_t kRadioTunerGenreLoading = 4;
inline constexpr uint8_t kRadioTunerGenreLoaded = 8;
inline constexpr uint8_t kRadioTunerGenreFailed = 16;

// What the source keeps about one genre entry.
struct RadioTunerGenre {
    uint32_t tuningID;  // the directory's menu ID
    uint32_t stationCount;
    uint8_t marks;
    bool noStations;  // its last load ended without stations
};

// The functions behind the built-in tuner services.
OSStatus RadioTunerCreateSource(AppContext* context);
LMPlaylist* RadioTunerFirstSource(AppContext* context);
OSStatus RadioTunerStartLoadingSource(LMPlaylist* playlist);
OSStatus RadioTunerStartLoadingStations(LMPlaylistEntry* genre);

// Loads again what was loaded before (every genre with `allGenres`), or the directory when it is
// not loaded. Nothing while a worker runs or for another playlist.
void RadioTunerRefreshSource(LMPlaylist* playlist, bool allGenres);
// Deferred: announces the change when the ID still names the source.
void RadioTunerNotifySourceChanged(AppContext* context, uint32_t playlistID);

// A station's text: the name, and the sort name when the text gives a sort position.
void RadioTunerParseStationText(const std::string& text, std::string* name, std::string* sortName);
// Only http and https stream URLs of at most 255 characters become tracks.
bool RadioTunerIsPlayableURL(const std::string& url);

// What the source knows, for the observer functions and tests.
std::optional<RadioTunerGenre> RadioTunerGetGenre(LMPlaylist* source, uint32_t entryID);
bool RadioTunerIsDirectoryLoaded(LMPlaylist* source);
bool RadioTunerIsBusy(LMPlaylist* source);
OSStatus RadioTunerGetLastError(LMPlaylist* source);
// Records the running worker took from the directory so far.
uint32_t RadioTunerGetRecordsTaken(LMPlaylist* source);
// The context's readiness level: raised to 20 by the first station load.
uint32_t RadioTunerGetContextReadiness(AppContext* context);

// Tests make a loaded directory read again on the next load, as after a failed load.
void RadioTunerSetDirectoryNotLoadedForTesting(LMPlaylist* source);
// Tests see each worker end: "directory" or "stations", its result and the records it took.
using RadioTunerWorkObserver = void (*)(const char* work, OSStatus result, uint32_t records);
void RadioTunerSetWorkObserver(RadioTunerWorkObserver observer);
