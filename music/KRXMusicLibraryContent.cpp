/*
 * Fills a music library from a JSON document of tracks and playlists, and derives genre mixes from
 * the songs a library holds. A document is first read whole into property dictionaries by a
 * Reader, which keeps the first fault; the library is touched only once everything has passed, so
 * a faulty document adds nothing. Reading a file is a size check in front of the same path. The
 * mixes are a separate step that works on whatever the library contains at the time of the call.
 */
#include "music/KRXMusicLibraryContent.h"

#include "platform/base/Date.h"
#include "platform/base/Error.h"
#include "platform/base/Value.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace KRXMusicLibraryContent {

namespace {

// One playlist or folder that has been read but not yet added. The track ids stay apart from the
// properties because the library takes them as a separate argument.
struct PlaylistEntry {
    pf::Value properties;
    std::vector<int64_t> trackIDs;
};

// Reads one document; the first fault found stops the reading and is kept.
class Reader {
public:
    bool failed() const { return !_fault.empty(); }
    const std::string& fault() const { return _fault; }
    // Later faults are dropped, so the readers below may carry on with placeholder values after a
    // fault; their results must not be used once failed() is true. The text must not be empty,
    // since an empty one means no fault.
    void fail(std::string text) {
        if (_fault.empty()) _fault = std::move(text);
    }

    // Rejects 0, negative numbers and other types, such as the string "7". The 0 returned with a
    // fault is a placeholder that no valid id can equal.
    int64_t positiveInteger(const pf::Value& value, const std::string& context, const char* key) {
        if (value.isInteger() && value.intValue() > 0) return value.intValue();
        fail(context + ": \"" + key + "\" is not a positive integer");
        return 0;
    }

    // An optional string field copied to the property; a non-string value is a fault.
    void copyString(const pf::Value& from, const char* key, pf::Value& to, const char* property,
                    const std::string& context) {
        const pf::Value& value = from[key];
        if (value.isNull()) return;
        if (!value.isString()) return fail(context + ": \"" + key + "\" is not a string");
        to.setObjectForKey(value.stringValue(), property);
    }

    // The optional counterpart for numbers: a null field leaves the property unset, and anything
    // else must be a positive integer.
    void copyInteger(const pf::Value& from, const char* key, pf::Value& to, const char* property,
                     const std::string& context) {
        const pf::Value& value = from[key];
        if (value.isNull()) return;
        to.setObjectForKey(positiveInteger(value, context, key), property);
    }

    // A track that names no kind is a song. The match is exact, so "Song" is a fault; the song
    // type returned with it is only a placeholder.
    pf::Ref<KRXDataType> kindOf(const pf::Value& value, const std::string& context) {
        if (value.isNull()) return kKRXDataTypeSong;
        if (value.isString()) {
            const std::string& kind = value.stringValue();
            if (kind == "song") return kKRXDataTypeSong;
            if (kind == "music-video") return kKRXDataTypeMusicVideo;
            if (kind == "audiobook") return kKRXDataTypeAudioBook;
        }
        fail(context + ": \"kind\" is not song, music-video or audiobook");
        return kKRXDataTypeSong;
    }

    // Only media the player can fetch over the web: an absolute http or https URL with a host.
    std::string mediaURL(const pf::Value& value, const std::string& context) {
        if (!value.isString()) {
            fail(context + ": \"url\" is missing");
            return {};
        }
        pf::URL url = pf::URL::URLWithString(value.stringValue());
        if (url.isNull() || (url.scheme() != "http" && url.scheme() != "https") || url.host().empty()) {
            fail(context + ": \"url\" is not an http or https URL");
            return {};
        }
        return url.absoluteString();
    }

