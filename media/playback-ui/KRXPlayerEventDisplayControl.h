#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <string>

class GXTextControl;
class PFPlayerItem;

// A diagnostic pop-up over playback: the bit rates, switches, dropped frames, stalls and video
// size of a player item, from the latest event of its access log, recomputed on every layout.
// It changes corner every seventh time it is shown. Main thread.
class KRXPlayerEventDisplayControl final : public GXControl {
public:
    static constexpr const char* kPopUpIdentifier = "streamSwitch";

    static void showPlaybackEventPopup(PFPlayerItem* item);
    static void hidePlaybackEventPopup();
    // The corner code the next pop-up lays out for (9 at launch).
    static uint32_t positionCode();
    static void resetPositionForTesting();

    explicit KRXPlayerEventDisplayControl(PFPlayerItem* item);

    void layoutSubcontrols() override;
    GXTextControl* displayText() const { return _displayText.get(); }

    // A rate as a value and its unit: "bps" below 999, "kbps" below 999999, else "Mbps".
    static void _readableBitRateAndUnitsStringForBitsPerSecond(double* value, std::string* units, double bitsPerSecond);
    static void _readableBitRateAndUnitsStringForBytesAndDuration(double* value, std::string* units, double bytes,
                                                                  double seconds);

private:
    ~KRXPlayerEventDisplayControl() override;
    pf::Size videoSize();

    pf::Ref<GXTextControl> _displayText;
    pf::Value _textAttrs;
    pf::Weak<PFPlayerItem> _playerItem;
};
