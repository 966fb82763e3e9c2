/*
 * Loads an asset's properties on a worker and hands them back on the main thread. startLoadingKeys
 * sorts the requested keys into media, metadata and digest work and runs it as one block: discover
 * asks GStreamer for duration, tracks and chapters, readMetadata and digestOf read the media's own
 * bytes, and selectionGroups combines the tracks with what the load context learned from the
 * playlist. Everything collects in one LoadResult, with failures filed per key, which
 * finishLoading receives. The worker holds the asset weakly and shares the _cancelled flag with
 * it, which the destructor sets.
 */
#include "platform/media/PFURLAsset.h"

#include "platform/base/Digest.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/WorkInFlight.h"
#include "platform/media/AssetCache.h"
#include "platform/media/FileChapters.h"
#include "platform/media/MediaCaps.h"
#include "platform/media/MediaLoadContext.h"
#include "platform/media/MediaSourceElement.h"
#include "platform/media/MediaTransferError.h"
#include "platform/media/PFAssetResourceLoader.h"
#include "platform/media/MediaRuntime.h"
#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/TimedMetadataScanner.h"

#include <gst/pbutils/pbutils.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Opening a file or a stream's first segments never takes this long on a working box.
constexpr GstClockTime kDiscoveryTimeout = 20 * GST_SECOND;

pf::Ref<pf::Error> mediaError(int64_t code, const std::string& description) {
    return pf::Error::withDescription(PFMediaErrorDomain, code, description);
}

using Chapter = pf::FileChapter;

// When error is set, the other fields keep their defaults; callers test error first.
struct Discovery {
    pf::Ref<pf::Error> error;
    pf::MediaTime duration;
    std::vector<pf::Ref<PFAssetTrack>> tracks;
    std::vector<Chapter> chapters;
};

// Walks the tree depth first and flattens it, a parent before its children. Entries of other
// types, such as editions, are not listed themselves but are still searched, since chapters
// usually sit below them.
void collectChapters(GList* entries, std::vector<Chapter>& chapters) {
    for (GList* l = entries; l; l = l->next) {
        auto* entry = static_cast<GstTocEntry*>(l->data);
        if (gst_toc_entry_get_entry_type(entry) == GST_TOC_ENTRY_TYPE_CHAPTER) {
            Chapter chapter;
            gint64 start = 0, stop = -1;
            // Without times the chapter keeps its default ones. A stop of -1 means the end is
            // unknown and later becomes an indefinite duration.
            if (gst_toc_entry_get_start_stop_times(entry, &start, &stop)) {
                chapter.start = start;
                chapter.stop = stop;
            }
            if (const GstTagList* tags = gst_toc_entry_get_tags(entry)) {
                gchar* title = nullptr;
                // GStreamer hands out a copy of the title, which is freed below; g_free accepts
                // the null left when there is no title.
                if (gst_tag_list_get_string(tags, GST_TAG_TITLE, &title)) chapter.title = title;
                g_free(title);
            }
            chapters.push_back(chapter);
        }
        collectChapters(gst_toc_entry_get_sub_entries(entry), chapters);
    }
}