    // Goes through the fields in a fixed order, which decides the message when several are wrong:
    // a track with neither a valid id nor a name is reported for its id.
    pf::Value trackProperties(const pf::Value& track, const std::string& context) {
        pf::Value properties = pf::Value::dictionary();
        if (!track.isDictionary()) {
            fail(context + " is not an object");
            return properties;
        }
        properties.setObjectForKey(positiveInteger(track["id"], context, "id"), kKRXDataPropertyID);
        if (!track["name"].isString()) fail(context + ": \"name\" is missing");
        properties.setObjectForKey(track["name"].stringValue(), kKRXDataPropertyName);
        properties.setObjectForKey(pf::Value(kindOf(track["kind"], context)), kKRXDataPropertyMediaType);
        properties.setObjectForKey(mediaURL(track["url"], context), kKRXDataPropertyMediaItemPlaybackURL);
        properties.setObjectForKey(true, kKRXDataPropertyIsMediaAvailable);
        // A song without an artist carries an empty name, which is how the library finds such songs.
        properties.setObjectForKey(std::string(), kKRXDataPropertyArtistName);
        copyString(track, "artist", properties, kKRXDataPropertyArtistName, context);
        copyString(track, "album", properties, kKRXDataPropertyCollectionName, context);
        copyString(track, "albumArtist", properties, kKRXDataPropertyCollectionArtistName, context);
        copyString(track, "genre", properties, kKRXDataPropertyGenre, context);
        copyString(track, "composer", properties, kKRXDataPropertyComposer, context);
        copyInteger(track, "artistID", properties, kKRXDataPropertyArtistIDForMedia, context);
        copyInteger(track, "albumID", properties, kKRXDataPropertyAlbumIDForItem, context);
        copyInteger(track, "track", properties, kKRXDataPropertyTrackNumber, context);
        const pf::Value& seconds = track["seconds"];
        if (!seconds.isNull()) {
            // Whole and fractional lengths both pass and are stored as a double, so 215 becomes
            // 215.0; a length of 0 is a fault, not an unknown length.
            if ((seconds.isInteger() || seconds.isReal()) && seconds.doubleValue() > 0)
                properties.setObjectForKey(seconds.doubleValue(), kKRXDataPropertyDuration);
            else
                fail(context + ": \"seconds\" is not a positive number");
        }
        const pf::Value& compilation = track["compilation"];
        if (!compilation.isNull()) {
            if (compilation.isBool()) properties.setObjectForKey(compilation.boolValue(), kKRXDataPropertyAlbumIsCompilation);
            else fail(context + ": \"compilation\" is not a boolean");
        }
        const pf::Value& added = track["dateAdded"];
        if (!added.isNull()) {
            // A value that is not a string and a string that does not parse both end up without a
            // date, and so share one fault.
            std::optional<pf::Date> date = added.isString() ? pf::Date::fromISO8601(added.stringValue()) : std::nullopt;
            if (date) properties.setObjectForKey(*date, kKRXDataPropertyDateAdded);
            else fail(context + ": \"dateAdded\" is not an ISO 8601 date");
        }
        return properties;
    }

    // The ids in trackIDs are those of the document's own tracks, so the tracks must all be read
    // before the first playlist.
    PlaylistEntry playlistEntry(const pf::Value& playlist, const std::string& context,
                                const std::set<int64_t>& trackIDs) {
        PlaylistEntry entry{pf::Value::dictionary(), {}};
        if (!playlist.isDictionary()) {
            fail(context + " is not an object");
            return entry;
        }
        entry.properties.setObjectForKey(positiveInteger(playlist["id"], context, "id"), kKRXDataPropertyID);
        if (!playlist["name"].isString()) fail(context + ": \"name\" is missing");
        entry.properties.setObjectForKey(playlist["name"].stringValue(), kKRXDataPropertyName);
        const pf::Value& folder = playlist["folder"];
        if (!folder.isNull() && !folder.isBool()) fail(context + ": \"folder\" is not a boolean");
        const bool isFolder = folder.isBool() && folder.boolValue();
        entry.properties.setObjectForKey(isFolder, kKRXDataPropertyIsFolderPlaylist);
        // The library holds music only: every playlist and folder is listed among the music
        // playlists, as the cloud service lists them.
        entry.properties.setObjectForKey(kKRXDataPropertyPlaylistMediaTypeMusic, kKRXDataPropertyPlaylistMediaType);
        copyInteger(playlist, "parent", entry.properties, kKRXDataPropertyParentContainerID, context);
        const pf::Value& tracks = playlist["tracks"];
        // Even an empty list is a fault for a folder; the field has to be absent or null.
        if (isFolder && !tracks.isNull()) fail(context + ": a folder lists no tracks");
        if (!tracks.isNull() && !tracks.isArray()) fail(context + ": \"tracks\" is not a list");
        for (const auto& id : tracks.arrayValue()) {
            int64_t trackID = positiveInteger(id, context, "tracks");
            // Stops at a fault from any earlier field too, and keeps the placeholder 0 from being
            // looked up as a track.
            if (failed()) break;
            if (!trackIDs.count(trackID)) fail(context + ": track " + std::to_string(trackID) + " is not in the library");
            // Order and repeats are kept: tracks 3, 5, 3 make a playlist of three entries, and the
            // item count below says 3.
            entry.trackIDs.push_back(trackID);
        }
        entry.properties.setObjectForKey(int64_t(entry.trackIDs.size()), kKRXDataPropertyPlaylistItemCount);
        return entry;
    }

