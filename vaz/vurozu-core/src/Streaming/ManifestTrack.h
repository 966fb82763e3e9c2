#pragma once

#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace duzuraz::ase {

class Manifest;

// One track of a manifest (an audio language, the video, a subtitle language) and its streams,
// one per bitrate.
class ManifestTrack {
public:
    enum Kind : int32_t {
        KIND_NONE = 0,
        KIND_PRIMARY = 1,
        // Kinds 2 and 3 have no audio track type.
        KIND_ALTERNATE = 2,
        KIND_SUPPLEMENTARY = 3,
        KIND_COMMENTARY = 4,
        KIND_ASSISTIVE = 5,
    };

    explicit ManifestTrack(const std::shared_ptr<Manifest>& manifest) : manifest_(manifest) {}
    ManifestTrack(const ManifestTrack&) = delete;
    ManifestTrack& operator=(const ManifestTrack&) = delete;

    std::shared_ptr<Manifest> getManifest() const { return manifest_.lock(); }

    // 0 audio, 1 video, 2 text.
    int32_t getMediaType() const { return mediaType_; }
    void setMediaType(int32_t type) { mediaType_ = type; }
    std::vector<std::shared_ptr<ManifestStream>>& getStreams() { return streams_; }
    const std::vector<std::shared_ptr<ManifestStream>>& getStreams() const { return streams_; }
    // The encoded language (ManifestUtilities::encodeLanguage).
    const std::string& getLanguage() const { return language_; }
    void setLanguage(const std::string& language) { language_ = language; }
    Kind getKind() const { return kind_; }
    void setKind(Kind kind) { kind_ = kind; }
    const std::string& getTrackId() const { return trackId_; }
    void setTrackId(const std::string& id) { trackId_ = id; }
    bool hasClosedCaptions() const { return closedCaptions_; }
    void setClosedCaptions(bool value) { closedCaptions_ = value; }
    bool isAssistive() const { return assistive_; }
    void setAssistive(bool value) { assistive_ = value; }
    // Whether the language is the title's original one; a new track claims it.
    bool isNative() const { return native_; }
    void setNative(bool value) { native_ = value; }
    // The subtitle tracks that must not be shown with this (audio) track.
    std::vector<std::string>& getDisallowedTimedTextTrackIds() { return disallowedTimedTextTrackIds_; }
    const std::vector<std::string>& getDisallowedTimedTextTrackIds() const { return disallowedTimedTextTrackIds_; }

    // Ascending nominal bitrate; streams of equal bitrate keep their order.
    void sortStreams(const ManifestStream::NominalBitrateCompare& compare);

private:
    std::weak_ptr<Manifest> manifest_;
    int32_t mediaType_ = 0;
    std::vector<std::shared_ptr<ManifestStream>> streams_;
    std::string language_;
    Kind kind_ = KIND_NONE;
    std::string trackId_;
    bool closedCaptions_ = false;
    bool assistive_ = false;
    bool native_ = true;
    std::vector<std::string> disallowedTimedTextTrackIds_;
};

}  // namespace duzuraz::ase