// The choices an asset offers: the renditions its master playlist names, else its own tracks.
std::map<std::string, pf::Ref<PFMediaSelectionGroup>> selectionGroups(const pf::URL& url,
                                                                      const std::vector<pf::Ref<PFAssetTrack>>& tracks,
                                                                      const pf::MediaLoadContext::PlaylistFacts& facts) {
    // Subtitles and closed captions share the legible list, so they end up as choices of one
    // group.
    std::vector<pf::Ref<PFMediaSelectionOption>> audible, legible;
    pf::Ref<PFMediaSelectionOption> audibleDefault, legibleDefault;
    for (const pf::Value& media : facts.media) {
        std::string type = media["TYPE"].stringValue();
        bool audio = type == "AUDIO";
        if (!audio && type != "SUBTITLES" && type != "CLOSED-CAPTIONS") continue;
        std::vector<std::string> characteristics = {audio ? PFMediaCharacteristicAudible : PFMediaCharacteristicLegible};
        std::string listed = media["CHARACTERISTICS"].stringValue();
        // Splits at commas and skips empty parts: "a,,b" adds "a" from 0 to 1, nothing at 2, and
        // "b" from 3 to the end. The last step puts start past the end, which stops the loop.
        for (size_t start = 0; start < listed.size();) {
            size_t comma = listed.find(',', start);
            if (comma == std::string::npos) comma = listed.size();
            if (comma > start) characteristics.push_back(listed.substr(start, comma - start));
            start = comma + 1;
        }
        if (media["FORCED"].stringValue() == "YES") characteristics.push_back(PFMediaCharacteristicContainsOnlyForcedSubtitles);
        // CHANNELS="6" or "16/JOC": the count comes first.
        if (audio && std::atoi(media["CHANNELS"].stringValue().c_str()) > 2)
            characteristics.push_back(PFMediaCharacteristicContainsSurroundSound);
        if (type == "CLOSED-CAPTIONS") characteristics.push_back(PFMediaCharacteristicTranscribesSpokenDialogForAccessibility);
        // Options from a playlist pass -1 where options made from tracks, further down, pass their
        // index among the tracks of their kind.
        auto option = pf::make<PFMediaSelectionOption>(audio ? PFMediaTypeAudio : PFMediaTypeSubtitle,
                                                       media["LANGUAGE"].stringValue(), media["NAME"].stringValue(),
                                                       std::move(characteristics), -1);
        // A rendition without a URI is carried inside the variant stream itself, as closed
        // captions are, so there is no separate playlist to point the option at. The URI may be
        // relative and is resolved against the master playlist's URL.
        if (media["URI"].isString())
            if (pf::URL rendition = url.resolve(media["URI"].stringValue()))
                option->setRendition(media["GROUP-ID"].stringValue(), rendition.absoluteString());
        bool isDefault = media["DEFAULT"].stringValue() == "YES";
        (audio ? audible : legible).push_back(option);
        // If several renditions of a kind say DEFAULT=YES, the last one wins.
        if (isDefault) (audio ? audibleDefault : legibleDefault) = option;
    }
    // A single rendition of either kind is enough to leave the tracks out; they serve only when
    // the playlist named none at all, as with a plain file.
    if (audible.empty() && legible.empty()) {
        // Each kind counts from 0 on its own: audio, subtitle, audio gives audio 0 and 1 and text
        // 0.
        int audioIndex = 0, textIndex = 0;
        for (const auto& track : tracks) {
            if (track->mediaType() == PFMediaTypeAudio)
                audible.push_back(pf::make<PFMediaSelectionOption>(PFMediaTypeAudio, track->languageCode(), track->languageCode(),
                                                                   std::vector<std::string>{PFMediaCharacteristicAudible}, audioIndex++));
            else if (track->mediaType() == PFMediaTypeSubtitle || track->mediaType() == PFMediaTypeText)
                legible.push_back(pf::make<PFMediaSelectionOption>(PFMediaTypeSubtitle, track->languageCode(), track->languageCode(),
                                                                   std::vector<std::string>{PFMediaCharacteristicLegible}, textIndex++));
        }
        // The first audio track is the default. Text gets none, so no subtitles are preselected
        // for a plain file.
        if (!audible.empty()) audibleDefault = audible.front();
    }
    // A kind with no options gets no entry, so a missing key means there is nothing to choose.
    std::map<std::string, pf::Ref<PFMediaSelectionGroup>> groups;
    if (!audible.empty())
        groups[PFMediaCharacteristicAudible] =
            pf::make<PFMediaSelectionGroup>(PFMediaCharacteristicAudible, audible, audibleDefault, false);
    if (!legible.empty())
        groups[PFMediaCharacteristicLegible] =
            pf::make<PFMediaSelectionGroup>(PFMediaCharacteristicLegible, legible, legibleDefault, true);
    return groups;
}

