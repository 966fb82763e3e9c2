#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

// What the watch-list service knows of one played item: its kind, its and its show's identifiers,
// and the channel to report instead of the one that played. Read-only.
class QMKPlayActivityMetadata final : public pf::Object {
public:
    enum ContentType : uint32_t { Unknown = 0, Movie = 1, Show = 2, Season = 3, Episode = 4 };

    // Null for a key without ":" (not a play-activity identifier).
    static pf::Ref<QMKPlayActivityMetadata> initWithKeyDictionary(const std::optional<std::string>& key,
                                                                   const pf::Value& dictionary);
    explicit QMKPlayActivityMetadata(const pf::Value& dictionary);

    static uint32_t _contentTypeForString(const std::string& text);

    uint32_t contentType() const { return _contentType; }
    const std::optional<std::string>& externalShowID() const { return _externalShowID; }
    const std::optional<std::string>& canonicalID() const { return _canonicalID; }
    const std::optional<std::string>& canonicalShowID() const { return _canonicalShowID; }
    const std::optional<std::string>& internalLegID() const { return _internalLegID; }
    const std::optional<std::string>& overrideChannelID() const { return _overrideChannelID; }
    const std::optional<bool>& isCurrentEpisode() const { return _isCurrentEpisode; }
    const std::optional<bool>& isShowClosed() const { return _isShowClosed; }

private:
    ~QMKPlayActivityMetadata() override;

    uint32_t _contentType = Unknown;
    std::optional<std::string> _externalShowID;
    std::optional<std::string> _canonicalID;
    std::optional<std::string> _canonicalShowID;
    std::optional<std::string> _internalLegID;
    std::optional<std::string> _overrideChannelID;
    std::optional<bool> _isCurrentEpisode;
    std::optional<bool> _isShowClosed;
};
