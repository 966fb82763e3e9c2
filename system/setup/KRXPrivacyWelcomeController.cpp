/*
 * Builds a menu with a single Continue row around a privacy text and turns the way the user leaves
 * it into a yes or no. The factory refuses an appliance without a bundle identifier, and being
 * pushed builds the views. Selecting the row sets the acknowledgement, tells the recorder and
 * takes the controller off the stack; wasPopped hands the flag to the dismissal handler. Both
 * callbacks are optional.
 */
#include "system/setup/KRXPrivacyWelcomeController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "system/setup/KRXPrivacyWelcomeHeader.h"
#include "system/setup/KRXPrivacyWelcomeSelectionHandler.h"
#include "system/setup/ZQPrivacyFlow.h"
#include "system/setup/ZQPrivacyLinkController_krx.h"
#include "system/setup/ZQPrivacyScreens.h"
#include "system/setup/ZQPrivacyLinkView.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kAlignCentre = 2;
constexpr int kWordWrap = 1;


// An entry that is not a string reads as empty, so callers have one case to test for.
std::string stringEntry(const pf::Value& dictionary, const char* key) {
    const pf::Value& value = dictionary[key];
    return value.isString() ? value.stringValue() : std::string();
}

}  // namespace

pf::Ref<KRXPrivacyWelcomeController> KRXPrivacyWelcomeController::initWithApplicance(
    pf::Ref<GXApplianceInfo> appliance) {
    if (!appliance) return nullptr;
    pf::Value privacy = appliance->privacy();
    std::string identifier = stringEntry(privacy, "bundle-identifier");
    if (identifier.empty()) return nullptr;
    return pf::make<KRXPrivacyWelcomeController>(std::move(appliance), std::move(privacy), std::move(identifier));
}

KRXPrivacyWelcomeController::KRXPrivacyWelcomeController(pf::Ref<GXApplianceInfo> appliance,
                                                         pf::Value privacyDictionary, std::string bundleIdentifier)
    : _appliance(std::move(appliance)), _bundleIdentifier(std::move(bundleIdentifier)),
      _privacyDictionary(std::move(privacyDictionary)) {}

KRXPrivacyWelcomeController::~KRXPrivacyWelcomeController() {
    // The menu is reference-counted and was built with this controller as its list's partner, so
    // it can outlive it; clearing both pointers keeps the list from calling a destroyed object.
    if (_mediaMenu) {
        _mediaMenu->list()->setDataSource(nullptr);
        _mediaMenu->list()->setDelegate(nullptr);
    }
}

std::string KRXPrivacyWelcomeController::applianceIdentifier() const { return _appliance ? _appliance->key() : ""; }

// The recorder runs on every call, also for false and for a value that has not changed.
void KRXPrivacyWelcomeController::setDidAcknowledge(bool acknowledged) {
    _didAcknowledge = acknowledged;
    if (_recorder) _recorder(acknowledged, _appliance);
}

void KRXPrivacyWelcomeController::wasPushed() {
    _setupViews();
    GXViewController::wasPushed();
}

void KRXPrivacyWelcomeController::wasPopped() {
    // The handler belongs to the pusher and may drop the last other reference, so this one keeps
    // the controller alive until the base call has returned.
    pf::Ref<KRXPrivacyWelcomeController> protectedThis(this);
    if (_dismissalHander) _dismissalHander(_didAcknowledge);
    GXViewController::wasPopped();
}

// Each part is built only while its member is null: a second push reuses what exists, and a link
// controller that could not be made is tried again. The order matters, because the header takes
// _linkView and the menu takes the header and the preview.
void KRXPrivacyWelcomeController::_setupViews() {
    if (!_linkController) {
        _linkController = ZQPrivacyLinkController::linkWithBundleIdentifier(_bundleIdentifier);
        _linkFlow = _linkController ? _linkController->flow() : nullptr;
        // A link controller of another type leaves _linkView null, and the header is then given no
        // bottom control.
        if (auto* link = dynamic_cast<ZQPrivacyLinkController_krx*>(_linkController.get()))
            _linkView = pf::Ref<ZQPrivacyLinkView>(link->linkView());
    }
    if (!_preview) {
        _preview = GXImageControl::imageControl();
        std::string iconName = stringEntry(_privacyDictionary, "welcome-icon-key");
        // The name comes from the channel: a plain file name in the shell's resources only.
        bool safeName = !iconName.empty() && iconName.find('/') == std::string::npos &&
                        iconName.find("..") == std::string::npos;
        pf::Ref<pf::Bundle> resources = primaryResourceBundle();
        if (safeName && resources) {
            std::string path = pathForImageOfType(*resources, iconName, "png");
            // With a refused name, such as "icons/a" or "a..b", or with no path found, the preview
            // stays without an image but still goes into the menu.
            if (!path.empty()) _preview->setImage(KRXImage::imageWithPath(path));
        }
    }
    if (!_header) {
        auto header = pf::make<KRXPrivacyWelcomeHeader>();
        auto white = PFColor::colorWithRGBA(1, 1, 1, 1);
        auto dimmed = PFColor::colorWithRGBA(1, 1, 1, 0.5);
        pf::Value titleStyle = GXTextAttributesForFontStyle(39, 1, white.get(), kAlignCentre, kWordWrap);
        pf::Value subtitleStyle = GXTextAttributesForFontStyle(22, 0, dimmed.get(), kAlignCentre, kWordWrap);
        std::string title = localizedStoreString(stringEntry(_privacyDictionary, "welcome-title-key"));
        std::string message = localizedStoreString(stringEntry(_privacyDictionary, "welcome-message-key"));
        header->setTitleWithAttributes(&title, &titleStyle);
        header->setSubtitleWithAttributes(&message, &subtitleStyle);
        header->setSubtitleSpacing(ZQPrivacyNormalisedHeight(12));
        // The link sits under the title and message.
        header->setBottomControl(_linkView);
        header->setBottomControlSpacing(float(ZQPrivacyNormalisedHeight(20)));
        _header = header;
        setSelectionHandler(pf::IRef<GXSelectionHandler>(pf::make<KRXPrivacyWelcomeSelectionHandler>()));
    }
    if (!_mediaMenu) {
        _mediaMenu = ZQPrivacyMediaMenu(_header, _preview, this);
        setView(_mediaMenu);
    }
}

std::optional<int32_t> KRXPrivacyWelcomeController::listNumberOfRowsInSection(GXListView&, int32_t) { return 1; }

std::optional<pf::Ref<GXControl>> KRXPrivacyWelcomeController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    auto item = GXMenuItem::control();
    if (path.row() == 0)
        item->setTextWithAttributes(localizedStoreString("PRIVACY_CONTINUE"), item->centeredTextAttributes());
    return pf::Ref<GXControl>(item);
}

bool KRXPrivacyWelcomeController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    // A missing path or another row leaves the acknowledgement untouched and reports the selection
    // as not handled.
    if (!path || path->row() != 0) return false;
    pf::Ref<KRXPrivacyWelcomeController> protectedThis(this);
    // Must come before the removal: wasPopped passes on the flag as it stands, and would otherwise
    // tell the handler that the user had declined.
    setDidAcknowledge(true);
    if (GXControllerStack* controllers = stack()) controllers->removeController(pf::Ref<GXController>(this));
    return true;
}