    // A parent must be a folder of the document, and no folder may lie inside itself.
    void checkFolders(const std::vector<PlaylistEntry>& playlists) {
        // Collected for the whole document before any parent is looked up, so a folder may be
        // listed after the playlists inside it.
        std::map<int64_t, bool> folderByID;
        for (const auto& entry : playlists)
            folderByID[entry.properties[kKRXDataPropertyID].intValue()] =
                entry.properties[kKRXDataPropertyIsFolderPlaylist].boolValue();
        std::map<int64_t, int64_t> parentByID;
        for (const auto& entry : playlists) {
            const pf::Value& parent = entry.properties[kKRXDataPropertyParentContainerID];
            if (parent.isNull()) continue;
            const int64_t id = entry.properties[kKRXDataPropertyID].intValue();
            auto folder = folderByID.find(parent.intValue());
            if (folder == folderByID.end() || !folder->second)
                return fail("playlist " + std::to_string(id) + ": its parent is not a folder");
            // Entries without a parent never get here, so a walk up the folders ends at the first
            // id this map lacks, a top-level folder.
            parentByID[id] = parent.intValue();
        }
        for (const auto& [id, parent] : parentByID) {
            // Walks up from each entry until it runs out of parents or meets an id again. With 1
            // in 2, 2 in 3 and 3 in 1, the walk from 1 sees 2, then 3, then 1 again and fails; a
            // folder that is its own parent fails at the first step. Remembering every id, not
            // just the start, also ends the walk for a playlist that hangs below a loop without
            // being part of it.
            std::set<int64_t> seen{id};
            for (auto at = parentByID.find(parent); at != parentByID.end(); at = parentByID.find(at->second))
                if (!seen.insert(at->first).second)
                    return fail("playlist " + std::to_string(id) + ": its folders form a loop");
        }
    }

private:
    std::string _fault;
};

// Counts from 1 for the reader of the message: index 0 of the tracks is "track 1".
std::string where(const char* what, size_t index) { return std::string(what) + " " + std::to_string(index + 1); }

}  // namespace

// Works in two phases: read and check everything, then add. Any new check belongs before the first
// addItem(), or a fault could leave the library half filled.
Outcome addDocumentToLibrary(std::string_view document, KRXDataLibrary& library) {
    Outcome outcome;
    pf::Ref<pf::Error> error;
    std::optional<pf::Value> root = pf::JSONObjectWithData(document, &error);
    if (!root) {
        outcome.fault = "not JSON" + (error ? ": " + error->localizedDescription() : std::string());
        return outcome;
    }
    Reader reader;
    std::vector<pf::Value> tracks;
    std::vector<PlaylistEntry> playlists;
    const pf::Value& trackList = (*root)["tracks"];
    const pf::Value& playlistList = (*root)["playlists"];
    if (!root->isDictionary()) reader.fail("the document is not an object");
    else if (!trackList.isArray()) reader.fail("\"tracks\" is not a list");
    else if (!playlistList.isNull() && !playlistList.isArray()) reader.fail("\"playlists\" is not a list");
    // The library may hold items already (rentals); a track never takes the place of one.
    std::set<int64_t> takenIDs;
    // Taken before anything is added, so it holds just the ids of earlier items; ids within the
    // document are tracked in trackIDs.
    for (const pf::Value& item : library.contents().items) takenIDs.insert(item[kKRXDataPropertyID].intValue());
    std::set<int64_t> trackIDs;
    for (size_t index = 0; !reader.failed() && index < trackList.count(); ++index) {
        std::string context = where("track", index);
        pf::Value properties = reader.trackProperties(trackList[index], context);
        const int64_t id = properties[kKRXDataPropertyID].intValue();
        // The failed() test comes first because a faulty track may carry the placeholder id 0. The
        // insert both claims the id and reveals a repeat within the document.
        if (!reader.failed() && (takenIDs.count(id) || !trackIDs.insert(id).second))
            reader.fail(context + ": its id is taken");
        tracks.push_back(std::move(properties));
    }
    std::set<int64_t> playlistIDs;
    for (size_t index = 0; !reader.failed() && index < playlistList.count(); ++index) {
        std::string context = where("playlist", index);
        PlaylistEntry entry = reader.playlistEntry(playlistList[index], context, trackIDs);
        // Playlist ids are compared with one another and not with track ids, so a track 5 and a
        // playlist 5 can stand in one document.
        if (!reader.failed() && !playlistIDs.insert(entry.properties[kKRXDataPropertyID].intValue()).second)
            reader.fail(context + ": its id is taken");
        playlists.push_back(std::move(entry));
    }
    // Has to wait for the full list, as a parent may come later in it.
    if (!reader.failed()) reader.checkFolders(playlists);
    if (reader.failed()) {
        outcome.fault = reader.fault();
        return outcome;
    }
    for (auto& properties : tracks) (void)library.addItem(std::move(properties));
    for (auto& entry : playlists) (void)library.addPlaylist(std::move(entry.properties), std::move(entry.trackIDs));
    outcome.loaded = true;
    // Still the full count: the loop above moved the elements' contents out but left the vector's
    // size alone.
    outcome.tracks = tracks.size();
    outcome.playlists = playlists.size();
    return outcome;
}