// The master playlist's data tags with a value, as metadata of the asset.
std::vector<pf::Ref<PFMetadataItem>> sessionDataItems(const pf::MediaLoadContext::PlaylistFacts& facts) {
    std::vector<pf::Ref<PFMetadataItem>> items;
    for (const pf::Value& entry : facts.sessionData) {
        std::string id = entry["DATA-ID"].stringValue(), value = entry["VALUE"].stringValue();
        // Session data may carry a URI in place of a VALUE; such entries are skipped. Testing the
        // type rather than the text keeps an entry whose VALUE is present but empty.
        if (id.empty() || !entry["VALUE"].isString()) continue;
        // The loader owns a copy of the value, because it may run after the facts are gone.
        items.push_back(PFMetadataItem::metadataItemWithKeyKeySpaceValueLoader(
            pf::Value(id), PFMetadataKeySpaceSessionData, [value] { return pf::Value(value); }));
    }
    return items;
}

// Header fields, cookies and loaders reach the discoverer's sources through the load context.
Discovery discover(const pf::URL& url) {
    Discovery found;
    GError* error = nullptr;
    GstDiscoverer* discoverer = gst_discoverer_new(kDiscoveryTimeout, &error);
    if (!discoverer) {
        found.error = mediaError(PFMediaErrorUnknown, error ? error->message : "The media reader is missing.");
        g_clear_error(&error);
        return found;
    }
    // Blocks until the media is examined or the timeout passes, so this must stay on a worker.
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, url.absoluteString().c_str(), &error);
    GstDiscovererResult result = info ? gst_discoverer_info_get_result(info) : GST_DISCOVERER_ERROR;
    if (result != GST_DISCOVERER_OK) {
        std::string why = error ? error->message : "the media could not be read";
        // Missing plugins mean the media was reached but has no decoder here. That code survives
        // the HTTP test below, which turns only "cannot open" into a network error.
        int64_t code = result == GST_DISCOVERER_MISSING_PLUGINS ? PFMediaErrorNotPlayable : PFMediaErrorCannotOpen;
        if (result == GST_DISCOVERER_TIMEOUT) why = "opening the media timed out";
        if (url.isHTTPFamilyURL() && code == PFMediaErrorCannotOpen) code = PFMediaErrorNetwork;
        std::string description =
            "The media at " + url.URLWithoutFragment().absoluteString() + " cannot be opened: " + why + ".";
        // A timeout or a failed open or read counts as no answer from the server. Other failures,
        // such as a resource that was not found, count as answered, and mediaTransferError is told
        // which it was.
        bool unanswered = result == GST_DISCOVERER_TIMEOUT ||
                          (error && error->domain == GST_RESOURCE_ERROR &&
                           (error->code == GST_RESOURCE_ERROR_OPEN_READ || error->code == GST_RESOURCE_ERROR_READ));
        found.error = code == PFMediaErrorNetwork ? pf::mediaTransferError(!unanswered, description)
                                                  : mediaError(code, description);
    } else {
        GstClockTime duration = gst_discoverer_info_get_duration(info);
        // Durations are in nanoseconds, so 90 seconds is 90000000000 over 1000000000. A live
        // stream is indefinite even if the discoverer reports a length.
        found.duration = GST_CLOCK_TIME_IS_VALID(duration) && !gst_discoverer_info_get_live(info)
                             ? pf::MediaTime::make(int64_t(duration), 1000000000)
                             : pf::MediaTime::indefinite();
        GList* streams = gst_discoverer_info_get_stream_list(info);
        int32_t trackID = 1;
        for (GList* l = streams; l; l = l->next) {
            auto* stream = GST_DISCOVERER_STREAM_INFO(l->data);
            // The list also holds the containers; the streams inside them are listed on their own.
            if (GST_IS_DISCOVERER_CONTAINER_INFO(stream)) continue;
            GstCaps* caps = gst_discoverer_stream_info_get_caps(stream);
            std::string type = pf::mediaTypeForCaps(caps);
            std::string subType = pf::formatSubTypeForCaps(caps);
            // The caps came with a reference of their own, unlike the tags read below, which
            // belong to the stream.
            if (caps) gst_caps_unref(caps);
            // Skipped before trackID moves on, so IDs stay consecutive: video, an unknown stream,
            // audio gives 1 and 2.
            if (type.empty()) continue;
            std::string language;
            if (const GstTagList* tags = gst_discoverer_stream_info_get_tags(stream)) {
                gchar* code = nullptr;
                if (gst_tag_list_get_string(tags, GST_TAG_LANGUAGE_CODE, &code)) language = code;
                g_free(code);
            }
            // A stream's tags may come after the discoverer has answered; its own note of the
            // language is there from the start.
            const gchar* noted = nullptr;
            if (GST_IS_DISCOVERER_AUDIO_INFO(stream)) noted = gst_discoverer_audio_info_get_language(GST_DISCOVERER_AUDIO_INFO(stream));
            else if (GST_IS_DISCOVERER_SUBTITLE_INFO(stream))
                noted = gst_discoverer_subtitle_info_get_language(GST_DISCOVERER_SUBTITLE_INFO(stream));
            // The tag wins over the note. The note belongs to the stream info, so it is copied
            // before the list is freed.
            if (language.empty() && noted) language = noted;
            auto track = pf::make<PFAssetTrack>(trackID++, type, subType, language);
            if (GST_IS_DISCOVERER_VIDEO_INFO(stream)) {
                auto* video = GST_DISCOVERER_VIDEO_INFO(stream);
                track->setNaturalSize({double(gst_discoverer_video_info_get_width(video)),
                                       double(gst_discoverer_video_info_get_height(video))});
            }
            found.tracks.push_back(track);
        }
        gst_discoverer_stream_info_list_free(streams);
        // The table of contents belongs to info and must be read before info is released below.
        if (const GstToc* toc = gst_discoverer_info_get_toc(info)) collectChapters(gst_toc_get_entries(toc), found.chapters);
        // GStreamer gives no table of contents for MP4 files, whose chapters sit in a chapter
        // list or a chapter track.
        if (found.chapters.empty() && url.isFileURL()) found.chapters = pf::readFileChapters(url.path());
    }
    // Error and info may each be null here: g_clear_error accepts that, the unref of info needs
    // its test. The messages were already copied into the description.
    g_clear_error(&error);
    if (info) gst_discoverer_info_unref(info);
    g_object_unref(discoverer);
    return found;
}

