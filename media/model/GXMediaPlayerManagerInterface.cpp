#include "media/model/GXMediaPlayerManagerInterface.h"

#include "media/model/GXMediaPlayer.h"

pf::Ref<GXMediaPlayer> GXMediaPlayerManagerInterface::playerForMediaAssetAtIndexInTrackList(
    int64_t, const std::vector<pf::IRef<GXMediaAsset>>&, pf::Ref<pf::Error>*) {
    return nullptr;
}
