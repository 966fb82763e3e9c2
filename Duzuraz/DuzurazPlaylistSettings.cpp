#include "Duzuraz/DuzurazPlaylistSettings.h"

#include "Duzuraz/Duzuraz.h"

// The reader skips a figure its facade has no accessor for; the box's own facade must have them
// all, or an applied configuration would silently never reach the playlists.
static_assert(requires(const Duzuraz& facade) {
    facade.movieNorminalToPeakBandwidthMultiplier();
    facade.moviePeakBandwidthMultiplier();
    facade.movieIFrameBandwidthMultiplier();
    facade.initialBitrateCapKbps();
    facade.masterM3u8Prefix();
});

duzuraz::PlaylistBuilder::Settings DuzurazPlaylistSettingsFrom(const DuzurazAppliedPlaylistFigures& applied) {
    duzuraz::PlaylistBuilder::Settings settings;
    // The builder computes in single precision, as the playback side does when it maps a
    // reported peak back to a stream.
    if (applied.movieNorminalToPeakBandwidthMultiplier)
        settings.norminalToPeakBandwidthMultiplier =
            static_cast<float>(*applied.movieNorminalToPeakBandwidthMultiplier);
    if (applied.moviePeakBandwidthMultiplier)
        settings.peakBandwidthMultiplier = static_cast<float>(*applied.moviePeakBandwidthMultiplier);
    if (applied.movieIFrameBandwidthMultiplier)
        settings.iFrameBandwidthMultiplier = static_cast<float>(*applied.movieIFrameBandwidthMultiplier);
    if (applied.initialBitrateCapKbps)
        settings.initialBitrateCapKbps = static_cast<int32_t>(*applied.initialBitrateCapKbps);
    if (applied.masterM3u8Prefix) settings.masterM3u8Prefix = *applied.masterM3u8Prefix;
    return settings;
}

duzuraz::PlaylistBuilder::Settings DuzurazPlaylistSettings() {
    return DuzurazPlaylistSettingsFrom(DuzurazAppliedPlaylistFiguresOf(*Duzuraz::sharedInstance()));
}
