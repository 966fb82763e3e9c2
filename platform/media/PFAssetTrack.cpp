#include "platform/media/PFAssetTrack.h"

PFAssetTrack::PFAssetTrack(int32_t trackID, std::string mediaType, std::string formatSubType,
                           std::string languageCode)
    : _trackID(trackID),
      _mediaType(std::move(mediaType)),
      _formatSubType(std::move(formatSubType)),
      _languageCode(std::move(languageCode)) {}

bool PFAssetTrack::hasMediaCharacteristic(const std::string& characteristic) const {
    if (characteristic == PFMediaCharacteristicAudible) return _mediaType == PFMediaTypeAudio;
    if (characteristic == PFMediaCharacteristicVisual) return _mediaType == PFMediaTypeVideo;
    if (characteristic == PFMediaCharacteristicLegible)
        return _mediaType == PFMediaTypeSubtitle || _mediaType == PFMediaTypeText;
    return false;
}
