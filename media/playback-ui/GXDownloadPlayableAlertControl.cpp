#include "media/playback-ui/GXDownloadPlayableAlertControl.h"

#include "media/model/GXMediaAsset.h"

void GXDownloadPlayableAlertControl::postPlayableAlertForAsset(const pf::Ref<GXMediaAsset>&)
{
}
