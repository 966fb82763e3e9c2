#pragma once

#include "media/model/GXMediaPlayerTypes.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/media/doubles/PlayerDoubles.h"

#include <vector>

namespace yttest {

// The channel's video player as the tests script it: it keeps the list and the index it is given
// and tells of a new current video, an end and its state as a real one does.
class VideoPlayer final : public ScriptedPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::ytVideo()}; }
    static bool allowMultiplePlayers() { return true; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return true; }

    bool setMediaAtIndexInTrackList(int64_t i, const AssetList& l, pf::Ref<pf::Error>*) override {
        index = i, list = l, item = l[size_t(i)];
        return true;
    }
    int64_t mediaIndex() const override { return index; }
    bool isPlaylistDynamic() const override { return dynamic; }
    void setIsPlaylistDynamic(bool d) override { dynamic = d; }
    int32_t playlistEndAction() const override { return endAction; }
    void setPlaylistEndAction(int32_t a) override { endAction = a; }
    void appendMediaList(const AssetList& l) override { list.insert(list.end(), l.begin(), l.end()); }
    bool nextMedia() override { return advance(), true; }
    void resetToBeginning() override { ++resets; }
    pf::Ref<pf::Object> currentVideoFrame() const override { return frame; }
    int32_t repeatMode() const override { return repeat; }

    void advance() {
        item = list[size_t(++index)];
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, this);
    }
    void end() { pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPPlaybackEnded, this); }

    int64_t index = 0;
    bool dynamic = false;
    int32_t endAction = 0, repeat = 0;
    int resets = 0;
    pf::Ref<pf::Object> frame = pf::make<pf::Object>();
};

}  // namespace yttest
