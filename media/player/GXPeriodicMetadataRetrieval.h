#pragma once

#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

// The kinds of metadata a stream repeats as it plays (the ID3 frames of internet radio).
using GXPeriodicMetadataType = int32_t;
inline constexpr GXPeriodicMetadataType GXPeriodicMetadataTypeTitle = 0;
inline constexpr GXPeriodicMetadataType GXPeriodicMetadataTypeAlbum = 1;
inline constexpr GXPeriodicMetadataType GXPeriodicMetadataTypeArtist = 2;
inline constexpr GXPeriodicMetadataType GXPeriodicMetadataTypeArtworkURL640 = 3;
inline constexpr GXPeriodicMetadataType GXPeriodicMetadataTypeArtworkURL1280 = 4;
inline constexpr GXPeriodicMetadataType GXPeriodicMetadataTypeArtworkURL1920 = 5;
inline constexpr GXPeriodicMetadataType GXPeriodicMetadataTypeStoreItemID = 6;
inline constexpr GXPeriodicMetadataType GXPeriodicMetadataTypeExplicit = 7;
inline constexpr GXPeriodicMetadataType GXPeriodicMetadataTypeJinglePing = 8;
inline constexpr GXPeriodicMetadataType GXPeriodicMetadataTypeAdPing = 9;

// A value of one kind: a string, a URL, data or a number (a pf::Value), or nothing.
using GXPeriodicMetadataValue = std::variant<std::monostate, std::string, pf::URL, pf::Bytes, pf::Value>;

// A player whose stream carries periodic metadata.
class GXPeriodicMetadataRetrieval {
public:
    using Completion = std::function<void(const GXPeriodicMetadataValue& value)>;

    // The completion runs once: at once on the caller's thread when the answer is known, or on
    // the main thread when the value had to load first.
    virtual void loadPeriodicMetadataOfTypeWithCompletionHandler(GXPeriodicMetadataType type, Completion completion) = 0;
    // The title the stream carries now, when the player knows one.
    virtual std::optional<std::string> periodicMetadataTitle() { return std::nullopt; }

protected:
    ~GXPeriodicMetadataRetrieval() = default;
};
