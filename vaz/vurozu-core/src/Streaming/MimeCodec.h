#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace duzuraz::ase {

class MimeType;

// The codecs a MIME type's "codecs" (or extended "codecs*") parameter lists, with the MPEG-4 and
// AVC parameters of each. Parameters are keyed by the entry's position in its type list. Codecs
// of other families are skipped, not refused.
class MimeCodec {
public:
    enum AudioType {
        AUDIO_MP4A = 1,
        AUDIO_EC3 = 2,
    };
    enum VideoType {
        VIDEO_MP4V = 1,
        VIDEO_AVC1 = 2,
        VIDEO_AVC2 = 3,
        VIDEO_SVC1 = 4,
        VIDEO_MVC1 = 5,
        VIDEO_MVC2 = 6,
    };
    struct Mpeg4AudioParameters {
        int32_t objectTypeIndication = 0;
        // Read only when the indication is 0x40.
        int32_t audioObjectType = 0;
    };
    struct Mpeg4VideoParameters {
        int32_t objectTypeIndication = 0;
        // Read only when the indication is 0x20.
        int32_t profileLevelIndication = 0;
    };
    struct AvcParameters {
        uint8_t profile = 0;
        uint8_t constraintFlags = 0;
        uint8_t level = 0;
    };

    MimeCodec() = default;
    // Reads the type's codec list; a type without one gives a valid, empty codec.
    explicit MimeCodec(const MimeType& mime);

    // `extended`: the value is charset'language'list. A codec that cannot be read ends the parse
    // with false; the entries read before it stay. The result becomes the valid flag.
    [[nodiscard]] bool parse(const std::string& codecs, bool extended);
    [[nodiscard]] bool parseMpeg4AudioParams(const std::vector<std::string>& parts, size_t position);
    [[nodiscard]] bool parseMpeg4VideoParams(const std::vector<std::string>& parts, size_t position);
    [[nodiscard]] bool parseAvcParams(const std::vector<std::string>& parts, size_t position);

    bool isValid() const { return valid_; }
    const std::vector<AudioType>& getAudioTypes() const { return audioTypes_; }
    const std::vector<VideoType>& getVideoTypes() const { return videoTypes_; }
    const std::map<size_t, Mpeg4AudioParameters>& getMpeg4AudioParameters() const { return mpeg4Audio_; }
    const std::map<size_t, Mpeg4VideoParameters>& getMpeg4VideoParameters() const { return mpeg4Video_; }
    const std::map<size_t, AvcParameters>& getAvcParameters() const { return avc_; }

private:
    bool readList(const std::string& codecs, bool extended);

    bool valid_ = false;
    std::vector<AudioType> audioTypes_;
    std::vector<VideoType> videoTypes_;
    std::map<size_t, Mpeg4AudioParameters> mpeg4Audio_;
    std::map<size_t, Mpeg4VideoParameters> mpeg4Video_;
    std::map<size_t, AvcParameters> avc_;
};

}  // namespace duzuraz::ase
