/*
 * Runs the accessibility menu: a section for the screen reader and related switches, and one for
 * captions. The rows keep no copies of the settings; each is read from its service when the row is
 * built, so after a change a list reload is enough. Reloads come from the selection handler and
 * from notices posted when settings change elsewhere. Moving the focus changes only the preview
 * beside the list, which shows the accessibility image or a live caption sample.
 */
#include "apps/settings/SettingsAccessibilityController.h"

#include "apps/settings/SettingsAccessibilityCaptioningStylesController.h"
#include "apps/settings/SettingsCaptionChooserSupport.h"
#include "apps/settings/SettingsCaptionSubtitlePreviewView.h"
#include "apps/settings/SettingsGeneralViewController.h"
#include "apps/settings/SettingsMenuScreen.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "media/engine/KRXMediaUtilities.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXMediaAccessibility.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/reader/GXAccessibilityManager.h"
#include "ui/widgets/KRXResourceImageProxy.h"

namespace MA = KRXMediaAccessibility;

namespace {

constexpr int32_t kSlowestRate = 1;
constexpr int32_t kFastestRate = 5;
// Indexed by rate - 1: rate 1 reads Slow, 4 Very Fast and 5 Very Slow. The two constants above
// therefore bound the range of numbers and do not rank the labels by speed.
const char* const kRateKeys[] = {
    "WQUSettingAccessibilitySpeechRateSlow", "WQUSettingAccessibilitySpeechRateMedium", "WQUSettingAccessibilitySpeechRateFast",
    "WQUSettingAccessibilitySpeechRateVeryFast", "WQUSettingAccessibilitySpeechRateVerySlow",
};

pf::IRef<GXImageProxy> accessibilityImageProxy() {
    auto proxy = KRXResourceImageProxy::imageProxyWithImageNameImageType("Accessibility", "png");
    return pf::IRef<GXImageProxy>(proxy, proxy.get());
}

// In spite of the key names, these words also serve the options menu, video descriptions and
// captions rows.
std::string onOff(bool on) {
    return SettingsLocalizedString(on ? "WQUSettingAccessibilityPitchChangeOn" : "WQUSettingAccessibilityPitchChangeOff");
}

// A missing reader counts as off. A true result also means that shared() returned a reader, which
// selectReaderRow relies on before it uses its own pointer.
bool readerIsOn() {
    GXSayline* reader = GXSayline::shared();
    return reader && reader->enabled();
}

}  // namespace

void SettingsAccessibilityController::registerScreen() {
    // Registers a factory under the class name, so a screen is built only when someone asks for it
    // by that name.
    SettingsScreens::registerScreen(kClassName, [] { return pf::Ref<GXController>(pf::make<SettingsAccessibilityController>()); });
    SettingsGeneralViewController::setAccessibilityImageProxy(accessibilityImageProxy());
}

void SettingsAccessibilityController::setAccessibilityImage(SettingsPreviewView& preview) {
    preview.setImageProxyWithOffsetScale(accessibilityImageProxy(), {0.1, 0.25}, {1, 1});
    preview.setImageReflectionAmount(0.2f);
}

// Steps through the rates in a circle: 1 gives 2, 4 gives 5 and 5 gives 1. A number outside 1 to
// 5, such as 0, comes back unchanged instead of being forced into the range.
int32_t SettingsAccessibilityController::nextSpeechRate(int32_t rate) {
    if (rate < kSlowestRate || rate > kFastestRate) return rate;
    return rate == kFastestRate ? kSlowestRate : rate + 1;
}

SettingsAccessibilityController::SettingsAccessibilityController() {
    _mediaMenuView = pf::make<GXMediaMenuView>();
    _mediaMenuView->setTitle(SettingsLocalizedString("WQUSettingAccessibility"));
    pf::Ref<SettingsAccessibilityController> self(this);
    // Passed on weakly, because the screen owns the view behind the list and strong references
    // would keep both alive for good.
    list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    _preview = pf::make<SettingsCaptionSubtitlePreviewView>();
    setAccessibilityImage(*_preview);
    _mediaMenuView->setPreview(_preview);
    setView(_mediaMenuView);

    auto center = pf::NotificationCenter::defaultCenter();
    // All four registrations accept any sender. The caption row depends on two sources, the system
    // caption styles and the settings store, hence two notices for one handler.
    center->addObserverSelectorNameObject(this, &SettingsAccessibilityController::_saylineChanged, SaylineEnabledNotification, nullptr);
    center->addObserverSelectorNameObject(this, &SettingsAccessibilityController::_subtitleSettingsChanged,
                                          MA::kMACaptionAppearanceSettingsChangedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &SettingsAccessibilityController::_subtitleSettingsChanged,
                                          KRXSettingsFacadeSubtitleSettingsChangedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &SettingsAccessibilityController::_videoDescriptionSettingsChanged,
                                          KRXSettingsFacadeVideoDescriptionsChangedNotification, nullptr);
}

