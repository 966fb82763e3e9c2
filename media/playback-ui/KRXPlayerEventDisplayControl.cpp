/*
 * Shows playback statistics of a player item as yellow text in a pop-up that changes corner after
 * several shows. The rotation state is shared by all calls, and layout reads the same position
 * code to shift the text. Each layout takes the newest access log event, turns its bit rates into
 * readable units and adds the video size. When that size is not loaded yet, layout asks for it and
 * runs again once the load completes.
 */
#include "media/playback-ui/KRXPlayerEventDisplayControl.h"

#include "platform/base/Format.h"
#include "platform/graphics/PFColor.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerItemLog.h"
#include "ui/controllers/GXPopUpManager.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"

namespace {

constexpr uint32_t kInitialPosition = 9;
constexpr uint32_t kShowsPerCorner = 6;

struct PopUpRotation {
    uint32_t shown = 0;
    uint32_t position = kInitialPosition;
};

// Created on first use and kept for the life of the process, so the count carries over from one
// pop-up to the next.
PopUpRotation& rotation() {
    static PopUpRotation state;
    return state;
}

// The corners in turn: 9, 5, 6, 10.
uint32_t nextPosition(uint32_t position) {
    switch (position) {
    case 5: return 6;
    case 6: return 10;
    case 9: return 5;
    default: return 9;
    }
}

}  // namespace

void KRXPlayerEventDisplayControl::showPlaybackEventPopup(PFPlayerItem* item) {
    PopUpRotation& state = rotation();
    // The first six calls stay at 9; the seventh moves to 5 and sets the count to 0 before its
    // pop-up is posted.
    if (++state.shown > kShowsPerCorner) {
        state.position = nextPosition(state.position);
        state.shown = 0;
    }
    auto control = pf::make<KRXPlayerEventDisplayControl>(item);
    pf::Value options = pf::Value::dictionary(
        {{kGXPopUpPostImmediately, pf::Value(true)}, {kGXPopUpTimeoutValueKey, pf::Value(120.0f)}});
    // Posting and hiding share one identifier, so the pop-up can be removed without keeping a
    // pointer to it.
    GXPopUpManager::sharedInstance()->postPopUpWithControlIdentifierPositionSizeOptions(
        control, kPopUpIdentifier, state.position, pf::Size{0.4, 0.1}, options);
}

void KRXPlayerEventDisplayControl::hidePlaybackEventPopup() {
    GXPopUpManager::sharedInstance()->removePopUpWithIdentifier(kPopUpIdentifier);
}

uint32_t KRXPlayerEventDisplayControl::positionCode() { return rotation().position; }

void KRXPlayerEventDisplayControl::resetPositionForTesting() { rotation() = PopUpRotation{}; }

// The item is not kept alive by the control: its users take a strong reference first and cope with
// null.
KRXPlayerEventDisplayControl::KRXPlayerEventDisplayControl(PFPlayerItem* item)
    : _displayText(pf::make<GXTextControl>()), _playerItem(item) {
    addSubview(_displayText);
    pf::Ref<PFColor> yellow = PFColor::colorWithRGBA(1, 1, 0, 1);
    _textAttrs = GXTextAttributesForFontStyle(16.0f, 0, yellow.get(), 2, 1);
}

KRXPlayerEventDisplayControl::~KRXPlayerEventDisplayControl() = default;

void KRXPlayerEventDisplayControl::_readableBitRateAndUnitsStringForBitsPerSecond(double* value, std::string* units,
                                                                                   double bitsPerSecond) {
    // The limits sit just below the round numbers, so with two decimals 999 reads as 1.00 kbps and
    // 999999 as 1.00 Mbps, while 998 stays in bps.
    if (bitsPerSecond < 999) {
        *value = bitsPerSecond;
        *units = "bps";
    } else if (bitsPerSecond < 999999) {
        *value = bitsPerSecond / 1000;
        *units = "kbps";
    } else {
        *value = bitsPerSecond / 1000000;
        *units = "Mbps";
    }
}

void KRXPlayerEventDisplayControl::_readableBitRateAndUnitsStringForBytesAndDuration(double* value,
                                                                                      std::string* units,
                                                                                      double bytes, double seconds) {
    // Bytes become bits before the division: 1,000,000 bytes in 4 s give 2,000,000 bits per
    // second, shown as 2.00 Mbps. The duration must not be zero, which the caller checks.
    _readableBitRateAndUnitsStringForBitsPerSecond(value, units, bytes * 8 / seconds);
}

