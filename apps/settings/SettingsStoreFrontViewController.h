#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXMediaMenuView;
class KRXBindingAdaptor;
class KRXStoreFrontLocale;
class SettingsPreviewView;

// The screen reader's language for a store front's own name ("Deutschland" → "de-DE"), so the
// country is pronounced as its people say it; none for a name not listed.
std::optional<std::string> SettingsStoreFrontSpeechLanguages(const std::string& displayName);

// Chooses the store front (country): one row per store front the store offers, by name, the one
// in force checked. A switch shows the spinner on its row until the store front has changed; a
// refused switch leaves the row as it was. Main thread; the store front's changes may arrive on
// any thread and are taken to the main thread.
class SettingsStoreFrontViewController : public GXViewController,
                                         public GXListViewDataSource,
                                         public GXListViewDelegate {
public:
    static constexpr uint32_t kNoPendingIndex = 2147483647;
    static constexpr uint32_t kNotFound = UINT32_MAX;

    static pf::Ref<SettingsStoreFrontViewController> init();
    SettingsStoreFrontViewController();

    static const char* AvailableStoreFrontsBinding() { return "AvailableStoreFrontsBinding"; }
    static const char* StoreFrontLocaleBinding() { return "StoreFrontLocaleBinding"; }

    GXMediaMenuView* menuView() const { return _menu.get(); }
    const std::vector<pf::Ref<KRXStoreFrontLocale>>& sortedStoreFronts() const { return _sortedStoreFronts; }
    uint32_t currentIndex() const { return _currentIndex; }
    uint32_t pendingIndex() const { return _pendingIndex; }

    void updateBoundStoreLocales();
    void updateBoundCurrentStoreFrontLocale();
    static std::optional<std::string> _accessibilityLanguageForStoreFront(const std::string& displayName) {
        return SettingsStoreFrontSpeechLanguages(displayName);
    }

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

protected:
    ~SettingsStoreFrontViewController() override;

private:
    void _setUp();
    void _reload();

    pf::Ref<GXMediaMenuView> _menu;
    pf::Ref<SettingsPreviewView> _preview;
    pf::Ref<KRXBindingAdaptor> _bindings;
    std::vector<pf::Ref<KRXStoreFrontLocale>> _sortedStoreFronts;
    pf::Ref<KRXStoreFrontLocale> _currentStoreFront;
    uint32_t _currentIndex = kNotFound;
    uint32_t _pendingIndex = kNoPendingIndex;
};
