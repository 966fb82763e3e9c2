#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <optional>
#include <string>

class GXApplianceInfo;
class GXMediaMenuView;
class GXMenuItem;
class GXMerchant;
class SettingsPreviewView;

// A channel's own page in the Settings application: its parental restriction, cycled in place,
// and, when the channel has an onboarding privacy bundle, a row that opens its privacy statement.
// Made for a channel, or for a main-menu appliance tied to one. Main thread.
class SettingsAppViewController : public GXViewController, public GXListViewDataSource, public GXListViewDelegate {
public:
    static constexpr const char* kClassName = "SettingsAppViewController";

    explicit SettingsAppViewController(pf::Ref<GXMerchant> merchant);
    static pf::Ref<SettingsAppViewController> initWithMerchant(pf::Ref<GXMerchant> merchant);
    // Null when the appliance's channel is not known.
    static pf::Ref<SettingsAppViewController> initWithAppliance(const pf::Ref<GXApplianceInfo>& appliance);
    // Makes the channel pages of the main-menu settings (SettingsScreens); start-up calls it.
    static void registerScreen();

    const pf::Ref<GXMerchant>& merchant() const { return _merchant; }
    const pf::Ref<GXApplianceInfo>& appliance() const { return _appliance; }
    GXMediaMenuView* mediaMenuView() const { return _mediaMenuView.get(); }
    GXListView* list() const;
    // The menu's preview when it is the settings preview (the main menu screen may swap it).
    SettingsPreviewView* previewView() const;

    // The rows; the privacy row is none when the channel names no privacy bundle.
    pf::Ref<GXMenuItem> restrictionsMenuItem();
    pf::Ref<GXMenuItem> privacyMenuItem();

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::string accessibilityLabel() const override;

protected:
    ~SettingsAppViewController() override;
    void reloadList();
    // The instruction text under the preview, in the theme's prompt attributes.
    void setInstructionText(std::optional<std::string> text);

private:
    void setAppliance(pf::Ref<GXApplianceInfo> appliance);
    void selectRestrictions();
    // The channel's onboarding bundle, by its privacy dictionary; "" when it names none.
    std::string privacyBundleIdentifier() const;

    pf::Ref<GXMerchant> _merchant;
    pf::Ref<GXApplianceInfo> _appliance;
    pf::Ref<GXMediaMenuView> _mediaMenuView;
};
