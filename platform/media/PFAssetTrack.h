#pragma once

#include "platform/base/Error.h"
#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <functional>
#include <string>
#include <vector>

// One track of an asset: its media type ("soun", "vide", "sbtl", "text") and the four-character
// code of its format. A video track's picture size ("naturalSize") is known once the media was
// opened far enough to see it; the one loadable key keeps the asset's load shape. Main thread.
class PFAssetTrack final : public pf::Object {
public:
    PFAssetTrack(int32_t trackID, std::string mediaType, std::string formatSubType, std::string languageCode);

    int32_t trackID() const { return _trackID; }
    const std::string& mediaType() const { return _mediaType; }
    const std::string& formatSubType() const { return _formatSubType; }
    const std::string& languageCode() const { return _languageCode; }
    bool hasMediaCharacteristic(const std::string& characteristic) const;

    // Zero until known.
    pf::Size naturalSize() const { return _naturalSize; }
    // For the media layer: what opening the stream found.
    void setNaturalSize(pf::Size size);
    // "naturalSize" is loaded once a size is known; other keys are unsupported and fail.
    int statusOfValueForKeyError(const std::string& key, pf::Ref<pf::Error>* error = nullptr) const;
    // The completion runs later on the main queue, once; a size learnt by then counts, else the
    // key has failed: nothing else will tell the track its size.
    void loadValuesAsynchronouslyForKeysCompletionHandler(const std::vector<std::string>& keys,
                                                          std::function<void()> completion);

private:
    ~PFAssetTrack() override = default;
    int32_t _trackID;
    std::string _mediaType;
    std::string _formatSubType;
    std::string _languageCode;
    pf::Size _naturalSize;
    bool _sizeLoadFailed = false;
};

inline constexpr const char* PFMediaTypeAudio = "soun";
inline constexpr const char* PFMediaTypeVideo = "vide";
inline constexpr const char* PFMediaTypeSubtitle = "sbtl";
inline constexpr const char* PFMediaTypeText = "text";
inline constexpr const char* PFMediaCharacteristicAudible = "public.audible";
inline constexpr const char* PFMediaCharacteristicVisual = "public.visual";
inline constexpr const char* PFMediaCharacteristicLegible = "public.legible";
