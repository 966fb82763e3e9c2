#include "apps/settings/SettingsStoreAccountManagementController.h"

#include "apps/settings/SettingsRowBinding.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "accounts/GXUserPasswordAuthenticationController.h"
#include "accounts/KRXParvelAccount.h"
#include "accounts/VQLumoraStoreAccount.h"
#include "platform/base/Format.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXParvelAccountManager.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "apps/settings/SettingsMenuScreen.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsStoreOptionsViewController.h"
#include "apps/settings/SettingsStrings.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXActionButtonMenuItem.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <algorithm>
#include <set>

namespace {

constexpr int32_t kLimitSound = 18;
constexpr int kFamilyAnswered = 200;
constexpr int kFamilySignInAgain = 401;

bool menusDisabled() { return SettingsStoreOptionsViewController::_shouldDisableMenus(); }

}  // namespace

pf::Ref<SettingsStoreAccountManagementController> SettingsStoreAccountManagementController::initWithFamilyDetailsResponse(
    pf::Ref<KRXFamilyDetailsResponse> response) {
    auto screen = pf::make<SettingsStoreAccountManagementController>();
    screen->_setUp(std::move(response));
    return screen;
}

SettingsStoreAccountManagementController::SettingsStoreAccountManagementController() = default;

SettingsStoreAccountManagementController::~SettingsStoreAccountManagementController() {
    if (_bindings) _bindings->releaseBindingAdaptor();
    for (auto& binding : _rowBindings) binding->releaseBindingAdaptor();
    SettingsTearDownMenuScreen(_menu);
}

void SettingsStoreAccountManagementController::_setUp(pf::Ref<KRXFamilyDetailsResponse> response) {
    SettingsSetUpMenuScreen(*this, SettingsLocalizedString("WQUSettingMusicStoreAccounts"), _menu, _preview);

    if (response) _processFamilyDetailsResponse(response);
    else _fetchFamilyDetails();

    _bindings = pf::make<KRXBindingAdaptor>();
    pf::Weak<SettingsStoreAccountManagementController> weak(this);
    auto syncChanged = [weak] {
        KRXPerformBlockOnMainThread([weak] {
            if (auto screen = weak.strongRef()) screen->updateBoundSyncStatus();
        });
    };
    auto cloud = KRXCloudDataClient::cloudDataClient();
    _bindings->establishBinding(PurchaseSyncStatusBinding(), *cloud, "purchaseSyncStatus", pf::Value(), syncChanged);
    _bindings->establishBinding(MusicSyncStatusBinding(), *cloud, "musicSyncStatus", pf::Value(), syncChanged);
    _refresh();
}

GXListView* SettingsStoreAccountManagementController::_list() const { return _menu ? _menu->list() : nullptr; }

std::string SettingsStoreAccountManagementController::accessibilityLabel() const {
    return _menu ? _menu->accessibilityLabel() : GXViewController::accessibilityLabel();
}

void SettingsStoreAccountManagementController::controlWasActivated() {
    if (!_bindings->isBindingBound(ActiveStoreAccountBinding())) {
        pf::Weak<SettingsStoreAccountManagementController> weak(this);
        _bindings->establishBinding(ActiveStoreAccountBinding(), *KRXStoreAccountManager::sharedInstance(), "activeAccount",
                                    pf::Value(), [weak] {
                                        if (auto screen = weak.strongRef()) screen->updateBoundActiveStoreAccount();
                                    });
    }
    if (_familyCheckState == kFamilyNeedsSignIn && _parvelReauthAttempted) {
        _parvelReauthAttempted = false;
        _fetchFamilyDetails();
    }
    _refresh();
    GXViewController::controlWasActivated();
}

void SettingsStoreAccountManagementController::updateBoundSyncStatus() { _refresh(); }

void SettingsStoreAccountManagementController::updateBoundActiveStoreAccount() {
    pf::Weak<SettingsStoreAccountManagementController> weak(this);
    KRXPerformBlockOnMainThread([weak] {
        auto screen = weak.strongRef();
        if (screen && screen->active()) screen->_refresh();
    });
}

