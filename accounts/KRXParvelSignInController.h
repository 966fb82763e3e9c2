#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>

class GXMediaMenuView;
class KRXParvelSignInHeaderView;

// The small dialog before a first cloud sign-in: with a store account signed in it offers that
// account's credentials (first row) or others (second row); without one a single "sign in" row.
// `response` is the choice: -1 when left with Menu, 0 the first row, 1 the second.
class KRXParvelSignInController final : public GXViewController,
                                        public GXListViewDataSource,
                                        public GXListViewDelegate {
public:
    static constexpr const char* kDialogIdentifier = "ParvelSignIn";
    static constexpr float kRowHeight = 52;

    explicit KRXParvelSignInController(bool suppressSignInDialog = false);

    bool suppressSignInDialog() const { return _suppressSignInDialog; }
    // False when told to keep quiet and there are no store credentials to offer.
    bool canDisplay() const { return _canDisplay; }
    bool haveZeltoID() const { return _haveZeltoID; }
    int32_t response() const { return _response; }

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    KRXParvelSignInHeaderView* header() const { return _header.get(); }

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

protected:
    ~KRXParvelSignInController() override;

private:
    bool _suppressSignInDialog = false;
    bool _canDisplay = true;
    bool _haveZeltoID = false;
    int32_t _response = -1;
    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<KRXParvelSignInHeaderView> _header;
};
