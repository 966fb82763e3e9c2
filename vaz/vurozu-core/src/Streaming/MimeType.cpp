/*
 * Reads "type/subtype" and then walks the parameters from one semicolon to the next. Each pass of
 * the loop takes one name and value and leaves the position of the following semicolon, or npos at
 * the end. The valid flag is cleared first and set only on the two successful exits, so parameters
 * gathered before a failure can remain on an invalid type.
 */
#include "vaz/vurozu-core/src/Streaming/MimeType.h"

#include "vaz/vurozu-core/src/Streaming/StreamingText.h"

namespace duzuraz::ase {

namespace {

const std::map<std::string, MimeType::Type>& typesMap() {
    static const std::map<std::string, MimeType::Type> types = {
        {"application", MimeType::TYPE_APPLICATION}, {"audio", MimeType::TYPE_AUDIO},
        {"video", MimeType::TYPE_VIDEO},             {"text", MimeType::TYPE_TEXT},
        {"muxed", MimeType::TYPE_MUXED},             {"image", MimeType::TYPE_IMAGE},
    };
    return types;
}

constexpr size_t npos = std::string::npos;

}  // namespace

bool MimeType::parse(const std::string& text) {
    valid_ = false;
    subtype_.clear();
    parameters_.clear();
    size_t slash = text.find('/');
    if (slash == npos) return false;
    auto entry = typesMap().find(trimBlanks(text.substr(0, slash)));
    if (entry == typesMap().end()) return false;
    type_ = entry->second;

    // In "video/mp4; codecs=..." the slash is at 5 and the semicolon at 9, so the subtype is the
    // three characters "mp4".
    size_t delimiter = text.find_first_of(" \t;", slash);
    subtype_ = trimBlanks(text.substr(slash + 1, delimiter == npos ? npos : delimiter - slash - 1));
    if (delimiter == npos) return valid_ = true;
    size_t next = text.find(';', delimiter);

    while (next != npos) {
        size_t start = next;
        size_t equals = text.find('=', start + 1);
        // Because an equals sign must come before the next semicolon, a trailing semicolon, as in
        // "video/mp4;", also fails the parse.
        size_t following = text.find(';', start + 1);
        // A parameter without "=" makes the whole type unreadable.
        if (equals == npos || (following != npos && following < equals)) return false;
        std::string name = trimBlanks(text.substr(start + 1, equals - start - 1));

        std::string value;
        size_t valueStart = text.find_first_not_of(" \t", equals + 1);
        if (valueStart == npos) {
            next = npos;
        } else if (text[valueStart] == ';') {
            next = valueStart;
        } else if (text[valueStart] == '"') {
            // A quoted value may hold semicolons and commas. A quote preceded by a backslash does
            // not close it.
            size_t close = text.find('"', valueStart + 1);
            while (close != npos && text[close - 1] == '\\') close = text.find('"', close + 1);
            if (close == npos) return false;
            value = text.substr(valueStart + 1, close - valueStart - 1);
            // The search resumes at the closing quote, so semicolons inside the value do not start
            // a parameter.
            next = text.find(';', close);
        } else {
            next = text.find(';', valueStart);
            value = trimBlanks(text.substr(valueStart, next == npos ? npos : next - valueStart));
        }
        // Drops the escape marks, so a\"b becomes a"b; unquoted values lose their backslashes as
        // well.
        std::erase(value, '\\');
        parameters_.emplace(name, value);
    }
    return valid_ = true;
}

// Images count as video and application types as text. The valid flag is not consulted, so callers
// check isValid() themselves.
int MimeType::getMediaType() const {
    switch (type_) {
    case TYPE_AUDIO: return 0;
    case TYPE_VIDEO:
    case TYPE_IMAGE: return 1;
    case TYPE_APPLICATION:
    case TYPE_TEXT: return 2;
    case TYPE_MUXED: return 3;
    case TYPE_NONE: break;
    }
    return -1;
}

bool MimeType::getParameter(const std::string& name, std::string& value) const {
    auto entry = parameters_.find(name);
    // An absent name leaves the caller's value untouched.
    if (entry == parameters_.end()) return false;
    value = entry->second;
    return true;
}

}  // namespace duzuraz::ase
