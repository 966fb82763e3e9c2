#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>

// One section of the radio history list: a station's played tracks (its name), or the wish list
// (no name).
class KRXHistorySectionData final : public pf::Object {
public:
    explicit KRXHistorySectionData(std::optional<std::string> stationName = std::nullopt) : _name(std::move(stationName)) {}

    const std::optional<std::string>& name() const { return _name; }
    void setName(std::optional<std::string> name) { _name = std::move(name); }
    // The section's items, an array of objects; null until the first is added.
    const pf::Value& tracks() const { return _tracks; }
    void setTracks(pf::Value tracks) { _tracks = std::move(tracks); }
    void addTrack(pf::Value track) {
        if (!_tracks.isArray()) _tracks = pf::Value::array();
        _tracks.append(std::move(track));
    }

private:
    ~KRXHistorySectionData() override = default;

    std::optional<std::string> _name;
    pf::Value _tracks;
};
