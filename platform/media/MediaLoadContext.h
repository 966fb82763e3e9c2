#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class PFAssetResourceLoader;

namespace pf {

class AssetCache;

// What one item's loads share, found by the source elements of its pipeline from the URL they
// fetch (demuxers make sources of their own, out of reach of the pipeline's set-up): the
// asset's header fields, cache and resource loader, whether nested playlists inherit the
// query, and what the loads learnt — playlist facts and transfer figures for the access log.
// Safe from any thread.
class MediaLoadContext final : public Object {
public:
    // A playlist larger than this fails its item: nothing a box plays needs more.
    static constexpr size_t kMaximumPlaylistSize = 4 * 1024 * 1024;

    struct Options {
        Value headerFields = Value::dictionary();
        bool inheritQuery = false;
        Ref<AssetCache> cache;
        int cacheMatching = 0;
        bool doNotPersist = false;
        Ref<PFAssetResourceLoader> resourceLoader;
    };

    // One transfer, for the logs.
    struct Transfer {
        URL url;
        uint64_t bytes = 0;
        double seconds = 0;
        bool isPlaylist = false;
        bool fromCache = false;
        std::string serverAddress;
        int statusCode = 0;
        std::string errorDomain;
        int64_t errorCode = 0;
        std::string errorComment;
        Date date;
    };

    // What the playlists said.
    struct PlaylistFacts {
        std::vector<int64_t> bandwidths;  // BANDWIDTH of every variant of the master playlist
        std::map<std::string, int64_t> bandwidthOfVariant;  // variant URL → BANDWIDTH
        std::vector<Value> media;  // EXT-X-MEDIA attributes, one dictionary each
        std::vector<Value> sessionData;  // EXT-X-SESSION-DATA attributes
        std::map<std::string, double> segmentDurations;  // segment URL → EXTINF
        std::map<std::string, double> segmentStarts;  // segment URL → its start in the presentation
        std::optional<Date> programDateTime;  // of the first segment of the latest media playlist
        double mediaPlaylistDuration = 0;  // sum of EXTINF of the latest media playlist
        bool endList = false;
        bool sawMediaPlaylist = false;
        bool sawIFrameVariant = false;  // an EXT-X-I-FRAME-STREAM-INF of a master playlist
        std::string playlistType;  // "VOD", "EVENT" or ""
    };

    // An ID3 tag a segment carried, placed on the item's timeline.
    struct TimedTag {
        Bytes bytes;
        double time = 0;  // seconds into the item
    };
    // Tags kept for the item to take; older ones make room for newer.
    static constexpr size_t kMaximumTimedTags = 256;

    MediaLoadContext(URL url, Options options);

    const URL& url() const { return _url; }
    const Options& options() const { return _options; }

    // Live contexts are asked, latest first, for the first whose origins hold the URL's.
    static void registerContext(const Ref<MediaLoadContext>& context);
    static void unregisterContext(const MediaLoadContext* context);
    static Ref<MediaLoadContext> contextForURL(const URL& url);
    // A PEM file every media load over https trusts in place of the system's certificates (a
    // test server's own CA); empty, the default, for none.
    static void setExtraTrustAnchorFile(std::string path);
    static std::string extraTrustAnchorFile();

    // Reads a fetched playlist (facts, the origins it names) and answers the text the demuxer
    // gets: with query inheritance on, every URI without a query takes the playlist's.
    std::string readPlaylist(const URL& playlistURL, const std::string& text);
    void noteTransfer(Transfer transfer);
    // The rendition chosen in a group of a master playlist (type "AUDIO" or "SUBTITLES", its
    // GROUP-ID, its playlist's absolute URL). The demuxer plays one variant at a time: a variant
    // whose playlist is one of the group's audio renditions (an audio-only presentation) is read
    // as the chosen rendition's. A chosen subtitle rendition's playlist is read as the subtitle
    // stream's, whose facts are not the stream's. Answers whether the choice changed.
    bool setChosenRendition(const std::string& type, const std::string& groupID, const std::string& url);
    // Called, on the loading thread and outside the context's lock, after each transfer or
    // playlist read.
    void setChangeObserver(std::function<void()> observer);

    // Tags the loads found in `resource`, with their stream times and the resource's earliest
    // stream time; they are placed on the item's timeline by the first segment's start.
    void noteTimedMetadata(const URL& resource, std::vector<std::pair<Bytes, std::optional<double>>> tags,
                           std::optional<double> firstTime);
    // The tags noted after the first `count` ever noted, with the new count.
    std::vector<TimedTag> timedMetadataAfter(size_t count, size_t* newCount) const;

    std::vector<Transfer> transfers() const;
    PlaylistFacts playlistFacts() const;
    // How many transfers have been noted; a change means new log entries.
    size_t transferCount() const;

private:
    ~MediaLoadContext() override;
    static std::string originOf(const URL& url);

    const URL _url;
    const Options _options;
    mutable std::mutex _mutex;
    std::vector<std::string> _origins;
    std::vector<Transfer> _transfers;
    PlaylistFacts _facts;
    std::vector<TimedTag> _timedTags;
    std::map<std::string, std::string> _chosenRenditions;  // "TYPE GROUP-ID" → absolute URL
    size_t _timedTagsDropped = 0;
    std::optional<double> _streamEpoch;  // the stream time of the item's time 0
    std::function<void()> _observer;
    void notifyObserver();
};

// Whether a URL (or the content type it was served with) names an HLS playlist.
bool isPlaylistURL(const URL& url, const std::string& contentType = "");

// Attribute lists of playlist tags: KEY=VALUE,KEY="quoted, value".
Value parsePlaylistAttributes(std::string_view text);

}  // namespace pf
