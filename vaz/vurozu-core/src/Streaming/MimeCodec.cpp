/*
 * Splits a codec list at commas and each item at dots, then picks a reader by the item's first
 * part. A recognised item first adds its type to the audio or video list, and its parameters are
 * then stored under that new index. The audio and video lists count separately, so position 0 may
 * exist in both. The first unreadable item stops the walk, and parse records the outcome in the
 * valid flag.
 */
#include "vaz/vurozu-core/src/Streaming/MimeCodec.h"

#include "vaz/vurozu-core/src/Streaming/FromString.h"
#include "vaz/vurozu-core/src/Streaming/MimeType.h"
#include "vaz/vurozu-core/src/Streaming/StreamingText.h"

#include <utility>

namespace duzuraz::ase {

namespace {

// An MPEG-4 codec item "family.indication[.value]": the indication in hexadecimal and, for
// the one indication that carries it, a decimal second value.
bool readMpeg4(const std::vector<std::string>& parts, int32_t valuedIndication, int32_t& indication,
               int32_t& value) {
    // "mp4a.40.2" gives indication 0x40, which matches the audio caller's valued indication, so
    // the decimal value 2 is read too.
    if (parts.size() < 2 || !fromString(indication, parts[1], std::hex)) return false;
    // With another indication, as in "mp4a.6B", the value stays 0 and further parts are not looked
    // at.
    if (indication != valuedIndication) return true;
    return parts.size() == 3 && fromString(value, parts[2], std::dec);
}

}  // namespace

MimeCodec::MimeCodec(const MimeType& mime) {
    std::string codecs;
    if (mime.getParameter("codecs", codecs))
        (void)parse(codecs, false);  // the result is the valid flag
    else if (mime.getParameter("codecs*", codecs))
        (void)parse(codecs, true);
    else
        valid_ = true;
}

// The lists are not cleared here, so a second call on the same object appends to what the first
// one read.
bool MimeCodec::parse(const std::string& codecs, bool extended) {
    valid_ = readList(codecs, extended);
    return valid_;
}

bool MimeCodec::readList(const std::string& codecs, bool extended) {
    std::string list = codecs;
    if (extended) {
        // The list starts after the second quote: "utf-8'en'avc1.4D401E" leaves "avc1.4D401E".
        // With fewer than two quotes the parse fails.
        size_t first = list.find('\'');
        size_t second = first == std::string::npos ? first : list.find('\'', first + 1);
        if (second == std::string::npos) return false;
        list = list.substr(second + 1);
    }
    static const std::pair<const char*, VideoType> avcFamilies[] = {
        {"avc1", VIDEO_AVC1}, {"avc2", VIDEO_AVC2}, {"svc1", VIDEO_SVC1}, {"mvc1", VIDEO_MVC1}, {"mvc2", VIDEO_MVC2},
    };
    for (const std::string& item : splitTrimmed(list, ',')) {
        std::vector<std::string> parts = splitTrimmed(item, '.');
        // front() needs a non-empty vector, and splitTrimmed returns at least one piece even for
        // empty text. An empty item matches no family and is skipped.
        const std::string& family = parts.front();
        if (family == "mp4a") {
            // The type goes in before its parameters are read, since the index is size() - 1. If
            // the reading then fails, the type stays listed without a parameter entry.
            audioTypes_.push_back(AUDIO_MP4A);
            if (!parseMpeg4AudioParams(parts, audioTypes_.size() - 1)) return false;
        } else if (family == "ec-3") {
            // This family carries no parameters, so its position has no entry in a map.
            audioTypes_.push_back(AUDIO_EC3);
        } else if (family == "mp4v") {
            videoTypes_.push_back(VIDEO_MP4V);
            if (!parseMpeg4VideoParams(parts, videoTypes_.size() - 1)) return false;
        } else {
            for (const auto& [name, type] : avcFamilies) {
                if (family != name) continue;
                videoTypes_.push_back(type);
                if (!parseAvcParams(parts, videoTypes_.size() - 1)) return false;
            }
        }
    }
    return true;
}

bool MimeCodec::parseMpeg4AudioParams(const std::vector<std::string>& parts, size_t position) {
    Mpeg4AudioParameters parameters;
    if (!readMpeg4(parts, 0x40, parameters.objectTypeIndication, parameters.audioObjectType)) return false;
    mpeg4Audio_[position] = parameters;
    return true;
}

bool MimeCodec::parseMpeg4VideoParams(const std::vector<std::string>& parts, size_t position) {
    Mpeg4VideoParameters parameters;
    if (!readMpeg4(parts, 0x20, parameters.objectTypeIndication, parameters.profileLevelIndication)) return false;
    mpeg4Video_[position] = parameters;
    return true;
}

bool MimeCodec::parseAvcParams(const std::vector<std::string>& parts, size_t position) {
    uint32_t word = 0;
    if (parts.size() != 2 || !fromString(word, parts[1], std::hex)) return false;
    // One hexadecimal word holds three bytes, highest first: 4D401E splits into profile 0x4D,
    // constraint flags 0x40 and level 0x1E.
    avc_[position] = AvcParameters{static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8),
                                   static_cast<uint8_t>(word)};
    return true;
}

}  // namespace duzuraz::ase