// A request for the media's own bytes, as the asset's loads make it.
pf::URLRequest mediaRequest(const pf::URL& url, const pf::Value& headerFields) {
    pf::URLRequest request(url);
    request.setExtraTrustAnchorFile(pf::MediaLoadContext::extraTrustAnchorFile());
    // Header values that are not strings are left out rather than converted.
    for (const std::string& name : headerFields.allKeys())
        if (headerFields[name].isString()) request.setValueForHTTPHeaderField(headerFields[name].stringValue(), name);
    return request;
}

// Returns the whole body, or nothing with *error set. The error pointer must not be null, as a
// refused request is written through it.
std::optional<pf::Bytes> fetch(const pf::URL& url, const pf::Value& headerFields, pf::Ref<pf::Error>* error) {
    pf::Ref<pf::HTTPURLResponse> response;
    auto body = pf::URLLoader::sharedLoader()->sendSynchronousRequest(mediaRequest(url, headerFields), &response, error);
    if (!body) return std::nullopt;
    // The loader delivers an error page like any other body. Without this test the digest would be
    // taken of the server's 404 page.
    if (response && response->statusCode() >= 400) {
        *error = mediaError(PFMediaErrorNetwork, "The server answered " + std::to_string(response->statusCode()) + ".");
        return std::nullopt;
    }
    return body;
}

