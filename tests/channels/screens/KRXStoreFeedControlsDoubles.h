#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/screens/KRXFavoriteButtonMakerInterface.h"
#include "channels/screens/KRXStoreFeedControlsInterface.h"
#include "merchants/GXMerchant.h"
#include "platform/graphics/PFColor.h"
#include "ui/core/controls/GXControl.h"

#include <string>
#include <vector>

namespace vtest {

// A control of a fixed natural size.
class FixedSizeControl final : public GXControl {
public:
    explicit FixedSizeControl(pf::Size size, bool focusable = false) : _size(size) { setAcceptsFocus(focusable); }
    pf::Size sizeThatFits(pf::Size) const override { return _size; }

private:
    // Private because the control is reference counted: it is made with pf::make and goes away
    // with its last reference.
    ~FixedSizeControl() override = default;
    pf::Size _size;
};

// The store catalog's controls, installed for one test: records what the makers ask for and
// answers with fixed-size controls.
class RecordingStoreControls final : public KRXStoreFeedControlsInterface {
public:
    RecordingStoreControls() { setShared(this); }
    // Empties the slot whichever object is in it, so keep only one of these alive at a time.
    ~RecordingStoreControls() { setShared(nullptr); }

    // Set by the test beforehand; left empty, items have no cover art.
    std::vector<pf::IRef<GXImageProxy>> coverArt;
    std::vector<pf::Value> coverArtItems;
    std::vector<KRXStoreMediaBadges> badges;
    std::vector<std::string> criticsRatings;
    // The natural size of the badges control and the size reported as rendered are separate, so a
    // test can make them differ.
    pf::Size badgesSize{100, 26};
    pf::Size renderedBadgesSize{100, 26};

    std::vector<pf::IRef<GXImageProxy>> coverArtForItem(const pf::Value& item) override {
        coverArtItems.push_back(item);
        return coverArt;
    }
    pf::Ref<GXControl> mediaBadgesControl(const KRXStoreMediaBadges& made) override {
        badges.push_back(made);
        return pf::make<FixedSizeControl>(badgesSize);
    }
    pf::Size renderedSizeOfMediaBadges(GXControl&, pf::Size) override { return renderedBadgesSize; }
    pf::Ref<GXControl> criticsRatingForElement(KRXFeedElement& element) override {
        // The prefix tells which of the two entry points was used: an element of type "movie" is
        // kept as "element movie".
        criticsRatings.push_back("element " + element.type());
        return pf::make<FixedSizeControl>(pf::Size{60, 20});
    }
    pf::Ref<GXControl> criticsRatingForDictionary(const pf::Value& dictionary) override {
        criticsRatings.push_back("dictionary " + dictionary["type"].stringValue());
        return pf::make<FixedSizeControl>(pf::Size{60, 20});
    }
};

// The podcast screens' favourite button maker, installed for one test.
class RecordingFavoriteButtonMaker final : public KRXFavoriteButtonMakerInterface {
public:
    RecordingFavoriteButtonMaker() { setShared(this); }
    ~RecordingFavoriteButtonMaker() { setShared(nullptr); }

    std::vector<std::pair<std::string, pf::Value>> asked;

    pf::Ref<GXControl> addToFavoritesButton(const pf::Ref<GXMerchant>& merchant, const pf::Value& favorite) override {
        // A null merchant and one without an identifier are both kept as an empty string.
        asked.emplace_back(merchant ? merchant->identifier().value_or("") : "", favorite);
        return pf::make<FixedSizeControl>(pf::Size{200, 60}, true);
    }
};

}  // namespace vtest
