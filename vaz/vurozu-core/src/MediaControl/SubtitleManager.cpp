/*
 * Keeps the open subtitle track's index and stream id and turns position updates into play-data
 * reports. Open fills this state, updatePTS reads it and Close clears it; the persistor is set
 * separately and stays through a Close.
 */
#include "vaz/vurozu-core/src/MediaControl/SubtitleManager.h"

#include "vaz/vurozu-core/src/Base/Ticks.h"
#include "vaz/vurozu-core/src/ZADO/IPlaydataPersistor.h"

namespace duzuraz::mediacontrol {

SubtitleManager::~SubtitleManager() = default;

bool SubtitleManager::Open(int trackIndex, bool flag, std::string streamId) {
    if (trackIndex == -1) return true;
    openFlag_ = flag;
    streamId_ = std::move(streamId);
    trackIndex_ = trackIndex;
    return true;
}

bool SubtitleManager::Close() {
    streamId_.clear();
    lastPts_ = 0;
    trackIndex_ = -1;
    return true;
}

bool SubtitleManager::updatePTS(uint64_t currentPts, uint64_t startPts) {
    // Having nothing to report counts as success. Otherwise a position of 5000 with a start of
    // 2000 reports 3000 ms of subtitle time at 5000.
    if (trackIndex_ == -1 || !persistor_ || streamId_.empty() || currentPts == startPts) return true;
    persistor_->update(IMediaControl::TIMED_TEXT, streamId_, Ticks(true, currentPts - startPts, Ticks::kUnitMilliseconds),
                       Ticks(true, currentPts, Ticks::kUnitMilliseconds));
    lastPts_ = currentPts;
    return true;
}

void SubtitleManager::rankUrls(const zado::TimedTextTrackEntity& track,
                               const std::shared_ptr<const std::vector<std::shared_ptr<zado::CdnEntity>>>& cdns) {
    (void)track, (void)cdns;
}

void SubtitleManager::setPlaydataPersistor(std::shared_ptr<zado::IPlaydataPersistor> persistor) {
    persistor_ = std::move(persistor);
}

}  // namespace duzuraz::mediacontrol
