#include "apps/settings/SettingsStoreFrontViewController.h"

#include "apps/settings/SettingsMenuScreen.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsStrings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXStoreFront.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <algorithm>
#include <map>

namespace {

constexpr int32_t kSelectionSound = 1;
constexpr int32_t kLimitSound = 18;
constexpr double kAnnounceDelaySeconds = 0.5;

// A store-front row that tells the screen reader which language its name is in.
class SettingsStoreFrontMenuItem final : public GXMenuItem {
public:
    explicit SettingsStoreFrontMenuItem(std::string language) : _language(std::move(language)) {}
    std::string accessibilityLanguage() const override { return _language; }

private:
    const std::string _language;
};

}  // namespace

std::optional<std::string> SettingsStoreFrontSpeechLanguages(const std::string& displayName) {
    static const auto* languages = new std::map<std::string, std::string>{
        {"België/Belgique", "fr-FR"}, {"Česká republika", "cs-CZ"}, {"Deutschland", "de-DE"},
        {"España", "es-ES"},          {"Italia", "it-IT"},          {"Magyarország", "hu-HU"},
        {"México", "es-MX"},          {"Norge", "no-NO"},           {"Nederland", "nl-NL"},
        {"Österreich", "de-DE"},      {"Polska", "pl-PL"},          {"Sverige", "sv-SE"},
        {"България", "ru-RU"},        {"日本", "ja-JP"},
    };
    auto found = languages->find(displayName);
    if (found == languages->end()) return std::nullopt;
    return found->second;
}

pf::Ref<SettingsStoreFrontViewController> SettingsStoreFrontViewController::init() {
    auto screen = pf::make<SettingsStoreFrontViewController>();
    screen->_setUp();
    return screen;
}

SettingsStoreFrontViewController::SettingsStoreFrontViewController() = default;

SettingsStoreFrontViewController::~SettingsStoreFrontViewController() {
    if (_bindings) _bindings->releaseBindingAdaptor();
    SettingsTearDownMenuScreen(_menu);
}

void SettingsStoreFrontViewController::_setUp() {
    SettingsSetUpMenuScreen(*this, SettingsLocalizedString("WQUSettingMusicStoreLocale"), _menu, _preview);

    _bindings = pf::make<KRXBindingAdaptor>();
    pf::Weak<SettingsStoreFrontViewController> weak(this);
    auto storeFront = KRXStoreFront::sharedInstance();
    _bindings->establishBinding(AvailableStoreFrontsBinding(), *storeFront, "availableLocales", pf::Value(), [weak] {
        if (auto screen = weak.strongRef()) screen->updateBoundStoreLocales();
    });
    _bindings->establishBinding(StoreFrontLocaleBinding(), *storeFront, "locale", pf::Value(), [weak] {
        if (auto screen = weak.strongRef()) screen->updateBoundCurrentStoreFrontLocale();
    });
    updateBoundStoreLocales();
    updateBoundCurrentStoreFrontLocale();
}

std::string SettingsStoreFrontViewController::accessibilityLabel() const {
    return _menu ? _menu->accessibilityLabel() : GXViewController::accessibilityLabel();
}

void SettingsStoreFrontViewController::updateBoundStoreLocales() {
    std::vector<pf::Ref<KRXStoreFrontLocale>> sorted;
    pf::Value bound = _bindings->valueForBinding(AvailableStoreFrontsBinding());
    if (bound.isArray())
        for (const auto& entry : bound.arrayValue())
            if (auto locale = entry.objectValueAs<KRXStoreFrontLocale>()) sorted.push_back(locale);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->displayName() < b->displayName(); });
    _sortedStoreFronts = std::move(sorted);
    updateBoundCurrentStoreFrontLocale();
}

void SettingsStoreFrontViewController::updateBoundCurrentStoreFrontLocale() {
    _currentStoreFront = _bindings->valueForBinding(StoreFrontLocaleBinding()).objectValueAs<KRXStoreFrontLocale>();
    _currentIndex = kNotFound;
    for (size_t row = 0; _currentStoreFront && row < _sortedStoreFronts.size(); ++row)
        if (_sortedStoreFronts[row]->isEqual(*_currentStoreFront)) {
            _currentIndex = uint32_t(row);
            break;
        }
    _pendingIndex = kNoPendingIndex;
    pf::Weak<SettingsStoreFrontViewController> weak(this);
    KRXPerformBlockOnMainThread([weak] {
        if (auto screen = weak.strongRef()) screen->_reload();
    });
}

void SettingsStoreFrontViewController::_reload() {
    if (_menu) _menu->list()->reload();
}

std::optional<int32_t> SettingsStoreFrontViewController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section == 0 ? int32_t(_sortedStoreFronts.size()) : 0;
}

std::optional<pf::Ref<GXControl>> SettingsStoreFrontViewController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    if (path.section() != 0 || path.row() < 0 || size_t(path.row()) >= _sortedStoreFronts.size()) return std::nullopt;
    const std::string& name = _sortedStoreFronts[size_t(path.row())]->displayName();
    auto item = pf::make<SettingsStoreFrontMenuItem>(_accessibilityLanguageForStoreFront(name).value_or(""));
    item->setText(name);
    if (uint32_t(path.row()) == _currentIndex) item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    if (uint32_t(path.row()) == _pendingIndex) item->addAccessoryOfType(kGXMenuItemAccessorySpinner);
    return pf::Ref<GXControl>(item);
}

bool SettingsStoreFrontViewController::listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path || path->section() != 0 || path->row() < 0 || size_t(path->row()) >= _sortedStoreFronts.size())
        return false;
    uint32_t row = uint32_t(path->row());
    if (KRXStoreFront::sharedInstance()->isChangingStoreFront() || row == _currentIndex) {
        GXSoundHandler::playSound(kLimitSound);
        return true;
    }
    _pendingIndex = row;
    bool started = KRXStoreFront::switchToStoreFrontWithLocale(_sortedStoreFronts[row]);
    GXSoundHandler::playSound(started ? kSelectionSound : kLimitSound);
    // A refused switch never changes the store front, so nothing would take the spinner away.
    if (!started) _pendingIndex = kNoPendingIndex;
    list.reloadItemAtIndexPath(*path);
    if (!started) return true;
    pf::Weak<SettingsStoreFrontViewController> weak(this);
    pf::Ref<pf::IndexPath> announced = pf::IndexPath::make(path->section(), path->row());
    pf::DispatchQueue::main()->after(kAnnounceDelaySeconds, [weak, announced] {
        auto screen = weak.strongRef();
        if (!screen || !screen->_menu) return;
        if (GXControl* row = screen->_menu->list()->visibleRowAtIndexPath(*announced)) GXAXPostFocusContextChange(row);
    });
    return true;
}