Outcome addFileToLibrary(const std::string& path, KRXDataLibrary& library) {
    // Asks for one byte over the limit so that a file of exactly kMaxDocumentBytes, which is
    // accepted, can be told from a larger one.
    std::optional<pf::Bytes> bytes = pf::readRegularFileNoFollow(path, kMaxDocumentBytes + 1);
    if (!bytes) return Outcome{false, 0, 0, "cannot read " + path};
    if (bytes->size() > kMaxDocumentBytes) return Outcome{false, 0, 0, path + " is too large"};
    // The view points into bytes, which stays alive until the call returns.
    return addDocumentToLibrary(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), library);
}

// Groups the songs by genre, drops the small genres, and adds a playlist for each of the largest
// ones left. Each mix gets a fixed list of song ids, so songs added to the library afterwards are
// not in it; load the documents first.
size_t addMerrowMixes(KRXDataLibrary& library) {
    struct Genre {
        std::string name;
        std::vector<int64_t> songs;
        std::vector<std::string> artists;
    };
    std::vector<Genre> genres;
    // Holds positions in genres rather than pointers, which would dangle when the vector grows.
    // The positions hold only until the erasing and sorting below.
    std::map<std::string, size_t> byName;
    for (const pf::Value& item : library.contents().items) {
        const pf::Value& genre = item[kKRXDataPropertyGenre];
        if (item[kKRXDataPropertyMediaType].objectValueAs<KRXDataType>() != kKRXDataTypeSong || !genre.isString() ||
            genre.stringValue().empty())
            continue;
        // The next free position is offered, but used only for a new name. If Jazz came first and
        // Rock second, they have 0 and 1; another Jazz song is offered 2, finds 0 and joins that
        // entry. Names must match exactly, so "Rock" and "rock" are two genres.
        auto [at, added] = byName.emplace(genre.stringValue(), genres.size());
        if (added) genres.push_back({genre.stringValue(), {}, {}});
        Genre& entry = genres[at->second];
        entry.songs.push_back(item[kKRXDataPropertyID].intValue());
        const pf::Value& artist = item[kKRXDataPropertyArtistName];
        // Keeps the first three different artists in library order; further songs still join the
        // mix without adding a name.
        if (artist.isString() && !artist.stringValue().empty() && entry.artists.size() < 3 &&
            std::find(entry.artists.begin(), entry.artists.end(), artist.stringValue()) == entry.artists.end())
            entry.artists.push_back(artist.stringValue());
    }
    std::erase_if(genres, [](const Genre& genre) { return genre.songs.size() < kMixSongs; });
    // Largest genre first. The stable sort leaves genres with equally many songs in the order in
    // which the library first showed them.
    std::stable_sort(genres.begin(), genres.end(),
                     [](const Genre& a, const Genre& b) { return a.songs.size() > b.songs.size(); });
    // Cutting after the sort is what makes the largest genres the ones that stay.
    if (genres.size() > kMostMixes) genres.resize(kMostMixes);
    constexpr int64_t kMerrowMixPlaylistKind = 16;
    for (Genre& genre : genres) {
        std::string artists;
        // The separator goes before every name but the first: artists A, B and C give "A,,,B,,,C".
        for (const std::string& artist : genre.artists) artists += (artists.empty() ? "" : ",,,") + artist;
        pf::Value properties = pf::Value::dictionary({{kKRXDataPropertyName, genre.name + " Mix"},
                                                      {kKRXDataPropertyPlaylistKind, kMerrowMixPlaylistKind},
                                                      {kKRXDataPropertyArtworkIdentifier, "merrow-mix-" + genre.name}});
        // When no song of the genre names an artist, the property stays unset instead of holding
        // an empty string.
        if (!artists.empty()) properties.setObjectForKey(artists, kKRXDataPropertyMerrowMixArtists);
        (void)library.addPlaylist(std::move(properties), std::move(genre.songs));
    }
    return genres.size();
}

}  // namespace KRXMusicLibraryContent