// The SHA-1 of the media's bytes: read from the file, or fetched once over HTTP.
pf::Bytes digestOf(const pf::URL& url, const pf::Value& headerFields, pf::Ref<pf::Error>* error) {
    // Failure shows as an empty result with *error set. A file goes through the digest in pieces,
    // so its size does not matter for memory; an HTTP body is held whole.
    pf::Digest digest(pf::DigestAlgorithm::SHA1);
    if (url.isFileURL()) {
        // O_CLOEXEC keeps the descriptor out of processes started while the file is being read.
        int fd = ::open(url.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            *error = pf::Error::posix(errno, url.path());
            return {};
        }
        // A file of 150 KiB takes reads of 64, 64 and 22 KiB, then one that returns 0 and ends the
        // loop.
        char buffer[64 * 1024];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) digest.update(std::string_view(buffer, size_t(n)));
        // Saved before close, which may overwrite errno.
        int readError = n < 0 ? errno : 0;
        ::close(fd);
        if (readError) {
            *error = pf::Error::posix(readError, url.path());
            return {};
        }
        return digest.finish();
    }
    auto body = fetch(url, headerFields, error);
    if (!body) return {};
    return pf::sha1(std::span<const uint8_t>(body->data(), body->size()));
}

// The body of a sized resource, or the ID3 tag that opens one sent without a length: such a
// resource is a station's stream, which never ends, and the tag is all of it that names anything.
class MetadataFetch final : public pf::URLTaskClient {
public:
    // Bytes that are empty with whole false mean a stream that opens without a usable tag.
    struct Answer {
        pf::Bytes bytes;
        bool whole = false;  // the resource's whole body, else its opening tag (if any)
    };

    static std::optional<Answer> run(const pf::URL& url, const pf::Value& headerFields) {
        // Turns the callbacks into a blocking call. They must arrive on another thread than this
        // one, which sleeps until finish is called.
        auto fetch = std::make_shared<MetadataFetch>();
        pf::Ref<pf::URLTask> task = pf::URLLoader::sharedLoader()->startTask(mediaRequest(url, headerFields), fetch);
        {
            std::unique_lock lock(fetch->_mutex);
            // The predicate covers a load that finished before the wait began; its notification
            // would otherwise be missed.
            fetch->_changed.wait(lock, [&] { return fetch->_done; });
        }
        // Called with the mutex released, so a callback caused by the cancel can take it.
        task->cancel();  // what is read is enough, or the load has ended anyway
        // Callbacks may still be running on the loader's side, so the result is read under the
        // lock. They leave it alone, since _done is set.
        std::lock_guard lock(fetch->_mutex);
        if (fetch->_failed) return std::nullopt;
        return Answer{std::move(fetch->_bytes), !fetch->_enough};
    }