pf::Size KRXPlayerEventDisplayControl::videoSize() {
    pf::Ref<PFPlayerItem> item = _playerItem.strongRef();
    if (!item) return {};
    pf::Size size;
    for (const auto& track : item->tracks()) {
        const pf::Ref<PFAssetTrack>& assetTrack = track->assetTrack();
        if (assetTrack && assetTrack->hasMediaCharacteristic(PFMediaCharacteristicVisual) && track->isEnabled()) {
            // The first enabled visual track with a loaded natural size decides the result and
            // ends the loop, replacing any presentation size taken on the way.
            if (assetTrack->statusOfValueForKeyError("naturalSize") == PFKeyValueStatusLoaded) {
                size = assetTrack->naturalSize();
                break;
            }
            // The load may finish after the pop-up is gone, so the handler holds the control
            // weakly. The new layout calls this method again, which can then read the loaded size.
            pf::Weak<KRXPlayerEventDisplayControl> weakSelf(this);
            assetTrack->loadValuesAsynchronouslyForKeysCompletionHandler({"naturalSize"}, [weakSelf] {
                if (pf::Ref<KRXPlayerEventDisplayControl> self = weakSelf.strongRef()) self->setNeedsLayout();
            });
        }
        // Stands in for the natural size while no track has supplied one.
        if (size.width == 0 && size.height == 0) size = item->presentationSize();
    }
    return size;
}

void KRXPlayerEventDisplayControl::layoutSubcontrols() {
    pf::Ref<PFPlayerItemAccessLogEvent> event;
    if (pf::Ref<PFPlayerItem> item = _playerItem.strongRef())
        if (pf::Ref<PFPlayerItemAccessLog> log = item->accessLog(); log && !log->events().empty())
            event = log->events().back();
    // No event reads as zeros.
    auto zero = pf::make<PFPlayerItemAccessLogEvent>();
    // Refers to one of two locals that both live to the end of the method, so the reads below need
    // no null checks.
    const PFPlayerItemAccessLogEvent& e = event ? *event : *zero;

    double observed, indicated, current;
    std::string observedUnits, indicatedUnits, currentUnits;
    _readableBitRateAndUnitsStringForBitsPerSecond(&observed, &observedUnits, e.observedBitrate);
    _readableBitRateAndUnitsStringForBitsPerSecond(&indicated, &indicatedUnits, e.indicatedBitrate);
    _readableBitRateAndUnitsStringForBitsPerSecond(&current, &currentUnits, e.currentObservedBitrate);

    // This blank filler stays when the duration is zero, which would make the division
    // meaningless, or when the average is not above zero.
    std::string average = "\n\t";
    if (e.segmentsDownloadedDuration != 0) {
        double value;
        std::string units;
        _readableBitRateAndUnitsStringForBytesAndDuration(&value, &units, double(e.numberOfBytesTransferred),
                                                          e.segmentsDownloadedDuration);
        if (value > 0) average = pf::format("\navg. bitrate:%.2f%@", value, units);
    }
    pf::Size size = videoSize();
    std::string sizeText = size.width != 0 || size.height != 0 ? pf::format("%0.0f x %0.0f", size.width, size.height) : "";

    std::string text = pf::format(
        "b/w: %.2f%@\n(adv: %.2f%@)%@\ncurrentObservedBitrate: %.2f%@\nswitches: %ld\ndrops: %ld\n stalls: %ld\n%@",
        observed, observedUnits, indicated, indicatedUnits, average, current, currentUnits,
        long(e.numberOfServerAddressChanges), long(e.numberOfDroppedVideoFrames), long(e.numberOfStalls), sizeText);
    _displayText->setTextWithAttributes(text, _textAttrs);

    double w = GXScaleWidthToScreen(288);
    double h = GXScaleHeightToScreen(250);
    uint32_t position = positionCode();
    // Bit 8 of the code shifts the text left and a clear bit 2 shifts it up. So 9 does both, 5
    // only moves up, 10 only moves left, and 6 leaves the text at the origin.
    double x = (position & 8) ? -w / 5 : 0;
    double y = (position & 2) ? 0 : -h / 1.5;
    pf::Point origin = GXScalePointToScreen(pf::Point{x, y});
    _displayText->setFrame(pf::Rect{origin.x, origin.y, w, h});
}
