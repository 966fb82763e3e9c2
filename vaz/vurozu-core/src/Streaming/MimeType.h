#pragma once

#include <map>
#include <string>

namespace duzuraz::ase {

// A MIME type with its parameters, as a content profile or a stream names it
// ("video/mp4; codecs=\"avc1.4D401E,mp4a.40.2\""). Type names are matched exactly; parameter
// names are case-sensitive and the first occurrence of a name wins.
class MimeType {
public:
    enum Type {
        TYPE_NONE = 0,
        TYPE_APPLICATION = 1,
        TYPE_AUDIO = 2,
        TYPE_VIDEO = 3,
        TYPE_TEXT = 4,
        TYPE_MUXED = 5,
        TYPE_IMAGE = 6,
    };

    MimeType() = default;

    // Fails on a missing "/", a top-level type not in the table, an unterminated quoted value or
    // a parameter without "="; the type is then invalid (its top-level type may be stored).
    [[nodiscard]] bool parse(const std::string& text);

    bool isValid() const { return valid_; }
    Type getType() const { return type_; }
    const std::string& getSubtype() const { return subtype_; }
    const std::map<std::string, std::string>& getParameters() const { return parameters_; }
    // The media type of a manifest track: 0 audio, 1 video, 2 text, 3 muxed; -1 for none.
    int getMediaType() const;
    [[nodiscard]] bool getParameter(const std::string& name, std::string& value) const;

private:
    bool valid_ = false;
    Type type_ = TYPE_NONE;
    std::string subtype_;
    std::map<std::string, std::string> parameters_;
};

}  // namespace duzuraz::ase
