#include "vaz/vurozu-core/src/ZADO/AuthorizationManifest.h"

#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUrl.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUtilities.h"
#include "vaz/vurozu-core/src/ZADO/AuthorizationMessages.h"

#include <limits>
#include <list>
#include <map>
#include <set>

namespace duzuraz::zado {

namespace {

using UrlList = std::vector<std::shared_ptr<const ase::ManifestUrl>>;
using ase::ManifestStream;
using ase::ManifestTrack;

const char* const kTimedTextProfile = "webvtt-lssdh-velorn8";

// The CDNs of one build. An id the answer does not list is known here with no name and ranks
// after every CDN of the answer, so its URLs are only ever a last resort.
class CdnTable {
public:
    explicit CdnTable(const std::vector<CdnEntity>& cdns) {
        for (const CdnEntity& cdn : cdns) {
            // A later CDN of the same id replaces the earlier one's fields.
            mInfo.erase(cdn.getCdnId());
            mInfo.emplace(cdn.getCdnId(), CdnInfo(cdn));
            auto at = mRanked.begin();
            while (at != mRanked.end() && at->getRank() <= cdn.getRank()) ++at;
            mRanked.insert(at, cdn);
        }
    }

    CdnInfo& info(uint32_t id) { return mInfo[id]; }
    bool listed(uint32_t id) const {
        for (const CdnEntity& cdn : mRanked)
            if (cdn.getCdnId() == id) return true;
        return false;
    }
    uint32_t rank(uint32_t id) const {
        auto found = mInfo.find(id);
        return found != mInfo.end() && listed(id) ? found->second.getRank() : std::numeric_limits<uint32_t>::max();
    }
    const std::list<CdnEntity>& ranked() const { return mRanked; }
    const std::map<uint32_t, CdnInfo>& all() const { return mInfo; }
    std::set<uint32_t> excluded;

private:
    std::map<uint32_t, CdnInfo> mInfo;
    std::list<CdnEntity> mRanked;
};

uint32_t cdnOf(const ase::ManifestUrl& url) {
    uint32_t id = 0;
    for (char c : url.getCdnId()) id = id * 10 + static_cast<uint32_t>(c - '0');
    return id;
}

void insertUrlByCdnRank(UrlList& urls, const std::shared_ptr<const ase::ManifestUrl>& url, const CdnTable& cdns) {
    const uint32_t rank = cdns.rank(cdnOf(*url));
    auto at = urls.begin();
    while (at != urls.end() && cdns.rank(cdnOf(**at)) <= rank) ++at;
    urls.insert(at, url);
}

void addStreamUrls(UrlList& urls, CdnTable& cdns, const std::shared_ptr<ManifestStream>& stream,
                   const std::vector<UrlEntity>& entities, bool allCdns) {
    for (const UrlEntity& entity : entities) {
        if (!allCdns && cdns.excluded.count(entity.getCdnId())) continue;
        util::ManifestUtilities::setCdnName(entity.getCdnId(), cdns.info(entity.getCdnId()).getName());
        std::shared_ptr<const ase::ManifestUrl> url;
        (void)ase::ManifestUrl::construct(stream, ase::AseUrl(entity.getUrl()), std::to_string(entity.getCdnId()), url);
        insertUrlByCdnRank(urls, url, cdns);
    }
}

void excludeIncompleteCdns(CdnTable& cdns, uint32_t chosen, const DownloadableEntity& downloadable) {
    std::set<uint32_t> carriers;
    for (const UrlEntity& url : *downloadable.getUrls()) carriers.insert(url.getCdnId());
    if (carriers.empty()) return;
    if (carriers.count(chosen)) {
        for (const auto& [id, info] : cdns.all())
            if (!carriers.count(id)) cdns.excluded.insert(id);
    } else {
        cdns.excluded.insert(carriers.begin(), carriers.end());
    }
}

// URLs are logged without their query, which may carry the title's tokens.
std::string withoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

void logDownloadable(const DownloadableEntity& downloadable, const std::string& profile, uint32_t bitrate) {
    if (downloadable.getDownloadableId().empty())
        DURAdiroz::Log::error(DURAdiroz::TRACE_ZADO, "Profile %s, bitrate %u, num UrlEntity %lu", profile.c_str(), bitrate,
                              static_cast<unsigned long>(downloadable.getUrls()->size()));
    else
        DURAdiroz::Log::error(DURAdiroz::TRACE_ZADO, "Downloadable Id = %s, Profile %s, bitrate %u, num UrlEntity %lu",
                              downloadable.getDownloadableId().c_str(), profile.c_str(), bitrate,
                              static_cast<unsigned long>(downloadable.getUrls()->size()));
    for (const UrlEntity& url : *downloadable.getUrls()) {
        if (url.getUrl().empty())
            DURAdiroz::Log::error(DURAdiroz::TRACE_ZADO, "CDN (%d)", static_cast<int>(url.getCdnId()));
        else
            DURAdiroz::Log::error(DURAdiroz::TRACE_ZADO, "CDN (%d), url: %s", static_cast<int>(url.getCdnId()),
                                  withoutQuery(url.getUrl()).c_str());
    }
}

void logIncomplete(CdnTable& cdns, const AuthorizationResponse& response) {
    using DURAdiroz::TRACE_ZADO;
    DURAdiroz::Log::error(TRACE_ZADO, "Could not find cdn with both audio and video streams");
    DURAdiroz::Log::error(TRACE_ZADO, "cdnRanks size is %lu", static_cast<unsigned long>(cdns.ranked().size()));
    for (const CdnEntity& cdn : cdns.ranked()) {
        const CdnInfo& info = cdns.info(cdn.getCdnId());
        DURAdiroz::Log::error(TRACE_ZADO, "CDN (%d): hasAudio=%d, hasVideo=%d", static_cast<int>(cdn.getCdnId()),
                              info.hasAudio ? 1 : 0, info.hasVideo ? 1 : 0);
    }
    DURAdiroz::Log::error(TRACE_ZADO, "Num VideoTrackEntity: %lu", static_cast<unsigned long>(response.getVideoTracks()->size()));
    for (const VideoTrackEntity& track : *response.getVideoTracks()) {
        DURAdiroz::Log::error(TRACE_ZADO, "Num VideoDownloadableEntity: %lu",
                              static_cast<unsigned long>(track.getDownloadables()->size()));
        for (const VideoDownloadableEntity& d : *track.getDownloadables())
            logDownloadable(d, d.getProfile().getValue(), d.getBitrate());
    }
    DURAdiroz::Log::error(TRACE_ZADO, "Num AudioGroupEntity: %lu", static_cast<unsigned long>(response.getAudioGroups()->size()));
    for (const AudioGroupEntity& group : *response.getAudioGroups()) {
        DURAdiroz::Log::error(TRACE_ZADO, "Num AudioTrackEntity: %lu", static_cast<unsigned long>(group.getTracks()->size()));
        for (const AudioTrackEntity& track : *group.getTracks()) {
            DURAdiroz::Log::error(TRACE_ZADO, "Num AudioDownloadableEntity: %lu",
                                  static_cast<unsigned long>(track.getDownloadables()->size()));
            for (const AudioDownloadableEntity& d : *track.getDownloadables())
                logDownloadable(d, d.getProfile().getValue(), d.getBitrate());
        }
    }
}

// A stream of `track` with its URLs, key, MIME type and codecs from the profile.
std::shared_ptr<ManifestStream> newStream(const std::shared_ptr<ManifestTrack>& track, CdnTable& cdns,
                                          const DownloadableEntity& downloadable, ContentProfile profile,
                                          const std::string& mime, const std::string& codec, bool allCdns) {
    auto stream = std::make_shared<ManifestStream>(track);
    addStreamUrls(stream->getUrls(), cdns, stream, *downloadable.getUrls(), allCdns);
    stream->setStreamKey(util::ManifestUtilities::encodeStreamKey(downloadable.getDownloadableId(), profile));
    ase::MimeCodec codecs;
    (void)codecs.parse(codec, false);
    stream->setCodec(codecs);
    ase::MimeType type;
    (void)type.parse(mime);
    stream->setMimeType(type);
    return stream;
}

int channelKey(ContentProfile profile) {
    const std::string name = util::profileToString(profile);
    if (name.find("-2-") != std::string::npos) return 2;
    if (name.find("-5.1-") != std::string::npos) return 6;
    return 0;
}

}  // namespace

DZErrors buildManifest(std::shared_ptr<ase::Manifest>& manifest, const AuthorizationResponse& response) {
    util::ManifestUtilities::resetCdnNames();
    manifest = std::make_shared<ase::Manifest>();
    manifest->setMovieId(std::to_string(response.getMovieId()));

    CdnTable cdns(*response.getCdns());
    for (const VideoTrackEntity& track : *response.getVideoTracks())
        for (const VideoDownloadableEntity& d : *track.getDownloadables())
            for (const UrlEntity& url : *d.getUrls()) cdns.info(url.getCdnId()).hasVideo = true;
    for (const AudioGroupEntity& group : *response.getAudioGroups())
        for (const AudioTrackEntity& track : *group.getTracks())
            for (const AudioDownloadableEntity& d : *track.getDownloadables())
                for (const UrlEntity& url : *d.getUrls()) cdns.info(url.getCdnId()).hasAudio = true;

    const CdnEntity* chosen = nullptr;
    for (const CdnEntity& cdn : cdns.ranked()) {
        const CdnInfo& info = cdns.info(cdn.getCdnId());
        if (info.hasVideo && info.hasAudio) {
            chosen = &cdn;
            break;
        }
    }
    if (!chosen) {
        logIncomplete(cdns, response);
        return DZErr_MC_StreamSetIncomplete;
    }

    for (const VideoTrackEntity& track : *response.getVideoTracks())
        for (const VideoDownloadableEntity& d : *track.getDownloadables()) excludeIncompleteCdns(cdns, chosen->getCdnId(), d);
    for (const AudioGroupEntity& group : *response.getAudioGroups())
        for (const AudioTrackEntity& track : *group.getTracks())
            for (const AudioDownloadableEntity& d : *track.getDownloadables())
                excludeIncompleteCdns(cdns, chosen->getCdnId(), d);

    for (const VideoTrackEntity& video : *response.getVideoTracks()) {
        auto track = std::make_shared<ManifestTrack>(manifest);
        for (const VideoDownloadableEntity& d : *video.getDownloadables()) {
            const ContentProfile profile = d.getProfile().getContentProfile();
            auto stream = newStream(track, cdns, d, profile, util::profileToMimeType(profile),
                                    util::profileToMimeCodec(profile), false);
            stream->setResolution(static_cast<int32_t>(d.getResolution().getWidth()),
                                  static_cast<int32_t>(d.getResolution().getHeight()));
            stream->setPixelAspect(static_cast<int32_t>(d.getPixelAspect().getWidth()),
                                   static_cast<int32_t>(d.getPixelAspect().getHeight()));
            stream->setNominalBitrate(static_cast<int32_t>(d.getBitrate()));
            track->getStreams().push_back(stream);
        }
        track->setMediaType(1);
        if (!video.getBurnedInSubtitles()->empty()) {
            track->setLanguage(util::ManifestUtilities::encodeLanguage(video.getBurnedInSubtitles()->front()));
            track->setNative(false);
            track->setKind(ManifestTrack::KIND_SUPPLEMENTARY);
        }
        manifest->getTracks().push_back(track);
    }

    for (const AudioGroupEntity& group : *response.getAudioGroups()) {
        for (const AudioTrackEntity& audio : *group.getTracks()) {
            std::map<int, std::shared_ptr<ManifestTrack>> byChannels;
            for (const AudioDownloadableEntity& d : *audio.getDownloadables()) {
                const ContentProfile profile = d.getProfile().getContentProfile();
                const int key = channelKey(profile);
                std::shared_ptr<ManifestTrack>& track = byChannels[key];
                if (!track) track = std::make_shared<ManifestTrack>(manifest);
                auto stream = newStream(track, cdns, d, profile, util::profileToMimeType(profile),
                                        util::profileToMimeCodec(profile), false);
                stream->getChannelCounts().push_back(key);
                stream->setNominalBitrate(static_cast<int32_t>(d.getBitrate()));
                // One stream per channel layout: the first of the highest bitrate.
                auto& streams = track->getStreams();
                if (streams.empty())
                    streams.push_back(stream);
                else if (streams.front()->getNominalBitrate() < stream->getNominalBitrate())
                    streams.front() = stream;
            }
            const auto kind = util::ManifestUtilities::convertAudioTrackType(
                static_cast<mediacontrol::IMediaControl::AudioTrackType>(group.getType()));
            for (auto& [key, track] : byChannels) {
                track->setTrackId(audio.getAudioTrackId());
                track->setMediaType(0);
                track->setLanguage(util::ManifestUtilities::encodeLanguage(*audio.getLanguage()));
                track->setNative(audio.isNative());
                for (const TimedTextTrackId& id : *audio.getDisallowed()->getIds())
                    track->getDisallowedTimedTextTrackIds().push_back(id.getValue());
                track->setKind(kind);
                track->setAssistive(kind == ManifestTrack::KIND_ASSISTIVE);
                manifest->getTracks().push_back(track);
            }
        }
    }

    const ContentProfile timedTextProfile = util::stringToProfile(kTimedTextProfile);
    for (const TimedTextTrackEntity& text : *response.getTimedTextTracks()) {
        auto track = std::make_shared<ManifestTrack>(manifest);
        for (const TimedTextDownloadableEntity& d : *text.getDownloadables())
            track->getStreams().push_back(newStream(track, cdns, d, timedTextProfile,
                                                    std::string("text/") + kTimedTextProfile, kTimedTextProfile, true));
        const int type = text.getType();
        track->setClosedCaptions(type == 1);
        track->setTrackId(text.getTimedTextTrackId());
        track->setMediaType(2);
        track->setLanguage(util::ManifestUtilities::encodeLanguage(*text.getLanguage()));
        track->setNative(false);
        track->setKind(type == 0 ? ManifestTrack::KIND_SUPPLEMENTARY
                                 : type == 1 ? ManifestTrack::KIND_ALTERNATE : ManifestTrack::KIND_NONE);
        manifest->getTracks().push_back(track);
    }

    for (const auto& track : manifest->getTracks()) track->sortStreams(ManifestStream::NominalBitrateCompare());
    return DZErr_OK;
}

}  // namespace duzuraz::zado
