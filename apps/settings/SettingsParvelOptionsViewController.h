/*
 * Declares a page that serves as data source and delegate for its own list, so rows and selections
 * are handled in one object. It can be opened by class name once registerScreen() has run.
 */
#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <optional>
#include <string>

class GXAuthenticationManager;
class GXMediaMenuView;
class KRXImagePreviewView;
namespace pf {
class Notification;
}

// The cloud account's page in the Settings application: signing in or out, the cloud photo
// settings and the account's privacy statement. It follows the account's sign-ins and sign-outs.
// Main thread.
class SettingsParvelOptionsViewController final : public GXViewController,
                                                  public GXListViewDataSource,
                                                  public GXListViewDelegate {
public:
    static constexpr const char* kClassName = "SettingsParvelOptionsViewController";
    static constexpr const char* kPrivacyBundle = "com.zelto.onboarding.zeltoid";
    // The values are the list's section indices. A new section also needs changes to the section
    // count, the row range check, the row builder and the selection method.
    enum Section : int32_t { kAccountSection = 0, kPhotosSection = 1, kPrivacySection = 2 };

    SettingsParvelOptionsViewController();
    static void registerScreen();

    GXMediaMenuView* mediaMenuView() const { return _mediaMenuView.get(); }
    KRXImagePreviewView* previewView() const { return _preview.get(); }

    // Empty while there is no current account or its options are not set.
    std::optional<std::string> _currentAccountName() const;
    void _accountActivity(pf::Notification* notification);

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

private:
    // Private, because the page is reference counted and is destroyed by its last release, not by
    // a direct delete.
    ~SettingsParvelOptionsViewController() override;
    void signIn();

    // May be null; the methods that use it check first.
    pf::Ref<GXAuthenticationManager> _manager;
    pf::Ref<GXMediaMenuView> _mediaMenuView;
    pf::Ref<KRXImagePreviewView> _preview;
};
