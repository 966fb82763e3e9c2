/*
 * Puts up a two-row menu with header and picture and remembers for good that the user has read it.
 * Pushing the screen builds its views, each guarded by its own null check, so a second push reuses
 * them. The list asks this object for its rows and reports the selection back to it. Continue
 * stores the acknowledgement and then leaves the stack, while Learn More pushes the splash screen
 * on top and leaves the notice in place.
 */
#include "system/setup/HNPrivacyNoticeController.h"

#include "platform/base/Error.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/foundation/Bundle.h"
#include "system/setup/ZQBundle.h"
#include "system/setup/ZQBundleManager.h"
#include "system/setup/ZQPrivacyFlow.h"
#include "system/setup/ZQPrivacyScreens.h"
#include "system/setup/ZQPrivacySplashController.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

constexpr int kAlignCentre = 2;
constexpr int kWordWrap = 1;
// The row numbers below must stay under this count, as the list is told of no more rows than this.
constexpr int32_t kRowCount = 2;
constexpr int32_t kContinueRow = 0;
constexpr int32_t kLearnMoreRow = 1;


pf::Ref<KRXPreferences> shellPreferences() {
    return KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain);
}

}  // namespace

HNPrivacyNoticeController::HNPrivacyNoticeController() = default;

HNPrivacyNoticeController::~HNPrivacyNoticeController() {
    // The menu is reference-counted and may be held elsewhere, while its list was given this
    // object to call. Detaching both roles keeps the list from calling a destroyed controller. If
    // the screen was never pushed there is no menu to detach.
    if (_mediaMenu) {
        _mediaMenu->list()->setDataSource(nullptr);
        _mediaMenu->list()->setDelegate(nullptr);
    }
}

bool HNPrivacyNoticeController::needsToBeShown() {
    // A key that was never written reads as false, so a new box shows the notice.
    return !shellPreferences()->boolForKeyDefaultValue(kDidShowPrivacyNoticeKey, false);
}

void HNPrivacyNoticeController::wasPushed() {
    // The views are set up first, so the base class finds the view already in place.
    _showPrivacyNotice();
    GXViewController::wasPushed();
}

void HNPrivacyNoticeController::_showPrivacyNotice() { _setupViews(); }

void HNPrivacyNoticeController::_setupViews() {
    // The flag records the attempt, not its success: if the bundle is missing, _flow stays null
    // and later calls do not search again.
    if (!_flowLooked) {
        _flowLooked = true;
        if (pf::Ref<ZQBundle> bundle = ZQBundle::bundleWithIdentifier(kZQPrivacyPaneBundleIdentifier))
            _flow = bundle->privacyFlow();
    }
    if (!_preview) {
        _preview = GXImageControl::imageControl();
        // Without the resource bundle or the picture file the control stays empty, but it still
        // exists and can be handed to the menu below.
        if (pf::Ref<pf::Bundle> resources = primaryResourceBundle()) {
            std::string path = pathForImageOfType(*resources, "PII_splash", "png");
            if (!path.empty()) _preview->setImage(KRXImage::imageWithPath(path));
        }
        _preview->setTintColor(PFColor::colorWithRGBA(2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1));
    }
    if (!_header) {
        _header = pf::make<GXHeaderControl>();
        // Without a flow or a localized title the header shows only its subtitle.
        if (_flow) {
            if (auto title = _flow->localizedTitle()) _header->setTitle(*title);
        }
        auto grey = PFColor::colorWithRGBA(0.73, 0.73, 0.73, 0.7);
        pf::Value subtitleStyle = GXTextAttributesForFontStyle(20, 0, grey.get(), kAlignCentre, kWordWrap);
        std::string subtitle = localizedStoreString("PRIVACY_DESCRIPTION");
        _header->setSubtitleWithAttributes(&subtitle, &subtitleStyle);
        _header->setSubtitleSpacing(ZQPrivacyNormalisedHeight(12));
    }
    if (!_mediaMenu) {
        // This has to follow the two blocks above, because header and preview are passed in here.
        // The controller passes itself as well, to serve the list's questions and selections.
        _mediaMenu = ZQPrivacyMediaMenu(_header, _preview, this);
        setView(_mediaMenu);
    }
}

bool HNPrivacyNoticeController::gxEventAction(GXEvent& event) {
    // When the Menu press is refused, the event is reported as handled and the base class does not
    // see it, so it cannot close the screen.
    return ZQPrivacyRefusesMenu(event) || GXViewController::gxEventAction(event);
}

std::optional<int32_t> HNPrivacyNoticeController::listNumberOfRowsInSection(GXListView&, int32_t) { return kRowCount; }

std::optional<pf::Ref<GXControl>> HNPrivacyNoticeController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                         const pf::IndexPath& path) {
    auto item = GXMenuItem::control();
    // A row other than the two known ones leaves the key null and yields an item without text
    // rather than no item.
    const char* key = path.row() == kContinueRow    ? "PRIVACY_CONTINUE"
                      : path.row() == kLearnMoreRow ? "PRIVACY_LEARN_MORE"
                                                    : nullptr;
    if (key) item->setTextWithAttributes(localizedStoreString(key), item->centeredTextAttributes());
    return pf::Ref<GXControl>(item);
}

bool HNPrivacyNoticeController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    // Removing the controller from the stack can drop the last reference to it while this method
    // is still running.
    pf::Ref<HNPrivacyNoticeController> protectedThis(this);
    if (path->row() == kContinueRow) {
        pf::Ref<KRXPreferences> preferences = shellPreferences();
        // The acknowledgement is stored before the screen goes, since what the stack uncovers may
        // ask needsToBeShown again.
        preferences->setBoolForKey(true, kDidShowPrivacyNoticeKey);
        pf::Ref<pf::Error> error;
        // A failed write is only logged and the user still gets on. The flag may then be missing
        // after a restart, and the notice would appear once more.
        if (!preferences->synchronize(&error))
            _KRXLog(3, kKRXSystemLog, "Cannot write the privacy notice's acknowledgement: %@", error);
        if (GXControllerStack* controllers = stack()) controllers->removeController(pf::Ref<GXController>(this));
        return true;
    }
    if (path->row() == kLearnMoreRow) {
        _showSplash();
        return true;
    }
    return false;
}

void HNPrivacyNoticeController::_showSplash() {
    pf::Ref<ZQPrivacySplashController> splash = ZQPrivacySplashController::initWithFlow(_flow);
    // If no splash screen can be made, nothing is pushed and the notice stays. The caller reports
    // the row as handled all the same.
    if (!splash) return;
    if (GXControllerStack* controllers = stack()) controllers->pushController(splash);
}
