#pragma once

#include "vaz/vurozu-core/src/Streaming/MimeCodec.h"
#include "vaz/vurozu-core/src/Streaming/MimeType.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace duzuraz::ase {

class ManifestTrack;
class ManifestUrl;

// One encoding of a track: its key (content profile and downloadable id), one URL per CDN, its
// MIME type and codecs, picture and sound facts and nominal bitrate.
class ManifestStream {
public:
    struct NominalBitrateCompare {
        bool operator()(const std::shared_ptr<ManifestStream>& a, const std::shared_ptr<ManifestStream>& b) const {
            return a->getNominalBitrate() < b->getNominalBitrate();
        }
    };

    explicit ManifestStream(const std::shared_ptr<ManifestTrack>& track) : track_(track) {}
    ManifestStream(const ManifestStream&) = delete;
    ManifestStream& operator=(const ManifestStream&) = delete;

    std::shared_ptr<ManifestTrack> getTrack() const { return track_.lock(); }

    const std::string& getStreamKey() const { return streamKey_; }
    void setStreamKey(const std::string& key) { streamKey_ = key; }
    std::vector<std::shared_ptr<const ManifestUrl>>& getUrls() { return urls_; }
    const std::vector<std::shared_ptr<const ManifestUrl>>& getUrls() const { return urls_; }
    // Once playback runs, a CDN's redirect replaces one entry while other threads read the list:
    // those threads take a copy, and the replacement happens under the same lock.
    std::vector<std::shared_ptr<const ManifestUrl>> copyUrls() const;
    // Puts `url` in place of the first entry of that CDN; false when no entry has it.
    bool replaceUrl(const std::string& cdnId, std::shared_ptr<const ManifestUrl> url);
    const MimeType& getMimeType() const { return mimeType_; }
    // Takes the type whole; the codec follows it unless a valid codec was set before (the
    // profile's codec string is more exact than the type's parameter).
    void setMimeType(const MimeType& mime);
    const MimeCodec& getCodec() const { return codec_; }
    void setCodec(const MimeCodec& codec) { codec_ = codec; }
    int32_t getWidth() const { return width_; }
    int32_t getHeight() const { return height_; }
    void setResolution(int32_t width, int32_t height) { width_ = width, height_ = height; }
    int32_t getPixelAspectX() const { return pixelAspectX_; }
    int32_t getPixelAspectY() const { return pixelAspectY_; }
    void setPixelAspect(int32_t x, int32_t y) { pixelAspectX_ = x, pixelAspectY_ = y; }
    std::vector<int32_t>& getChannelCounts() { return channelCounts_; }
    const std::vector<int32_t>& getChannelCounts() const { return channelCounts_; }
    // In kbit/s.
    int32_t getNominalBitrate() const { return nominalBitrate_; }
    void setNominalBitrate(int32_t kbps) { nominalBitrate_ = kbps; }

private:
    std::weak_ptr<ManifestTrack> track_;
    std::string streamKey_;
    mutable std::mutex urlsLock_;
    std::vector<std::shared_ptr<const ManifestUrl>> urls_;
    MimeType mimeType_;
    MimeCodec codec_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t pixelAspectX_ = 1;
    int32_t pixelAspectY_ = 1;
    std::vector<int32_t> channelCounts_;
    int32_t nominalBitrate_ = 0;
};

}  // namespace duzuraz::ase