    void taskDidReceiveResponse(pf::URLTask&, const pf::Ref<pf::HTTPURLResponse>& response) override {
        std::lock_guard lock(_mutex);
        _failed = response->statusCode() >= 400;
        // A negative length means the server gave none, which selects reading the tag alone.
        _sized = response->expectedContentLength() >= 0;
        // An error status ends the wait at once; the body of the error page is of no use.
        if (_failed) finish();
    }
    void taskDidReceiveData(pf::URLTask&, const pf::Bytes& data) override {
        std::lock_guard lock(_mutex);
        // Data that was already on its way when the answer was complete must not be added to it.
        if (_done) return;
        _bytes.insert(_bytes.end(), data.begin(), data.end());
        // A sized body is collected until the load completes. Otherwise nothing can be decided
        // before 10 bytes, the size of an ID3v2 header, have come.
        if (_sized || _bytes.size() < 10) return;
        size_t tag = pf::id3TagLength(_bytes.data(), _bytes.size());
        // A tag above the limit is treated as no tag, which bounds how much of an endless stream
        // is buffered.
        if (tag > pf::TimedMetadataScanner::kMaximumTagSize) tag = 0;
        // The tag may span several deliveries: with a length of 2000 and 1500 bytes held, this
        // waits for more.
        if (_bytes.size() < tag) return;
        // Cuts off the audio that follows the tag. With no tag the length is 0 and nothing
        // remains.
        _bytes.resize(tag);
        _enough = true;
        finish();
    }
    void taskDidComplete(pf::URLTask&, const pf::Ref<pf::Error>& error) override {
        std::lock_guard lock(_mutex);
        // Completion after finish, for instance because of the cancel in run, must not turn a good
        // answer into a failure.
        if (_done) return;
        // An error fails the fetch even when part of the body has arrived.
        _failed = _failed || error;
        finish();
    }

private:
    // The caller must hold _mutex, or the waiter could miss the change of _done.
    void finish() {
        _done = true;
        _changed.notify_all();
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    pf::Bytes _bytes;
    bool _sized = true;
    bool _enough = false;
    bool _failed = false;
    bool _done = false;
};

// The metadata in the media's own bytes: read in place from a file, fetched once otherwise.
pf::MetadataReading readMetadata(const pf::URL& url, const pf::Value& headerFields) {
    if (url.isFileURL()) return pf::readMetadataOfFile(url.path());
    // A playlist has no tags of its own to read; its metadata comes from sessionDataItems. Schemes
    // other than file and HTTP yield nothing here.
    if (!url.isHTTPFamilyURL() || pf::isPlaylistURL(url)) return {};
    auto answer = MetadataFetch::run(url, headerFields);
    if (!answer) return {};
    // Only the opening tag was kept, so it is parsed as a tag and not as a media file.
    if (!answer->whole) return answer->bytes.empty() ? pf::MetadataReading{} : pf::readID3Tag(answer->bytes);
    return pf::readMetadataOfBytes(answer->bytes, url.lastPathComponent());
}

}  // namespace

pf::Ref<PFURLAsset> PFURLAsset::URLAssetWithURLOptions(const pf::URL& url, pf::Value options) {
    if (url.isNull()) return nullptr;
    return pf::make<PFURLAsset>(url, std::move(options));
}

PFURLAsset::PFURLAsset(pf::URL url, pf::Value options)
    : _url(std::move(url)),
      _options(options.isDictionary() ? std::move(options) : pf::Value::dictionary()),
      _cancelled(std::make_shared<std::atomic<bool>>(false)),
      _resourceLoader(pf::make<PFAssetResourceLoader>()) {}

// The matching option takes part in the key, so assets with the same URL but different matching
// may not share an entry.
std::string PFURLAsset::cacheKey() const {
    return pf::AssetCache::cacheKeyForURL(_url, int(_options[PFURLAssetCacheMatchingKey].intValue()));
}

pf::Value PFURLAsset::downloadToken() const {
    // The token refers to the asset itself besides naming it by URL and key. The cast is needed
    // because the reference is to a non-const object.
    return pf::Value::dictionary({{"URL", _url.absoluteString()}, {"cacheKey", cacheKey()}, {"asset", pf::Ref<pf::Object>(const_cast<PFURLAsset*>(this))}});
}

