#pragma once

#include "platform/services/KRXFamilyDetailsResponse.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXAuthenticationController;
class GXMediaMenuView;
class GXMenuItem;
class KRXBindingAdaptor;
class KRXParvelAccountManager;
class QVAccount;
class SettingsPreviewView;

// The store accounts: sign the active one out, add one, switch to another or remove it, and
// switch to the store account linked to a member of the cloud account's family. While a cloud
// sync runs every row is dimmed and refuses. Account names never reach the log. Main thread;
// the store's changes may arrive on any thread and are taken to the main thread.
class SettingsStoreAccountManagementController : public GXViewController,
                                                 public GXListViewDataSource,
                                                 public GXListViewDelegate {
public:
    enum FamilyCheckState : int32_t { kFamilyLoaded = 0, kFamilyLoading, kNoFamily, kFamilyNeedsSignIn,
                                      kFamilyUnavailable };
    enum Section : int32_t { kAccountSection = 0, kFamilySection, kOtherAccountsSection };
    // More accounts than this and no further one can be added.
    static constexpr size_t kMaximumAccounts = 4;

    static pf::Ref<SettingsStoreAccountManagementController> init() { return initWithFamilyDetailsResponse(nullptr); }
    // Without a response the family is fetched.
    static pf::Ref<SettingsStoreAccountManagementController> initWithFamilyDetailsResponse(
        pf::Ref<KRXFamilyDetailsResponse> response);
    SettingsStoreAccountManagementController();

    static const char* PurchaseSyncStatusBinding() { return "PurchaseSyncStatusBinding"; }
    static const char* MusicSyncStatusBinding() { return "MusicSyncStatusBinding"; }
    static const char* ActiveStoreAccountBinding() { return "ActiveStoreAccountBinding"; }

    GXMediaMenuView* menuView() const { return _menu.get(); }
    SettingsPreviewView* previewView() const { return _preview.get(); }
    const std::vector<pf::Ref<QVAccount>>& accounts() const { return _accounts; }
    const std::optional<std::vector<KRXFamilyMember>>& familyAccounts() const { return _familyAccounts; }
    const std::optional<std::vector<KRXFamilyMember>>& distinctLumoraFamilyAccounts() const {
        return _distinctLumoraFamilyAccounts;
    }
    const pf::Ref<QVAccount>& preferredAccount() const { return _preferredAccount; }
    int32_t familyCheckState() const { return _familyCheckState; }
    bool parvelReauthAttempted() const { return _parvelReauthAttempted; }

    static std::optional<std::vector<KRXFamilyMember>> _distinctLumoraFamilyAccountsFromFamilyMembers(
        const std::vector<KRXFamilyMember>& members);

    void updateBoundSyncStatus();
    void updateBoundActiveStoreAccount();
    void _refresh();

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listWillFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    void controlWasActivated() override;
    std::string accessibilityLabel() const override;

protected:
    ~SettingsStoreAccountManagementController() override;

private:
    void _setUp(pf::Ref<KRXFamilyDetailsResponse> response);
    GXListView* _list() const;
    void _fetchFamilyDetails();
    void _processFamilyDetailsResponse(const pf::Ref<KRXFamilyDetailsResponse>& response);
    std::vector<pf::Ref<QVAccount>> _filterFamilyMembersFromAccounts(std::vector<pf::Ref<QVAccount>> accounts) const;
    int32_t _familyRowCount() const;
    pf::Ref<GXControl> _menuItemForFamilyMember(const KRXFamilyMember& member) const;
    pf::Ref<GXControl> _accountRow(const pf::Ref<QVAccount>& account);
    void _selectFamilyMember(const KRXFamilyMember& member);
    void _signInToCloudAccount();
    void _removeAccount(const pf::Ref<QVAccount>& account);
    pf::Ref<GXController> _authControllerWithAccount(pf::Ref<QVAccount> account) const;
    pf::Ref<GXController> _authControllerWithUsername(const std::string& name) const;
    void _push(pf::Ref<GXController> screen);
    void _setHelp(std::optional<std::string> text);

    pf::Ref<GXMediaMenuView> _menu;
    pf::Ref<SettingsPreviewView> _preview;
    pf::Ref<KRXBindingAdaptor> _bindings;
    // The delete buttons' bindings to their rows' focus, one per button.
    std::vector<pf::Ref<KRXBindingAdaptor>> _rowBindings;
    pf::Ref<KRXParvelAccountManager> _parvelAccountManager;
    std::vector<pf::Ref<QVAccount>> _accounts;
    std::optional<std::vector<KRXFamilyMember>> _familyAccounts;
    std::optional<std::vector<KRXFamilyMember>> _distinctLumoraFamilyAccounts;
    pf::Ref<QVAccount> _preferredAccount;
    int32_t _familyCheckState = kFamilyLoading;
    bool _parvelReauthAttempted = false;
    uint64_t _fetchGeneration = 0;
};