SettingsAccessibilityController::~SettingsAccessibilityController() {
    // One call drops all the registrations, before the view that their handlers reload is torn
    // down.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    SettingsTearDownMenuScreen(_mediaMenuView);
}

GXListView* SettingsAccessibilityController::list() const { return _mediaMenuView->list(); }

void SettingsAccessibilityController::_saylineChanged(pf::Notification*) { list()->reload(); }
void SettingsAccessibilityController::_subtitleSettingsChanged(pf::Notification*) { list()->reload(); }
void SettingsAccessibilityController::_videoDescriptionSettingsChanged(pf::Notification*) { list()->reload(); }

std::optional<int32_t> SettingsAccessibilityController::numberOfSectionsInList(GXListView&) { return 2; }

std::optional<int32_t> SettingsAccessibilityController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    // Has to match the cases in listMenuItemForRowAtIndexPath and selectReaderRow; a row beyond
    // them would get no item and refuse selection.
    if (section == kReaderSection) return 5;
    return section == kCaptionsSection ? 2 : 0;
}

std::optional<pf::Ref<GXControl>> SettingsAccessibilityController::listSectionHeaderForSection(GXListView&, int32_t section) {
    if (section != kCaptionsSection) return pf::Ref<GXControl>();
    return SettingsCaptionChooserHeader("AccessibilitySubtitleAndCaptioningDividerLabel");
}

std::optional<pf::Ref<GXControl>> SettingsAccessibilityController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                                 const pf::IndexPath& path) {
    auto item = GXMenuItem::control();
    GXSayline* reader = GXSayline::shared();
    const bool readerOn = readerIsOn();
    auto facade = KRXSettingsFacade::sharedInstance();
    // Fills the one item made above, so dimming or an accessory set before the call stays on it.
    // Passing no value leaves the right side without text.
    auto row = [&](const char* key, std::optional<std::string> value) {
        item->setText(SettingsLocalizedString(key));
        item->setRightJustifiedText(std::move(value));
        return pf::Ref<GXControl>(item);
    };
    if (path.section() == kReaderSection) {
        switch (path.row()) {
        case kReaderRow: return row("WQUSettingAccessibilitySayline", GXLocalizedString(readerOn ? "On" : "Off"));
        case kSpeechRateRow: {
            // Without a reader the rate is 0, which is outside the range, so the row shows no
            // value and the key table is not read at index -1.
            const int32_t rate = reader ? reader->speechRate() : 0;
            // Dimming only changes the look; the refusal itself is in selectReaderRow.
            item->setDimmed(!readerOn);
            return row("WQUSettingAccessibilitySpeechRate", rate >= kSlowestRate && rate <= kFastestRate
                                                                ? std::optional<std::string>(SettingsLocalizedString(kRateKeys[rate - 1]))
                                                                : std::nullopt);
        }
        case kPitchRow:
            item->setDimmed(!readerOn);
            // Unlike the reader state, this shows the stored switch even while the reader is off.
            return row("WQUSettingAccessibilityPitchChangeEnabled", onOff(reader && reader->isPitchChangeEnabled()));
        case kOptionsMenuRow:
            return row("WQUSettingAccessibilityOptionsMenu", onOff(GXAccessibilityManager::sharedInstance()->optionMenuEnabled()));
        case kVideoDescriptionsRow:
            return row("WQUSettingAccessibilityVideoDescriptions", onOff(facade->preferVideoDescriptions()));
        default: return pf::Ref<GXControl>();
        }
    }
    if (path.section() != kCaptionsSection) return pf::Ref<GXControl>();
    if (path.row() == kCaptionsAndSDHRow)
        return row("WQUSettingAccessibilityCaptioningAndSDH", onOff(facade->preferSDHOverRegularSubtitles()));
    if (path.row() != kCaptionStyleRow) return pf::Ref<GXControl>();
    std::string name = MA::captionProfileName(MA::activeCaptionProfile());
    // Used when the active profile has no name; the styles list falls back to the identifier in
    // that case.
    if (name.empty()) name = SettingsLocalizedString("WQUSettingAccessibilityCaptioningStyleDefaultName");
    item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    return row("WQUSettingAccessibilityCaptioningStyle", name);
}