void SettingsStoreAccountManagementController::_refresh() {
    auto manager = KRXStoreAccountManager::sharedInstance();
    _preferredAccount = manager->activeAccount();
    _accounts = _filterFamilyMembersFromAccounts(manager->accounts());
    std::stable_sort(_accounts.begin(), _accounts.end(),
                     [](const auto& a, const auto& b) { return a->accountName() < b->accountName(); });
    if (GXListView* list = _list()) list->reload();
}

std::vector<pf::Ref<QVAccount>> SettingsStoreAccountManagementController::_filterFamilyMembersFromAccounts(
    std::vector<pf::Ref<QVAccount>> accounts) const {
    if (!_familyAccounts) return accounts;
    std::set<int64_t> linked;
    for (const auto& member : *_familyAccounts)
        if (member.linkedLumoraDSID) linked.insert(*member.linkedLumoraDSID);
    std::erase_if(accounts, [&](const pf::Ref<QVAccount>& account) { return linked.count(account->uniqueIdentifier()) != 0; });
    return accounts;
}

void SettingsStoreAccountManagementController::_fetchFamilyDetails() {
    _parvelAccountManager = pf::make<KRXParvelAccountManager>();
    // Only a family member waits with a "loading" row; any other account's reply may still
    // bring members, and then shows them.
    _familyCheckState = _parvelAccountManager->krx_isFamilyMember() ? kFamilyLoading : kNoFamily;
    if (!_parvelAccountManager->activeAccountName()) return;
    uint64_t generation = ++_fetchGeneration;
    pf::Weak<SettingsStoreAccountManagementController> weak(this);
    _parvelAccountManager->fetchFamilyDetailsWithCompletion([weak, generation](pf::Ref<KRXFamilyDetailsResponse> response) {
        auto screen = weak.strongRef();
        // An older fetch answering late must not overwrite a newer one.
        if (!screen || generation != screen->_fetchGeneration) return;
        screen->_processFamilyDetailsResponse(response);
        screen->_refresh();
    });
}

void SettingsStoreAccountManagementController::_processFamilyDetailsResponse(
    const pf::Ref<KRXFamilyDetailsResponse>& response) {
    int status = response ? response->statusCode() : 0;
    if (status == kFamilyAnswered) {
        _familyAccounts = response->members();
        _distinctLumoraFamilyAccounts = _distinctLumoraFamilyAccountsFromFamilyMembers(response->members());
        _familyCheckState = response->members().empty() ? kNoFamily : kFamilyLoaded;
        return;
    }
    _familyAccounts.reset();
    _distinctLumoraFamilyAccounts.reset();
    _familyCheckState = status == kFamilySignInAgain ? kFamilyNeedsSignIn : kFamilyUnavailable;
}

std::optional<std::vector<KRXFamilyMember>>
SettingsStoreAccountManagementController::_distinctLumoraFamilyAccountsFromFamilyMembers(
    const std::vector<KRXFamilyMember>& members) {
    if (members.empty()) return std::nullopt;
    std::vector<KRXFamilyMember> distinct;
    std::set<int64_t> seen;
    for (const auto& member : members)
        if (member.linkedLumoraDSID && seen.insert(*member.linkedLumoraDSID).second) distinct.push_back(member);
    for (const auto& member : members)
        if (!member.linkedLumoraDSID) distinct.push_back(member);
    return distinct;
}

int32_t SettingsStoreAccountManagementController::_familyRowCount() const {
    switch (_familyCheckState) {
        case kFamilyLoaded: return _distinctLumoraFamilyAccounts ? int32_t(_distinctLumoraFamilyAccounts->size()) : 0;
        case kNoFamily: return 0;
        default: return 1;
    }
}

std::optional<int32_t> SettingsStoreAccountManagementController::numberOfSectionsInList(GXListView&) {
    return _accounts.empty() ? 2 : 3;
}

std::optional<int32_t> SettingsStoreAccountManagementController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    switch (section) {
        case kAccountSection: return _preferredAccount ? 2 : 1;
        case kFamilySection: return _familyRowCount();
        case kOtherAccountsSection: return int32_t(_accounts.size());
        default: return 0;
    }
}

