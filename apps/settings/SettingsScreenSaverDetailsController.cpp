#include "apps/settings/SettingsScreenSaverDetailsController.h"

#include "apps/settings/SettingsPreviewView.h"
#include "photos/GXSlideshowSettingsController.h"
#include "platform/base/Format.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <algorithm>

namespace {

constexpr int32_t kSelectionSound = 1;
constexpr int32_t kLimitSound = 17;
constexpr int32_t kTimeSection = 0;
constexpr int32_t kTransitionsSection = 1;

KRXSettingsFacade& facade() { return *KRXSettingsFacade::sharedInstance(); }

}  // namespace

pf::Ref<SettingsScreenSaverDetailsController> SettingsScreenSaverDetailsController::initWithTitle(
    const std::string& title) {
    auto screen = pf::make<SettingsScreenSaverDetailsController>();
    screen->_setUp(title);
    return screen;
}

SettingsScreenSaverDetailsController::SettingsScreenSaverDetailsController() = default;

SettingsScreenSaverDetailsController::~SettingsScreenSaverDetailsController() {
    if (_menuView && _menuView->list()) {
        _menuView->list()->setDataSource(nullptr);
        _menuView->list()->setDelegate(nullptr);
    }
}

void SettingsScreenSaverDetailsController::_setUp(const std::string& title) {
    _transitionTitles = GXSlideshowSettingsController::slideshowTransitionTitles();
    _menuView = pf::make<GXMediaMenuView>();
    pf::Ref<SettingsScreenSaverDetailsController> self(this);
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    _menuView->setPreview(pf::make<SettingsPreviewView>());
    _menuView->setTitle(title);
    setView(_menuView);
}

std::string SettingsScreenSaverDetailsController::accessibilityLabel() const {
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}

bool SettingsScreenSaverDetailsController::_isTimeRow(const pf::IndexPath& path) const {
    return path.section() == kTimeSection && path.row() == 0;
}

bool SettingsScreenSaverDetailsController::_isTransitionRow(const pf::IndexPath& path) const {
    return path.section() == kTransitionsSection && path.row() >= 0 && size_t(path.row()) < _transitionTitles.size();
}

std::optional<int32_t> SettingsScreenSaverDetailsController::numberOfSectionsInList(GXListView&) { return 2; }

std::optional<int32_t> SettingsScreenSaverDetailsController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section == kTimeSection) return 1;
    if (section == kTransitionsSection) return int32_t(_transitionTitles.size());
    return 0;
}

std::optional<pf::Ref<GXControl>> SettingsScreenSaverDetailsController::listSectionHeaderForSection(GXListView&,
                                                                                                    int32_t section) {
    if (section != kTransitionsSection) return std::nullopt;
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setLabel(GXLocalizedString("PhotoSlideshowSettingTransitions"));
    divider->setDrawsLine(true);
    return pf::Ref<GXControl>(divider);
}

std::string SettingsScreenSaverDetailsController::_timePerSlideString() {
    return pf::format(GXLocalizedString("PhotoSlideshowSettingTimeFormat"), int(facade().screenSaverSecondsPerSlide()));
}

std::optional<pf::Ref<GXControl>> SettingsScreenSaverDetailsController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    if (_isTimeRow(path)) {
        auto item = GXMenuItem::control();
        item->setText(GXLocalizedString("PhotoSlideshowSettingTimePerSlide"));
        item->setRightJustifiedText(_timePerSlideString());
        return pf::Ref<GXControl>(item);
    }
    if (!_isTransitionRow(path)) return std::nullopt;
    const std::string& title = _transitionTitles[size_t(path.row())];
    auto item = GXMenuItem::control();
    item->setText(title);
    if (GXSlideshowSettingsController::transitionIdentifierForTitle(title) == facade().screenSaverTransition())
        item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    return pf::Ref<GXControl>(item);
}

std::optional<int64_t> SettingsScreenSaverDetailsController::nextTimePerSlide(int64_t seconds,
                                                                              const std::vector<int>& values) {
    if (values.empty()) return std::nullopt;
    auto found = std::find(values.begin(), values.end(), seconds);
    if (found == values.end() || found + 1 == values.end()) return values.front();
    return *(found + 1);
}

void SettingsScreenSaverDetailsController::_toggleTimePerSlide() {
    std::optional<int64_t> next = nextTimePerSlide(facade().screenSaverSecondsPerSlide(),
                                                   GXSlideshowSettingsController::timePerSlideValues());
    if (!next) return;
    facade().setScreenSaverSecondsPerSlide(*next);
    if (auto* row = dynamic_cast<GXMenuItem*>(_menuView->list()->visibleRowAtIndexPath(*pf::IndexPath::make(kTimeSection, 0))))
        row->setRightJustifiedText(_timePerSlideString());
}

bool SettingsScreenSaverDetailsController::listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path || !(_isTimeRow(*path) || _isTransitionRow(*path))) {
        GXSoundHandler::playSound(kLimitSound);
        return false;
    }
    GXSoundHandler::playSound(kSelectionSound);
    if (_isTimeRow(*path)) {
        _toggleTimePerSlide();
        return true;
    }
    std::optional<std::string> identifier =
        GXSlideshowSettingsController::transitionIdentifierForTitle(_transitionTitles[size_t(path->row())]);
    if (identifier) facade().setScreenSaverTransition(*identifier);
    for (const auto& row : list.subviews())
        if (auto* item = dynamic_cast<GXMenuItem*>(row.get())) item->removeAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    if (auto* chosen = dynamic_cast<GXMenuItem*>(list.visibleRowAtIndexPath(*path)))
        chosen->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    return true;
}
