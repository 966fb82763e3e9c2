#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <array>
#include <atomic>
#include <optional>
#include <vector>

class GXControl;
class KRXFeedElement;
class PFColor;

// What a media-badge strip shows, read from a page: each part left out is not set on the strip.
struct KRXStoreMediaBadges {
    pf::Ref<PFColor> color;
    // Widescreen, HD, SuperHD and 1080p, when the page names a video format the strip knows.
    std::optional<std::array<bool, 4>> videoFormat;
    bool dolbyDigital = false;
    bool closedCaption = false;
    // Insert index ("%d") to picture (KRXImage); none for a page dictionary.
    std::optional<pf::Value> additionalBadges;
    bool displaysBottomLineText = false;
};

// The store catalog's controls that channel pages show: an item's cover art, the media-badge
// strip and the critics' rating. The store catalog installs it; without it channel pages show
// no cover art, badges or critics' rating.
class KRXStoreFeedControlsInterface {
public:
    virtual std::vector<pf::IRef<GXImageProxy>> coverArtForItem(const pf::Value& item) = 0;
    virtual pf::Ref<GXControl> mediaBadgesControl(const KRXStoreMediaBadges& badges) = 0;
    // The size the strip's badges take within the box, which its frame may exceed.
    virtual pf::Size renderedSizeOfMediaBadges(GXControl& badges, pf::Size maximum) = 0;
    virtual pf::Ref<GXControl> criticsRatingForElement(KRXFeedElement& element) = 0;
    virtual pf::Ref<GXControl> criticsRatingForDictionary(const pf::Value& dictionary) = 0;

    // Not owned; may be none.
    static KRXStoreFeedControlsInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXStoreFeedControlsInterface* controls) {
        sharedSlot().store(controls, std::memory_order_release);
    }

protected:
    ~KRXStoreFeedControlsInterface() = default;

private:
    static std::atomic<KRXStoreFeedControlsInterface*>& sharedSlot() {
        static std::atomic<KRXStoreFeedControlsInterface*> slot{nullptr};
        return slot;
    }
};
