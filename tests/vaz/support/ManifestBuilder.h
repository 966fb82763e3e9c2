/*
 * Turns a short description of tracks, streams and CDN ids into a linked Manifest for tests.
 * buildManifest goes through tracks, then streams, then CDN ids, creating each child with its
 * parent and appending it to the parent's list once it is filled in. standardManifest supplies a
 * ready description, and ms makes time stamps from milliseconds.
 */
#pragma once

#include "vaz/vurozu-core/src/Streaming/AseTimeStamp.h"
#include "vaz/vurozu-core/src/Streaming/ContentProfile.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUrl.h"
#include "vaz/vurozu-core/src/Streaming/MimeType.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vaztest {

// A title's manifest as the authorization builds it: tracks of a media type, each stream with
// its key, MIME type, nominal bitrate and one URL per CDN ("http://cdn<id>.example/<dlid>?token=…").
struct ManifestSpec {
    struct Stream {
        std::string key;  // "<profile> <downloadable id>"
        int kbps;
    };
    struct Track {
        int mediaType;  // 0 audio, 1 video, 2 text
        std::vector<Stream> streams;
    };
    std::vector<Track> tracks;
    std::vector<std::string> cdnIds = {"20", "10"};
};

inline std::shared_ptr<duzuraz::ase::Manifest> buildManifest(const ManifestSpec& spec) {
    using namespace duzuraz::ase;
    auto manifest = std::make_shared<Manifest>();
    for (const auto& trackSpec : spec.tracks) {
        auto track = std::make_shared<ManifestTrack>(manifest);
        track->setMediaType(trackSpec.mediaType);
        for (const auto& streamSpec : trackSpec.streams) {
            auto stream = std::make_shared<ManifestStream>(track);
            stream->setStreamKey(streamSpec.key);
            stream->setNominalBitrate(streamSpec.kbps);
            // The key is split at its first space: "24585 a1" gives profile "24585" and id "a1".
            // Without a space both parts are the whole key, since npos + 1 wraps to 0.
            const std::string profile = streamSpec.key.substr(0, streamSpec.key.find(' '));
            const std::string dlid = streamSpec.key.substr(streamSpec.key.find(' ') + 1);
            MimeType mime;
            // The profile must begin with a number, or std::stoi throws; the MIME type is set only
            // if it parses.
            if (mime.parse(duzuraz::util::profileToMimeType(
                    static_cast<duzuraz::ContentProfile>(std::stoi(profile)))))
                stream->setMimeType(mime);
            // URLs follow the order of cdnIds, so by default CDN 20 comes before CDN 10.
            for (const auto& cdn : spec.cdnIds) {
                std::shared_ptr<const ManifestUrl> url;
                ManifestUrl::construct(stream, AseUrl("http://cdn" + cdn + ".example:8080/" + dlid + "?token=s3cret"),
                                       cdn, url);
                stream->getUrls().push_back(url);
            }
            track->getStreams().push_back(stream);
        }
        manifest->getTracks().push_back(track);
    }
    return manifest;
}

// Video "11 v1" at 3000 kbit/s, "11 v2" and "11 v3" at 1500; audio "24585 a1" at 96 and "24585 a2"
// at 1500.
inline ManifestSpec standardManifest() {
    // Only the tracks are given, so cdnIds keeps its default and each stream gets two URLs.
    return {{{1, {{"11 v1", 3000}, {"11 v2", 1500}, {"11 v3", 1500}}}, {0, {{"24585 a1", 96}, {"24585 a2", 1500}}}}};
}

// The second argument is the ticks per second: ms(1500) is 1500/1000, or 1.5 seconds.
inline duzuraz::ase::AseTimeStamp ms(uint64_t milliseconds) { return duzuraz::ase::AseTimeStamp(milliseconds, 1000); }

}  // namespace vaztest
