/*
 * Declares a list page that serves as its own data source and delegate and holds the views it
 * shows together with the privacy flow behind its second row. The switch's state is not a member,
 * because it lives in the settings store and is read from there.
 */
#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

class GXMediaMenuView;
class SettingsPreviewView;
class ZQPrivacyFlow;

// Sending diagnostics and usage data: a switch (fixed on internal builds and in store demo mode)
// and the privacy statement of the data it sends. Main thread.
class SettingsAnalyticsViewController final : public GXViewController,
                                              public GXListViewDataSource,
                                              public GXListViewDelegate {
public:
    // The name under which registerScreen() enters the page's factory.
    static constexpr const char* kClassName = "SettingsAnalyticsViewController";
    // The constructor looks up the privacy flow's bundle by this identifier.
    static constexpr const char* kPrivacyBundle = "com.zelto.onboarding.analyticsdevice";

    SettingsAnalyticsViewController();
    static void registerScreen();

    // Both pointers are borrowed from the references below and are valid no longer than the page.
    GXMediaMenuView* mediaMenuView() const { return _mediaMenuView.get(); }
    SettingsPreviewView* previewView() const { return _preview.get(); }

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

private:
    ~SettingsAnalyticsViewController() override;

    // Filled by the shared menu set-up in the constructor and taken down in the destructor.
    pf::Ref<GXMediaMenuView> _mediaMenuView;
    pf::Ref<SettingsPreviewView> _preview;
    // Set in the constructor if its bundle is found, otherwise empty, so it has to be tested
    // before use.
    pf::Ref<ZQPrivacyFlow> _privacyFlow;
};