std::optional<pf::Ref<GXControl>> SettingsStoreAccountManagementController::listSectionHeaderForSection(GXListView&,
                                                                                                       int32_t section) {
    const char* key = nullptr;
    if (section == kFamilySection && _familyRowCount() > 0) key = "WQUSettingStoreFamilyAcctSwitch";
    if (section == kOtherAccountsSection)
        key = _familyRowCount() > 0 ? "WQUSettingStoreAcctSwitchOther" : "WQUSettingStoreAcctSwitch";
    if (!key) return std::nullopt;
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setLabel(SettingsLocalizedString(key));
    divider->setDrawsLine(true);
    return pf::Ref<GXControl>(divider);
}

std::optional<pf::Ref<GXControl>> SettingsStoreAccountManagementController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    bool disabled = menusDisabled();
    switch (path.section()) {
        case kAccountSection: {
            auto item = GXMenuItem::control();
            if (_preferredAccount && path.row() == 0) {
                item->setText(SettingsLocalizedString("WQUSettingMusicStoreAccountSignOut"));
                // Follows the account manager, not the list's last reload.
                _rowBindings.push_back(SettingsBindRowProperty(
                    *item, "rightJustifiedText", *KRXStoreAccountManager::sharedInstance(), "activeAccount.accountName",
                    pf::Value(), [](GXMenuItem& target, const pf::Value& name) {
                        target.setRightJustifiedText(name.isString() ? name.stringValue() : std::string());
                    }));
            } else {
                item->setText(SettingsLocalizedString("WQUSettingMusicStoreAccoutAddAccount"));
                if (_accounts.size() > kMaximumAccounts) item->setDimmed(true);
            }
            if (disabled) item->setDimmed(true);
            return pf::Ref<GXControl>(item);
        }
        case kFamilySection: {
            if (_familyCheckState == kFamilyLoaded) {
                if (!_distinctLumoraFamilyAccounts || path.row() < 0 ||
                    size_t(path.row()) >= _distinctLumoraFamilyAccounts->size())
                    return std::nullopt;
                return _menuItemForFamilyMember((*_distinctLumoraFamilyAccounts)[size_t(path.row())]);
            }
            auto item = GXMenuItem::control();
            switch (_familyCheckState) {
                case kFamilyLoading:
                    item->setText(SettingsLocalizedString("WQUSettingStoreFamilyMembersLoading"));
                    item->addAccessoryOfType(kGXMenuItemAccessorySpinner);
                    item->setDimmed(true);
                    item->setAvoidsCursor(true);
                    break;
                case kFamilyNeedsSignIn:
                    item->setText(SettingsLocalizedString("WQUSettingStoreFamilyMembersShow"));
                    item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
                    break;
                default:
                    item->setText(SettingsLocalizedString("WQUSettingStoreFamilyMembersUnavailable"));
                    item->setDimmed(true);
                    item->setAvoidsCursor(true);
                    break;
            }
            return pf::Ref<GXControl>(item);
        }
        case kOtherAccountsSection:
            if (path.row() < 0 || size_t(path.row()) >= _accounts.size()) return std::nullopt;
            return _accountRow(_accounts[size_t(path.row())]);
        default: return std::nullopt;
    }
}

pf::Ref<GXControl> SettingsStoreAccountManagementController::_menuItemForFamilyMember(const KRXFamilyMember& member) const {
    std::vector<const KRXFamilyMember*> group;
    if (_familyAccounts)
        for (const auto& other : *_familyAccounts)
            if (other.linkedLumoraDSID == member.linkedLumoraDSID) group.push_back(&other);
    std::string text = member.firstName;
    if (group.size() == 2)
        text = pf::format(SettingsLocalizedString("WQUSettingStoreFamilyMembersDescriptionPluralTwo"), group[0]->firstName,
                          group[1]->firstName);
    else if (group.size() > 2)
        text = pf::format(SettingsLocalizedString("WQUSettingStoreFamilyMembersDescriptionPluralMany"), group[0]->firstName,
                          int(group.size() - 1));
    auto item = GXMenuItem::control();
    item->setText(text);
    if (member.linkedLumoraZeltoID) {
        item->setRightJustifiedText(*member.linkedLumoraZeltoID);
    } else {
        item->setRightJustifiedText(SettingsLocalizedString("WQUSettingStoreFamilyMembersNoLinkedLumoraAccount"));
        item->setDimmed(true);
    }
    if (_preferredAccount && member.linkedLumoraDSID && *member.linkedLumoraDSID == _preferredAccount->uniqueIdentifier())
        item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    if (menusDisabled()) item->setDimmed(true);
    return item;
}

