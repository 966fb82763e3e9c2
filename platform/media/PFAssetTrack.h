#pragma once

#include "platform/base/Object.h"

#include <string>

// One track of an asset: its media type ("soun", "vide", "sbtl", "text") and the four-character
// code of its format.
class PFAssetTrack final : public pf::Object {
public:
    PFAssetTrack(int32_t trackID, std::string mediaType, std::string formatSubType, std::string languageCode);

    int32_t trackID() const { return _trackID; }
    const std::string& mediaType() const { return _mediaType; }
    const std::string& formatSubType() const { return _formatSubType; }
    const std::string& languageCode() const { return _languageCode; }
    bool hasMediaCharacteristic(const std::string& characteristic) const;

private:
    ~PFAssetTrack() override = default;
    int32_t _trackID;
    std::string _mediaType;
    std::string _formatSubType;
    std::string _languageCode;
};

inline constexpr const char* PFMediaTypeAudio = "soun";
inline constexpr const char* PFMediaTypeVideo = "vide";
inline constexpr const char* PFMediaTypeSubtitle = "sbtl";
inline constexpr const char* PFMediaTypeText = "text";
inline constexpr const char* PFMediaCharacteristicAudible = "public.audible";
inline constexpr const char* PFMediaCharacteristicVisual = "public.visual";
inline constexpr const char* PFMediaCharacteristicLegible = "public.legible";
