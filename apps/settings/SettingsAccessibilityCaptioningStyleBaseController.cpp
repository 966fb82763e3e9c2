/*
 * Builds the menu view and live preview shared by the caption style screens and keeps them
 * current. Style notices lead to a list reload, renderer notices to a delayed preview refresh, and
 * both are dropped unless the screen is on top of its stack. wasExhumed makes up for what was
 * dropped by refreshing both.
 */
#include "apps/settings/SettingsAccessibilityCaptioningStyleBaseController.h"

#include "apps/settings/SettingsCaptionSubtitlePreviewView.h"
#include "apps/settings/SettingsMenuScreen.h"
#include "apps/settings/SettingsStrings.h"
#include "media/images/KRXCaptionRenderer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXMediaAccessibility.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

SettingsAccessibilityCaptioningStyleBaseController::SettingsAccessibilityCaptioningStyleBaseController(
    const std::string& title, const std::string& profileID)
    : _title(title), _profileID(profileID) {
    _mediaMenuView = pf::make<GXMediaMenuView>();
    _mediaMenuView->setTitle(title);
    pf::Ref<SettingsAccessibilityCaptioningStyleBaseController> self(this);
    // The list gets weak references: the screen owns the menu view that provides the list, so
    // strong ones would close an ownership cycle.
    list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    _preview = pf::make<SettingsCaptionSubtitlePreviewView>();
    _preview->setUsesLargePreviewImage(true);
    _mediaMenuView->setPreview(_preview);
    setView(_mediaMenuView);
    // Comes before the observers are added, so a notice raised during this first refresh does not
    // schedule another one.
    _refreshCaptionPreview();

    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &SettingsAccessibilityCaptioningStyleBaseController::_stylesChanged,
                                          KRXMediaAccessibility::kMACaptionAppearanceSettingsChangedNotification, nullptr);
    // Limited to this preview's own renderer, while the style notice above is taken from any
    // sender.
    center->addObserverSelectorNameObject(
        this, &SettingsAccessibilityCaptioningStyleBaseController::_subtitleRendererFormattingChanged,
        KRXCaptionRenderer::kNeedsLayoutNotification, _preview->subtitleRenderer());
}

SettingsAccessibilityCaptioningStyleBaseController::~SettingsAccessibilityCaptioningStyleBaseController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    SettingsTearDownMenuScreen(_mediaMenuView);
}

void SettingsAccessibilityCaptioningStyleBaseController::setTitle(const std::string& title) {
    if (title == _title) return;
    _title = title;
    _mediaMenuView->setTitle(title);
}

void SettingsAccessibilityCaptioningStyleBaseController::setProfileID(const std::string& profileID) {
    // Only the identifier changes. Values a screen has already read stay as they are until its
    // next _reloadList.
    if (!profileID.empty()) _profileID = profileID;
}

GXListView* SettingsAccessibilityCaptioningStyleBaseController::list() const { return _mediaMenuView->list(); }

void SettingsAccessibilityCaptioningStyleBaseController::_reloadList() { list()->reload(); }

void SettingsAccessibilityCaptioningStyleBaseController::_reload() {
    _refreshCaptionPreview();
    _reloadList();
}

void SettingsAccessibilityCaptioningStyleBaseController::_refreshCaptionPreview() {
    ++_previewRefreshCount;
    _preview->updateCaptionPreview();
}

bool SettingsAccessibilityCaptioningStyleBaseController::isActiveScreen() const {
    // A screen that is in no stack counts as inactive.
    return stack() && stack()->peekController() == this;
}

void SettingsAccessibilityCaptioningStyleBaseController::_refreshCaptionPreviewIfActive() {
    if (isActiveScreen()) _refreshCaptionPreview();
}

void SettingsAccessibilityCaptioningStyleBaseController::_stylesChanged(pf::Notification*) {
    // Holds the screen for the length of the virtual reload, which may run code that lets go of
    // it.
    pf::Ref<SettingsAccessibilityCaptioningStyleBaseController> protectedThis(this);
    if (isActiveScreen()) _reloadList();
}

// Notices at times 0, 0.004 and 0.008 take tickets 1, 2 and 3. The delayed blocks for 1 and 2 find
// the counter at 3 and do nothing; the third refreshes at about 0.018. The blocks hold the screen
// weakly, so a pending refresh does not prolong its life.
void SettingsAccessibilityCaptioningStyleBaseController::_subtitleRendererFormattingChanged(pf::Notification*) {
    pf::Weak<SettingsAccessibilityCaptioningStyleBaseController> weak(this);
    KRXPerformBlockOnMainThread([weak] {
        auto screen = weak.strongRef();
        if (!screen) return;
        const uint64_t ticket = ++screen->_pendingRefresh;
        pf::RunLoop::main()->performAfterDelay(kPreviewRefreshDelay, [weak, ticket] {
            auto later = weak.strongRef();
            if (later && later->_pendingRefresh == ticket) later->_refreshCaptionPreviewIfActive();
        });
    });
}

pf::Ref<GXMenuItem> SettingsAccessibilityCaptioningStyleBaseController::_videoOverridesStyleMenuItem() {
    auto item = GXMenuItem::control();
    item->setText(SettingsLocalizedString("WQUSettingAccessibilityCaptionStyleVideoOverridesStyleLabel"));
    // The state is read when the item is built, so a change shows only after the list asks for the
    // row again.
    item->setRightJustifiedText(GXLocalizedString(_videoOverridesStyle() ? "On" : "Off"));
    return item;
}

void SettingsAccessibilityCaptioningStyleBaseController::wasExhumed() {
    GXViewController::wasExhumed();
    _reload();
}

std::string SettingsAccessibilityCaptioningStyleBaseController::accessibilityLabel() const {
    return _mediaMenuView->accessibilityLabel();
}