pf::Ref<GXControl> SettingsStoreAccountManagementController::_accountRow(const pf::Ref<QVAccount>& account) {
    auto item = GXMenuItem::control();
    item->setText(account->accountName());
    if (_preferredAccount && _preferredAccount->isEqual(*account)) item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    auto row = pf::make<KRXActionButtonMenuItem>();
    row->setMenuItem(item);
    if (menusDisabled()) {
        item->setDimmed(true);
        return row;
    }
    std::string imageName = "DeleteTrashcan@" + KRXSettingsFacade::sharedInstance()->resourceDisplayHeight();
    auto proxy = KRXResourceImageProxy::imageProxyWithImageNameImageType(imageName, "png");
    auto button = GXButtonControl::actionButtonWithImageSubtitleBadge(proxy->imageForImageSize(GXImageSize(0)), nullptr, nullptr);
    button->setCenterImage(true);
    button->setIdentifier(imageName);
    button->setAccessibilityLabel(SettingsLocalizedString("WQUSettingMusicStoreAccoutRemoveAccount"));
    pf::Weak<SettingsStoreAccountManagementController> weak(this);
    button->setEventHandlerBlock([weak, account](GXEvent& event) {
        int32_t action = event.remoteAction();
        if (action != kGXRemotePlayPauseSelectButton && action != kGXRemoteSelectButton) return false;
        if (auto screen = weak.strongRef()) screen->_removeAccount(account);
        return true;
    });
    // The button shows only on the focused row.
    _rowBindings.push_back(SettingsBindRowProperty(
        *button, "hidden", *row, "focused",
        pf::Value::dictionary({{KRXBindingOptionValueTransformerName, PFNegateBooleanTransformerName}}),
        [](GXButtonControl& target, const pf::Value& hidden) { target.setHidden(hidden.boolValue()); }));
    row->setActionButton(button);
    return row;
}

void SettingsStoreAccountManagementController::_removeAccount(const pf::Ref<QVAccount>& account) {
    KRXStoreAccountManager::sharedInstance()->removeAccount(account);
    _refresh();
}

bool SettingsStoreAccountManagementController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    if (menusDisabled()) {
        GXSoundHandler::playSound(kLimitSound);
        return true;
    }
    switch (path->section()) {
        case kAccountSection:
            if (_preferredAccount && path->row() == 0) {
                _removeAccount(_preferredAccount);
            } else if (_accounts.size() > kMaximumAccounts) {
                GXSoundHandler::playSound(kLimitSound);
            } else {
                _push(_authControllerWithAccount(nullptr));
            }
            return true;
        case kFamilySection:
            if (_familyCheckState == kFamilyNeedsSignIn) _signInToCloudAccount();
            else if (_familyCheckState == kFamilyLoaded && _distinctLumoraFamilyAccounts && path->row() >= 0 &&
                     size_t(path->row()) < _distinctLumoraFamilyAccounts->size())
                _selectFamilyMember((*_distinctLumoraFamilyAccounts)[size_t(path->row())]);
            return true;
        case kOtherAccountsSection: {
            if (path->row() < 0 || size_t(path->row()) >= _accounts.size()) return false;
            pf::Ref<QVAccount> account = _accounts[size_t(path->row())];
            if (_preferredAccount && _preferredAccount->isEqual(*account)) {
                GXSoundHandler::playSound(kLimitSound);
                return true;
            }
            account->setLastAuthenticationDate(pf::Date::distantPast());
            _push(_authControllerWithAccount(account));
            return true;
        }
        default: return false;
    }
}

