#include "apps/settings/SettingsLegalController.h"

#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsStrings.h"
#include "platform/foundation/Bundle.h"
#include "platform/services/KRXImage.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXImageWithHeaderControl.h"
#include "ui/controls/GXScrollingTextControl.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

namespace {

struct Row {
    const char* title;
    void (SettingsLegalController::*open)();
};
const Row kRows[] = {
    {"WQUSettingTermsOfUse", &SettingsLegalController::_termsOfUseSettingSelected},
    {"WQUSettingAcknowledgements", &SettingsLegalController::_acknowledgementsSettingSelected},
    {"WQUSettingRegulatory", &SettingsLegalController::_regulatorySettingSelected},
};
constexpr int32_t kRowCount = int32_t(sizeof(kRows) / sizeof(kRows[0]));

// The board model with its own regulatory picture, and its variant with another.
const std::string kVariantBoardModel = std::string(kKRXSpecialBoardModel) + "i";

}  // namespace

SettingsLegalController::SettingsLegalController() : _menuView(pf::make<GXMediaMenuView>()) {
    _menuView->setTitle(SettingsLocalizedString("WQUSettingLegal"));
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(this));
    _menuView->setPreview(pf::make<SettingsPreviewView>());
    setView(_menuView);
}

SettingsLegalController::~SettingsLegalController() {
    _menuView->list()->setDataSource(nullptr);
    _menuView->list()->setDelegate(nullptr);
}

std::string SettingsLegalController::regulatoryImageName() {
    if (hardwareModelMatches(kKRXSpecialBoardModel)) return "Regulatory2";
    if (hardwareModelMatches(kVariantBoardModel)) return "Regulatory3";
    return "Regulatory1";
}

std::optional<int32_t> SettingsLegalController::listNumberOfRowsInSection(GXListView&, int32_t) { return kRowCount; }

std::optional<pf::Ref<GXControl>> SettingsLegalController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                       const pf::IndexPath& path) {
    if (path.row() < 0 || path.row() >= kRowCount) return std::nullopt;
    auto item = GXMenuItem::control();
    item->setText(SettingsLocalizedString(kRows[path.row()].title));
    item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    return pf::Ref<GXControl>(item);
}

bool SettingsLegalController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->row() < 0 || path->row() >= kRowCount) return false;
    pf::Ref<SettingsLegalController> protectedThis(this);
    (this->*kRows[path->row()].open)();
    return true;
}

void SettingsLegalController::_termsOfUseSettingSelected() {
    _openDocument("Legal", "WQUSettingTermsOfUse", "com.zelto.vimmera.visit.terms");
}

void SettingsLegalController::_acknowledgementsSettingSelected() {
    _openDocument("Acknowledgements", "WQUSettingAcknowledgements", "com.zelto.vimmera.visit.acknowledgements");
}

void SettingsLegalController::_openDocument(const char* name, const char* titleKey, const char* usageKey) {
    pf::Ref<pf::Bundle> bundle = primaryResourceBundle();
    std::string path = bundle ? GXLocalizedStringManager::pathForResourceOfTypeForBundle(name, "txt", *bundle) : "";
    auto text = pf::make<GXScrollingTextControl>();
    text->setTitle(SettingsLocalizedString(titleKey));
    // The documents are kept in UTF-8.
    text->setDocumentPathEncoding(path, kGXTextEncodingUTF8);
    if (GXControllerStack* controllers = stack())
        controllers->pushController(GXController::controllerWithContentControl(text));
    GXUsageReporter::incrementScalarKey(usageKey);
}

void SettingsLegalController::_regulatorySettingSelected() {
    pf::Ref<pf::Bundle> bundle = primaryResourceBundle();
    pf::Ref<KRXImage> image;
    if (bundle) {
        pf::URL url = urlForImageOfType(*bundle, regulatoryImageName(), "png");
        if (!url.isNull()) image = KRXImage::imageWithURL(url);
    }
    if (image) image->setAccessibilityLabel(SettingsLocalizedString("WQUSettingRegulatoryImageAX"));
    auto content = GXImageWithHeaderControl::controlWithTitleAndImage(SettingsLocalizedString("WQUSettingRegulatory"),
                                                                      image);
    if (GXControllerStack* controllers = stack())
        controllers->pushController(GXController::controllerWithContentControl(content));
}

GXControl* SettingsLegalController::_shownContent() const {
    GXControllerStack* controllers = stack();
    GXController* top = controllers ? controllers->peekController() : nullptr;
    if (!top || top->subviews().empty()) return nullptr;
    return top->subviews().back().get();
}

std::string SettingsLegalController::accessibilityLabel() const {
    GXControl* shown = _shownContent();
    return shown ? shown->accessibilityLabel() : std::string();
}

std::string SettingsLegalController::accessibilityScreenContent() const {
    GXControl* shown = _shownContent();
    return shown ? shown->accessibilityScreenContent() : std::string();
}