pf::Ref<pf::MediaLoadContext> PFURLAsset::makeLoadContext() const {
    pf::MediaLoadContext::Options options;
    // Any other type under this key is ignored, leaving the context without header fields.
    if (_options[PFURLAssetHTTPHeaderFieldsKey].isDictionary()) options.headerFields = _options[PFURLAssetHTTPHeaderFieldsKey];
    options.inheritQuery = _options[PFURLAssetInheritURIQueryComponentFromReferencingURIKey].boolValue();
    options.cache = _options[PFURLAssetCacheKey].objectValueAs<pf::AssetCache>();
    options.cacheMatching = int(_options[PFURLAssetCacheMatchingKey].intValue());
    options.doNotPersist = _options[PFURLAssetDoNotPersistCacheKey].boolValue();
    options.resourceLoader = _resourceLoader;
    // GStreamer picks a source element by the URL's scheme, so the scheme has to be registered
    // before the discoverer opens the URL.
    pf::registerMediaSourceScheme(_url.scheme());
    return pf::make<pf::MediaLoadContext>(_url, std::move(options));
}

// A load still queued then skips its media and digest steps. One in the middle of a step finishes
// it, since the flag is tested only before each of the two.
PFURLAsset::~PFURLAsset() { _cancelled->store(true); }

// A playlist on disk counts as streaming too.
bool PFURLAsset::isStreaming() const { return pf::isPlaylistURL(_url) || !_url.isFileURL(); }

namespace {

// The loads that run on workers, counted so that a test can wait for them.
pf::WorkInFlight& loadsInFlight() {
    // Never destroyed, so a worker that ends its load while the process exits still finds the
    // count.
    static auto* loads = new pf::WorkInFlight;
    return *loads;
}

// One load's share of the count, from its start until its block ends.
class LoadInFlight {
public:
    LoadInFlight() { loadsInFlight().begin(); }
    ~LoadInFlight() { loadsInFlight().end(); }
    // A copy would end the same load twice for one begin.
    LoadInFlight(const LoadInFlight&) = delete;
    LoadInFlight& operator=(const LoadInFlight&) = delete;
};

}  // namespace

// The count spans all assets of the process. Reaching none means the results were queued for the
// main thread, not that finishLoading has run there.
bool PFURLAsset::waitUntilNoLoadsRunForTesting(std::chrono::milliseconds timeout) {
    return loadsInFlight().waitUntilNone(timeout);
}

