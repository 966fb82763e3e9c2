#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"
#include "vaz/vurozu-core/src/Streaming/ContentProfile.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"

#include <cstdint>
#include <string>

namespace duzuraz::zado {
class LanguageEntity;
}

namespace duzuraz::util {

// Packs manifest facts into the strings the client's layers pass each other, converts between the
// streaming engine's error codes and the client's, and keeps the process-wide CDN name table.
class ManifestUtilities {
public:
    // "<profile> <downloadable id>".
    static std::string encodeStreamKey(const std::string& downloadableId, ContentProfile profile);
    // Exactly two blank-separated tokens, else false with the outputs untouched. A profile that
    // is not a number reads as 0.
    [[nodiscard]] static bool parseStreamKey(std::string& downloadableId, ContentProfile& profile,
                                             const std::string& key);

    // "<bcp47>| <iso639-1>| <iso639-2>| <display name>|".
    static std::string encodeLanguage(const std::string& bcp47, const std::string& iso6391, const std::string& iso6392,
                                      const std::string& displayName);
    static std::string encodeLanguage(const zado::LanguageEntity& language);
    // Fails on fewer than four fields (an empty BCP-47 code among them); an empty later field
    // leaves its output as it was.
    [[nodiscard]] static bool parseLanguage(std::string& bcp47, std::string& iso6391, std::string& iso6392,
                                            std::string& displayName, const std::string& encoded);

    static ase::ManifestTrack::Kind convertAudioTrackType(mediacontrol::IMediaControl::AudioTrackType type);
    static mediacontrol::IMediaControl::AudioTrackType convertAudioTrackType(ase::ManifestTrack::Kind kind);

    // "<code>:<message>". A message without a code reads as a device playback error.
    static std::string encodePlaybackFailureMsg(int code, const std::string& message);
    static void parsePlaybackFailureMsg(int& code, std::string& message, const std::string& text);

    // Fixed tables, not inverses of each other: several engine codes share one client code.
    static DZErrors convertASError(int code);
    static int convertDZErr(DZErrors code);

    static void resetCdnNames();
    static void setCdnName(uint32_t cdnId, const std::string& name);
    // An id not yet named is entered with the empty name.
    static std::string getCdnName(uint32_t cdnId);
};

}  // namespace duzuraz::util
