#include "tests/sharing/DAAPLibraryFixture.h"

#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"

#include <algorithm>
#include <cstdio>

namespace shtest {

namespace {

std::string numbered(const char* format, int n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

}  // namespace

DAAPLibraryFixture DAAPLibraryFixture::fill(KRXDataLibrary& library, int tracks) {
    DAAPLibraryFixture made;
    const int artists = std::max(1, tracks / 10), albums = std::max(1, tracks / 6);
    std::vector<int64_t> blue, firstTwenty, everyThird;
    for (int i = 0; i < tracks; ++i) {
        Track track;
        track.title = numbered(i % 7 == 0 ? "Blue Song %03d" : "Song %03d", i + 1);
        track.artist = numbered("Artist %02d", i % artists + 1);
        track.album = numbered("Album %02d", i % albums + 1);
        track.durationMilliseconds = (180 + i % 120) * 1000;
        track.trackNumber = i % 12 + 1;
        pf::Value properties = pf::Value::dictionary({
            {kKRXDataPropertyName, track.title},
            {kKRXDataPropertyArtistName, track.artist},
            {kKRXDataPropertyCollectionName, track.album},
            {kKRXDataPropertyGenre, i % 2 ? "Jazz" : "Rock"},
            {kKRXDataPropertyDuration, double(track.durationMilliseconds) / 1000},
            {kKRXDataPropertyTrackNumber, int64_t(track.trackNumber)},
            {kKRXDataPropertyAlbumIDForItem, int64_t(i % albums + 1)},
            {kKRXDataPropertyArtistIDForMedia, int64_t(i % artists + 1)},
            {kKRXDataPropertyMediaType, kKRXDataTypeSong},
        });
        if (i % 50 == 0) {
            track.artworkID = numbered("art-%03d", i + 1);
            properties.setObjectForKey(track.artworkID, kKRXDataPropertyArtworkIdentifier);
        }
        track.id = library.addItem(std::move(properties));
        if (i % 7 == 0) blue.push_back(track.id);
        if (i < 20) firstTwenty.push_back(track.id);
        if (i % 3 == 0) everyThird.push_back(track.id);
        made.tracks.push_back(std::move(track));
    }
    for (auto& [name, members] : std::vector<std::pair<std::string, std::vector<int64_t>>>{
             {"Blue Songs", blue}, {"First Twenty", firstTwenty}, {"Every Third", everyThird}}) {
        made.playlists.push_back({name, members.size()});
        (void)library.addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, name}}), std::move(members));
    }
    return made;
}

}  // namespace shtest
