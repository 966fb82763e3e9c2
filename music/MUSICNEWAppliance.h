#pragma once

#include "platform/foundation/KeyValueObserving.h"
#include "ui/core/appliances/GXAppliance.h"
#include "ui/core/appliances/GXApplianceCategory.h"

#include <optional>
#include <string>
#include <vector>

class MusicMainController;

inline constexpr const char* kMusicApplianceIdentifier = "com.zelto.dorvane.appliance.music";

// The Music entry of the main menu: the user's music in the cloud library, one category ahead of
// whatever store categories its descriptor brings. It keeps no state: the categories are worked
// out anew at every request, from parental controls and what the cloud client offers. Main thread.
class MUSICNEWAppliance : public pf::Object, public GXAppliance, public pf::KeyValueObserving {
public:
    // Category identifiers: the cloud library's own category, the one under which parental
    // controls hide the whole appliance, and the sign-in entry; all three open the cloud library.
    static constexpr const char* kPurchasesCategory = "music-purchases";
    static constexpr const char* kLibraryCategory = "krx-parvel-library";
    static constexpr const char* kMatchSignInCategory = "krx-lumora-match-sign-in";
    static constexpr float kPurchasesCategoryOrder = 50.0f;
    // Descriptor categories ordered at or below this stay out of the Music entry.
    static constexpr float kHighestHiddenDescriptorOrder = 99.0f;
    static constexpr const char* kSearchHistoryClient = "com.zelto.vimmera.lumoramusic";

    explicit MUSICNEWAppliance(pf::Ref<GXApplianceInfo> info);

    // The music main menu over the cloud library, its rows following what the cloud client
    // offers and the user bought.
    static pf::Ref<MusicMainController> musicCloudMainController();
    // The title key of the cloud library's category.
    static std::string purchasesCategoryTitleKey();

    // Empty when parental controls hide the appliance or the store offers no cloud library.
    std::vector<pf::Ref<GXApplianceCategory>> loadCategories();

    // GXAppliance
    const pf::Ref<GXApplianceInfo>& applianceInfo() const override { return _applianceInfo; }
    std::vector<pf::Ref<GXApplianceCategory>> applianceCategories() override { return loadCategories(); }
    // Nothing is kept; observers are told to ask again.
    void invalidateCategories() override;
    std::optional<std::string> identifierForContentAlias(const std::string&) override { return std::nullopt; }
    // Never null: a network alert without a network, the cloud library for its identifiers, an
    // empty controller for any other.
    pf::Ref<GXController> controllerForIdentifierArgs(const std::string& identifier, const pf::Value& args) override;
    // A new MUSICTopShelfController for this appliance.
    pf::Ref<pf::Object> topShelfController() override;
    pf::Ref<GXController> applianceController() override;
    // The play button on the main menu does nothing here.
    bool handlePlayUserInfo(const pf::Value&, const pf::Value&) override { return false; }
    // The store sells music through this appliance.
    bool supportsPurchase() const { return true; }
    std::string localizedSearchTitle() const;
    std::optional<std::string> previewErrorText() const { return std::nullopt; }
    std::optional<std::string> previewErrorSubtext() const { return std::nullopt; }

    // The store front's one songs-menu item named "krx-about-lumora-match", null when there is
    // none or more than one.
    static pf::Value matchStoreCategory();
    // The URL of that item's artwork for the display's height (its plain "url" when no size
    // matches); none without the item or a URL.
    static std::optional<std::string> matchLogoPath();
    // "MusicLumoraMatchSubscribe" while the store front advertises Lumora Match; else none.
    static std::optional<std::string> aboutLumoraMatchDescriptionKey();
    static std::optional<std::string> _descriptionKeyForStoreCategory(const pf::Value& category);
    static constexpr const char* kAboutLumoraMatchItem = "krx-about-lumora-match";

protected:
    ~MUSICNEWAppliance() override;

private:
    const pf::Ref<GXApplianceInfo> _applianceInfo;
};
