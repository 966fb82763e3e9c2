#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-core/src/XML/DfxpParser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace duzuraz::zado {
class CdnEntity;
class TimedTextTrackEntity;
class IPlaydataPersistor;
}  // namespace duzuraz::zado

namespace duzuraz::mediacontrol {

// The subtitle side of one playback: which subtitle track is open under which stream id, and how
// long subtitles have been shown, reported to the play-data persistor. It takes no lock: the
// session engine keeps its calls from overlapping.
class SubtitleManager {
public:
    // What the session engine hears from the manager.
    class SubtitleListener {
    public:
        virtual ~SubtitleListener() = default;
        virtual void showSubtitle(const xml::DfxpParser::Subtitle& subtitle) = 0;
        virtual void removeSubtitle(const xml::DfxpParser::Subtitle& subtitle) = 0;
        virtual void subtitlesDidStartLoad() = 0;
        virtual void subtitlesDidFinishLoad(void* subtitles) = 0;
        virtual void subtitlesDidFailWithError(int trackIndex, DZErrors error) = 0;
    };

    explicit SubtitleManager(SubtitleListener* listener) : listener_(listener) {}
    SubtitleManager(const SubtitleManager&) = delete;
    SubtitleManager& operator=(const SubtitleManager&) = delete;
    ~SubtitleManager();

    // Index -1 changes nothing; another index replaces the open track without closing it.
    bool Open(int trackIndex, bool flag, std::string streamId);
    bool Close();
    // Reports current - start of subtitle time at `current` (milliseconds) while a track is open.
    bool updatePTS(uint64_t currentPts, uint64_t startPts);

    // Hooks kept for ranking a track's URLs by CDN; they change nothing yet.
    void rankUrls(const zado::TimedTextTrackEntity& track,
                  const std::shared_ptr<const std::vector<std::shared_ptr<zado::CdnEntity>>>& cdns);
    void clearUrls() {}

    void setPlaydataPersistor(std::shared_ptr<zado::IPlaydataPersistor> persistor);

    SubtitleListener* listener() const { return listener_; }
    int trackIndex() const { return trackIndex_; }
    bool openFlag() const { return openFlag_; }
    const std::string& streamId() const { return streamId_; }
    uint64_t lastPts() const { return lastPts_; }

private:
    SubtitleListener* listener_;
    int32_t trackIndex_ = -1;
    bool openFlag_ = false;
    std::string streamId_;
    uint64_t lastPts_ = 0;
    std::shared_ptr<zado::IPlaydataPersistor> persistor_;
};

}  // namespace duzuraz::mediacontrol