void SettingsStoreAccountManagementController::_selectFamilyMember(const KRXFamilyMember& member) {
    if (!member.linkedLumoraZeltoID || !member.linkedLumoraDSID ||
        (_preferredAccount && *member.linkedLumoraDSID == _preferredAccount->uniqueIdentifier())) {
        GXSoundHandler::playSound(kLimitSound);
        return;
    }
    pf::Ref<QVAccount> match;
    for (const auto& account : KRXStoreAccountManager::sharedInstance()->accounts())
        if (account->uniqueIdentifier() == *member.linkedLumoraDSID) match = account;
    if (match) {
        match->setLastAuthenticationDate(pf::Date::distantPast());
        _push(_authControllerWithAccount(match));
    } else {
        _push(_authControllerWithUsername(*member.linkedLumoraZeltoID));
    }
}

void SettingsStoreAccountManagementController::_signInToCloudAccount() {
    pf::Ref<GXAuthenticationManager> manager = GXAuthenticationManager::managerForAccountType(GXAccountType::halvern().get());
    if (!manager) return;
    pf::Ref<GXAccount> current = manager->currentAccount();
    if (auto* cloud = dynamic_cast<KRXParvelAccount*>(current.get())) cloud->setForceAuthentication(true);
    pf::IRef<GXAuthenticatorInterface> authenticator = manager->authenticatorWithAccount(current.get());
    if (!authenticator) return;
    _parvelReauthAttempted = true;
    _push(pf::Ref<GXController>(authenticator->makeAuthenticationController()));
}

pf::Ref<GXController> SettingsStoreAccountManagementController::_authControllerWithAccount(pf::Ref<QVAccount> account) const {
    if (!account) account = pf::make<QVAccount>("", 0);
    auto wrapped = pf::make<VQLumoraStoreAccount>(account);
    pf::Ref<GXAuthenticationManager> manager = GXAuthenticationManager::managerForAccountType(GXAccountType::lumora().get());
    if (!manager) return nullptr;
    pf::IRef<GXAuthenticatorInterface> authenticator = manager->authenticatorWithAccount(wrapped.get());
    if (!authenticator) return nullptr;
    pf::Ref<GXAuthenticationController> controller = authenticator->makeAuthenticationController();
    if (auto* password = dynamic_cast<GXUserPasswordAuthenticationController*>(controller.get()))
        password->setShouldPromptUserForExistingAccount(false);
    return pf::Ref<GXController>(controller);
}

pf::Ref<GXController> SettingsStoreAccountManagementController::_authControllerWithUsername(const std::string& name) const {
    return _authControllerWithAccount(pf::make<QVAccount>(name, 0));
}

void SettingsStoreAccountManagementController::_push(pf::Ref<GXController> screen) {
    if (screen && stack()) stack()->pushController(screen);
}

bool SettingsStoreAccountManagementController::listWillFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path || path->section() != kOtherAccountsSection) return false;
    // The account's name takes the focus first, the delete button after it.
    if (auto* row = dynamic_cast<KRXActionButtonMenuItem*>(list.visibleRowAtIndexPath(*path)))
        row->setActiveControl(row->menuItem());
    return false;
}

bool SettingsStoreAccountManagementController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    std::optional<std::string> help;
    if (path && path->section() == kFamilySection && _familyCheckState == kFamilyLoaded && _distinctLumoraFamilyAccounts &&
        path->row() >= 0 && size_t(path->row()) < _distinctLumoraFamilyAccounts->size()) {
        const KRXFamilyMember& member = (*_distinctLumoraFamilyAccounts)[size_t(path->row())];
        if (!member.linkedLumoraZeltoID)
            help = pf::format(SettingsLocalizedString("WQUSettingStoreFamilyMembersNoLinkedLumoraAccountExplanation"),
                              member.firstName);
    }
    _setHelp(help);
    return true;
}

void SettingsStoreAccountManagementController::_setHelp(std::optional<std::string> text) {
    if (_preview) _preview->setInstructionTextWithAttributes(std::move(text), GXThemeInfo::sharedTheme()->promptTextAttributes());
}