// Everything the worker needs is taken from the asset here, on the calling thread, so the block
// touches no member of it. The block then runs the media part, the digest part, or both.
void PFURLAsset::startLoadingKeys(const std::vector<std::string>& keys) {
    (void)pf::MediaRuntime::shared();  // gst_init before the worker uses GStreamer
    bool wantsDigest = std::find(keys.begin(), keys.end(), "SHA1Digest") != keys.end();
    bool wantsMetadata = std::any_of(keys.begin(), keys.end(),
                                     [](const std::string& k) { return k == "metadata" || k == "availableMetadataFormats"; });
    // Asking for the digest alone does not open the media with GStreamer.
    bool wantsMedia = std::any_of(keys.begin(), keys.end(), [](const std::string& k) { return k != "SHA1Digest"; });
    bool wantsSoundCheck = std::find(keys.begin(), keys.end(), "preferredSoundCheckVolumeNormalization") != keys.end();
    // A strong reference would keep the asset alive until the load ends, and its destructor could
    // never cancel the work.
    pf::Weak<PFURLAsset> weakThis(this);
    pf::Ref<pf::MediaLoadContext> context = makeLoadContext();
    // Counted before the block is queued, so a wait that begins right after this call already sees
    // the load. The share cannot be copied, hence the shared pointer for the closure.
    auto inFlight = std::make_shared<LoadInFlight>();
    pf::DispatchQueue::global()->async([weakThis, keys, url = _url, headers = HTTPHeaderFields(), wantsDigest,
                                        wantsMedia, wantsMetadata, wantsSoundCheck, cancelled = _cancelled, context,
                                        inFlight = std::move(inFlight)]() mutable {
        LoadResult result;
        if (wantsMedia && !cancelled->load()) {
            // The discoverer is given only a URL, so the context must be registered before it
            // starts. The block keeps its own reference, so the playlist facts can still be read
            // after the context is unregistered.
            pf::MediaLoadContext::registerContext(context);
            Discovery found = discover(url);
            pf::MediaLoadContext::unregisterContext(context.get());
            for (const std::string& key : keys) {
                if (key == "SHA1Digest") continue;
                // Knowing that the media cannot be played is itself a loaded answer.
                if (found.error && key != "playable") result.failures[key] = found.error;
            }
            result.duration = found.duration;
            result.tracks = found.tracks;
            // Subtitles alone do not make an asset playable. After a failed discovery this is
            // simply false.
            result.playable = !found.error && std::any_of(found.tracks.begin(), found.tracks.end(), [](const auto& t) {
                return t->mediaType() == PFMediaTypeAudio || t->mediaType() == PFMediaTypeVideo;
            });
            // What the file's tags ask for; a stream or an untagged file plays as it is.
            if (wantsSoundCheck && url.isFileURL())
                result.soundCheckNormalization = pf::readTrackGainOfFile(url.path()).value_or(0.0f);
            if (wantsMetadata) {
                pf::MetadataReading reading = readMetadata(url, headers);
                for (const auto& item : reading.items) result.metadata.append(pf::Ref<pf::Object>(item));
                for (const auto& format : reading.formats) result.metadataFormats.append(format);
            }
            pf::MediaLoadContext::PlaylistFacts facts = context->playlistFacts();
            if (wantsMetadata)
                for (auto& item : sessionDataItems(facts)) result.metadata.append(pf::Ref<pf::Object>(std::move(item)));
            result.selectionGroups = selectionGroups(url, found.tracks, facts);
            for (const auto& [characteristic, group] : result.selectionGroups) result.characteristics.append(characteristic);
            if (!found.chapters.empty()) {
                std::vector<pf::Ref<PFTimedMetadataGroup>> chapters;
                for (const Chapter& chapter : found.chapters) {
                    auto title = pf::make<PFMetadataItem>(pf::Value(PFMetadataCommonKeyTitle), PFMetadataKeySpaceCommon,
                                                          pf::Value(chapter.title));
                    title->setCommonKey(PFMetadataCommonKeyTitle);
                    title->setLocale("und");
                    pf::MediaTime start = pf::MediaTime::make(chapter.start, 1000000000);
                    // A chapter from 60 to 90 seconds lasts 30. One whose stop lies before its
                    // start, as the unknown -1 does, has an indefinite length.
                    pf::MediaTime length = chapter.stop >= chapter.start ? pf::MediaTime::make(chapter.stop - chapter.start, 1000000000)
                                                                         : pf::MediaTime::indefinite();
                    title->setTime(start);
                    title->setDuration(length);
                    chapters.push_back(pf::make<PFTimedMetadataGroup>(std::vector<pf::Ref<PFMetadataItem>>{title},
                                                                      pf::MediaTimeRange{start, length}));
                }
                // Chapter titles carry no language, so all of them are filed under "und", the code
                // for undetermined.
                result.chapters["und"] = std::move(chapters);
                result.chapterLocales.append("und");
            }
        }
        // Tested again because discovery can take many seconds, in which the asset may have gone.
        if (wantsDigest && !cancelled->load()) {
            pf::Ref<pf::Error> error;
            result.sha1Digest = digestOf(url, headers, &error);
            // The digest fails on its own: keys answered by the media part keep their results.
            if (error) result.failures["SHA1Digest"] = error;
        }
        pf::RunLoop::performOnMainThread([weakThis, keys, result = std::move(result)]() mutable {
            // If the asset has gone in the meantime, the result is dropped.
            if (pf::Ref<PFURLAsset> asset = weakThis.strongRef()) asset->finishLoading(keys, std::move(result));
        });
        // Released only after the result is queued, so whoever waits for the loads can then run
        // the main loop and find it there.
        inFlight.reset();
    });
}