// The result tells the caller whether to reload the list, not whether the row exists: a row that
// is refused and an unknown row both give false.
bool SettingsAccessibilityController::selectReaderRow(int32_t row) {
    GXSayline* reader = GXSayline::shared();
    switch (row) {
    case kReaderRow:
        if (reader) reader->setEnabled(!reader->enabled());
        return true;
    case kSpeechRateRow:
        // Refused, without a reload, while the reader is off.
        if (!readerIsOn()) return false;
        // The new rate is worked out from the one in force now, so a change made elsewhere since
        // the row was drawn is taken into account.
        reader->setSpeechRate(nextSpeechRate(reader->speechRate()));
        return true;
    case kPitchRow:
        // Refused for the same reason as the speech rate: the row is dimmed while the reader is
        // off.
        if (!readerIsOn()) return false;
        reader->setIsPitchChangeEnabled(!reader->isPitchChangeEnabled());
        return true;
    case kOptionsMenuRow: {
        auto manager = GXAccessibilityManager::sharedInstance();
        manager->setOptionMenuEnabled(!manager->optionMenuEnabled());
        return true;
    }
    case kVideoDescriptionsRow: {
        auto facade = KRXSettingsFacade::sharedInstance();
        facade->setPreferVideoDescriptions(!facade->preferVideoDescriptions());
        return true;
    }
    default: return false;
    }
}

bool SettingsAccessibilityController::listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path) return false;
    // Pushing a screen or changing a setting can run code that lets go of this one, so it is held
    // until the method ends.
    pf::Ref<SettingsAccessibilityController> protectedThis(this);
    bool reload = false;
    if (path->section() == kReaderSection) {
        reload = selectReaderRow(path->row());
    } else if (path->section() == kCaptionsSection && path->row() == kCaptionsAndSDHRow) {
        // The present state comes from the settings store, the same source the row shows, but the
        // change goes through the media utilities.
        KRXMediaUtilities::setClosedCaptionsAndSDHEnabled(!KRXSettingsFacade::sharedInstance()->preferSDHOverRegularSubtitles());
        reload = true;
    } else if (path->section() == kCaptionsSection && path->row() == kCaptionStyleRow) {
        // The empty identifier is enough, since the styles screen takes the active profile in its
        // constructor. Nothing in this list has changed yet, so this branch returns without a
        // reload.
        if (stack())
            stack()->pushController(pf::make<SettingsAccessibilityCaptioningStylesController>(
                SettingsLocalizedString("WQUSettingAccessibilityCaptioningStyles"), std::string()));
        return true;
    }
    if (reload) list.reload();
    // True even when selectReaderRow refused the row: the selection was dealt with here and only
    // the reload was left out.
    return true;
}

// Used for its effect on the preview; it returns false on every path.
bool SettingsAccessibilityController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    const pf::Value prompt = GXThemeInfo::sharedTheme()->promptTextAttributes();
    // Turned off first for any row, so that only the caption style row, which turns it on again
    // below, shows the large image.
    _preview->setUsesLargePreviewImage(false);
    if (path->section() == kReaderSection) {
        setAccessibilityImage(*_preview);
        // The reader and speech rate rows have no instructions. They get null, which becomes a
        // missing text and clears what the previous row left in the preview.
        const char* key = path->row() == kPitchRow            ? "WQUSettingAccessibilityUsePitchChangeInstructions"
                          : path->row() == kOptionsMenuRow     ? "WQUSettingAccessibilityOptionsInstructions"
                          : path->row() == kVideoDescriptionsRow ? "WQUSettingAccessibilityVideoDescriptionsInstructions"
                                                                 : nullptr;
        _preview->setInstructionTextWithAttributes(key ? std::optional<std::string>(SettingsLocalizedString(key)) : std::nullopt,
                                                   prompt);
        return false;
    }
    if (path->section() != kCaptionsSection) return false;
    if (path->row() == kCaptionsAndSDHRow) {
        // Puts the image back in case the focus comes from the caption style row, which had
        // replaced it with a caption sample.
        setAccessibilityImage(*_preview);
        _preview->setInstructionTextWithAttributes(SettingsLocalizedString("WQUSettingAccessibilityCaptioningAndSDHInstructions"),
                                                   prompt);
    } else if (path->row() == kCaptionStyleRow) {
        // The caption sample is shown without instructions, so any text from the row focused
        // before is removed first.
        _preview->setInstructionTextWithAttributes(std::nullopt, prompt);
        _preview->updateCaptionPreview();
        _preview->setUsesLargePreviewImage(true);
    }
    return false;
}

std::string SettingsAccessibilityController::accessibilityLabel() const { return _mediaMenuView->accessibilityLabel(); }
