/*
 * Answers what kind of media one track holds and whether its picture size is known. The media
 * layer reports the size through setNaturalSize, while a load fetches nothing itself: it takes one
 * turn of the main queue and then settles the outcome. The status is worked out from the size and
 * the failure flag on each call, so no separate status has to be kept in step.
 */
#include "platform/media/PFAssetTrack.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/media/PFAsset.h"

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

void PFAssetTrack::setNaturalSize(pf::Size size) {
    _naturalSize = size;
    // A size of 0 by 0 leaves an earlier failure standing; 1280 by 720 clears it, so a size learnt
    // after a failed load still turns the key to loaded.
    if (size.width > 0 && size.height > 0) _sizeLoadFailed = false;
}

int PFAssetTrack::statusOfValueForKeyError(const std::string& key, pf::Ref<pf::Error>* error) const {
    if (error) *error = nullptr;
    if (key != "naturalSize") {
        if (error) *error = pf::Error::withDescription(PFMediaErrorDomain, PFMediaErrorUnsupportedKey, "A track loads only its natural size.");
        return PFKeyValueStatusFailed;
    }
    if (_naturalSize.width > 0 && _naturalSize.height > 0) return PFKeyValueStatusLoaded;
    if (_sizeLoadFailed) {
        if (error) *error = pf::Error::withDescription(PFMediaErrorDomain, PFMediaErrorNotPlayable, "The track has no picture size.");
        return PFKeyValueStatusFailed;
    }
    return PFKeyValueStatusUnknown;
}

void PFAssetTrack::loadValuesAsynchronouslyForKeysCompletionHandler(const std::vector<std::string>&,
                                                                    std::function<void()> completion) {
    pf::Ref<PFAssetTrack> protectedThis(this);  // the completion reads the track's outcome
    pf::DispatchQueue::main()->async([protectedThis, completion = std::move(completion)] {
        // The size is looked at when the block runs and before the completion is called, so a
        // completion that asks for the status finds loaded or failed, not unknown.
        if (protectedThis->_naturalSize.width <= 0 || protectedThis->_naturalSize.height <= 0)
            protectedThis->_sizeLoadFailed = true;
        if (completion) completion();
    });
}
