#pragma once

#include "Duzuraz/PlaylistBuilder.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>

// What the playlist builder takes from the facade, read afresh for every playlist: the two
// multipliers from a stream's nominal bitrate to its announced peak, the I-frame multiplier, the
// cap on the starting bitrate and the master playlist's key. A figure the applied configuration
// does not hold (none does before a configuration is applied) is the built-in one: 1.5, 1.0,
// 0.3 and 1750 kbps.

// The figures as the applied configuration holds them; none where it holds none.
struct DuzurazAppliedPlaylistFigures {
    std::optional<double> movieNorminalToPeakBandwidthMultiplier;
    std::optional<double> moviePeakBandwidthMultiplier;
    std::optional<double> movieIFrameBandwidthMultiplier;
    std::optional<int64_t> initialBitrateCapKbps;
    std::optional<std::string> masterM3u8Prefix;
};

// The builder's settings: each applied figure where there is one, the built-in one otherwise.
duzuraz::PlaylistBuilder::Settings DuzurazPlaylistSettingsFrom(const DuzurazAppliedPlaylistFigures& applied);

// The builder's settings from the facade as it stands now; what the facade installs as the
// builder's source of settings.
duzuraz::PlaylistBuilder::Settings DuzurazPlaylistSettings();

namespace duzuraz::playlistsettings {

// A facade property as a figure: a number, a number's text, an optional one, or none.
inline std::optional<double> figure(const pf::Value& value) {
    if (value.isString()) {
        const char* text = value.stringValue().c_str();
        char* end = nullptr;
        const double parsed = std::strtod(text, &end);
        if (end == text) return std::nullopt;
        return parsed;
    }
    if (!value.isNumber()) return std::nullopt;
    return value.doubleValue();
}
template <typename T>
std::optional<double> figure(const std::optional<T>& value) {
    if (!value) return std::nullopt;
    return figure(*value);
}
template <typename T>
    requires std::is_arithmetic_v<T>
std::optional<double> figure(T value) {
    return static_cast<double>(value);
}

}  // namespace duzuraz::playlistsettings

// Reads the four figures of `facade` that it has accessors for (named after the configuration's
// values); a facade without an accessor for one leaves it to the built-in figure. An accessor
// answers none (a null value or an empty optional) while no configuration holds its figure.
template <typename Facade>
DuzurazAppliedPlaylistFigures DuzurazAppliedPlaylistFiguresOf(const Facade& facade) {
    using duzuraz::playlistsettings::figure;
    DuzurazAppliedPlaylistFigures applied;
    if constexpr (requires { facade.movieNorminalToPeakBandwidthMultiplier(); })
        applied.movieNorminalToPeakBandwidthMultiplier = figure(facade.movieNorminalToPeakBandwidthMultiplier());
    if constexpr (requires { facade.moviePeakBandwidthMultiplier(); })
        applied.moviePeakBandwidthMultiplier = figure(facade.moviePeakBandwidthMultiplier());
    if constexpr (requires { facade.movieIFrameBandwidthMultiplier(); })
        applied.movieIFrameBandwidthMultiplier = figure(facade.movieIFrameBandwidthMultiplier());
    if constexpr (requires { facade.initialBitrateCapKbps(); })
        if (std::optional<double> cap = figure(facade.initialBitrateCapKbps()))
            applied.initialBitrateCapKbps = static_cast<int64_t>(*cap);
    if constexpr (requires { facade.masterM3u8Prefix(); }) applied.masterM3u8Prefix = facade.masterM3u8Prefix();
    return applied;
}
