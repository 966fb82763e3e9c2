/*
 * Declares a list page that is its own data source and delegate, with a small interface between it
 * and the radio service. The page reads and changes advertising through that interface alone, so
 * another implementation can be passed to the constructor and the page then works without the
 * radio client.
 */
#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <memory>

class GXMediaMenuView;
class SettingsPreviewView;

// Radio advertising: limiting ad tracking, resetting the advertising identifier after a
// confirmation, and what the two mean. Main thread.
class SettingsAdTrackingOptionsViewController final : public GXViewController,
                                                      public GXListViewDataSource,
                                                      public GXListViewDelegate {
public:
    static constexpr const char* kClassName = "SettingsAdTrackingOptionsViewController";
    // The values are row positions in section 0 and are compared directly with the path's row, so
    // reordering them reorders the screen.
    enum Row : int32_t { kOptInRow = 0, kResetRow = 1, kLearnMoreRow = 2 };

    // What the page changes of the radio service's advertising.
    class Advertising {
    public:
        // Lets an implementation be destroyed through a pointer to this interface.
        virtual ~Advertising() = default;
        virtual bool admoraOptInStatus() = 0;
        virtual void setAdmoraOptInStatus(bool optedIn) = 0;
        virtual void resetAdvertisingIdentifier() = 0;
    };

    // The process-wide radio client's advertising when none is given.
    explicit SettingsAdTrackingOptionsViewController(std::shared_ptr<Advertising> advertising = nullptr);
    static void registerScreen();

    // The returned pointers are borrowed: the page keeps the references, so a caller must not hold
    // them longer than the page.
    GXMediaMenuView* mediaMenuView() const { return _mediaMenuView.get(); }
    SettingsPreviewView* previewView() const { return _preview.get(); }

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

private:
    // Being private, it keeps outside code from deleting the page directly or placing it on the
    // stack; the page is made with pf::make and held by reference.
    ~SettingsAdTrackingOptionsViewController() override;

    // Not null once the constructor has run. It is shared because an open reset dialog holds it
    // too and may outlast the page.
    std::shared_ptr<Advertising> _advertising;
    pf::Ref<GXMediaMenuView> _mediaMenuView;
    pf::Ref<SettingsPreviewView> _preview;
};
