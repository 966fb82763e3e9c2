/*
 * Lays out a fixed page of header, bulleted hints and a done button that is only a picture with a
 * text over it. The constructor creates the controls, layoutSubcontrols() measures the texts and
 * places everything, and gxEventAction() does the button's work by taking the page off its stack.
 * Positions count upward from the bottom edge, so a smaller y is lower on the screen.
 */
#include "apps/settings/SettingsTroubleshootingController.h"

#include "apps/settings/SettingsStrings.h"
#include "platform/base/Format.h"
#include "platform/services/KRXImage.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <cmath>

namespace {

constexpr float kHintPointSize = 20;
constexpr float kBulletPointSize = 50;
constexpr float kGrey = 0.64f;
// A hint's height is what its text needs; nothing here comes near this.
constexpr double kUnboundedHeight = 100000;

}  // namespace

SettingsTroubleshootingController::SettingsTroubleshootingController()
    : _headerControl(pf::make<GXHeaderControl>()),
      _doneButtonImageControl(GXImageControl::imageControl()),
      _doneButtonTextControl(GXTextControl::textControl()) {
    // Nothing on the page takes focus: the page itself hears the remote.
    setAcceptsFocus(true);
    _headerControl->setTitle(SettingsLocalizedString("WQUSettingsTroubleshootingTitle"));
    addSubview(_headerControl);

    auto grey = GXCreateColorRGBA(kGrey, kGrey, kGrey, 1.0f);
    pf::Value hintStyle = GXTextAttributesForFontStyle(kHintPointSize, 0, grey.get(), 0, 1);
    pf::Value bulletStyle = GXTextAttributesForFontStyle(kBulletPointSize, 2, grey.get(), 2, 1);
    // Every slot must be filled here, because layout and the accessibility label use them without
    // a null check. Slots count from 0 and the string keys from 1, so slot 0 shows entry 1 and
    // slot 3 entry 4.
    for (int i = 0; i < kHintCount; ++i) {
        _textControls[i] = GXTextControl::textControl();
        _textControls[i]->setTextWithAttributes(
            SettingsLocalizedString(pf::format("WQUSettingsTroubleshootingEntry%d", int64_t(i + 1))), hintStyle);
        _bulletControls[i] = GXTextControl::textControl();
        _bulletControls[i]->setTextWithAttributes("\u2022", bulletStyle);
        addSubview(_textControls[i]);
        addSubview(_bulletControls[i]);
    }

    auto proxy = KRXResourceImageProxy::imageProxyWithImageNameImageType("NewFeaturesButton", "png");
    _doneButtonImageControl->setImageProxy(pf::IRef<GXImageProxy>(proxy, proxy.get()));
    _doneButtonImageControl->setAcceptsFocus(false);
    _doneButtonTextControl->setTextWithAttributes(SettingsLocalizedString("WQUSettingsTroubleshootingDone"),
                                                  GXThemeInfo::sharedTheme()->menuItemTextAttributes());
    _doneButtonTextControl->setAcceptsFocus(false);
    addSubview(_doneButtonImageControl);
    addSubview(_doneButtonTextControl);
}

SettingsTroubleshootingController::~SettingsTroubleshootingController() = default;

GXTextControl* SettingsTroubleshootingController::textControl(int index) const {
    return index >= 1 && index <= kHintCount ? _textControls[index - 1].get() : nullptr;
}

GXTextControl* SettingsTroubleshootingController::bulletControl(int index) const {
    return index >= 1 && index <= kHintCount ? _bulletControls[index - 1].get() : nullptr;
}

bool SettingsTroubleshootingController::gxEventAction(GXEvent& event) {
    // The remote's select and play/pause buttons (and the older remotes' one button for both)
    // all mean "done".
    const int32_t action = event.remoteAction();
    if (action == kGXRemotePlayPauseSelectButton || action == kGXRemoteSelectButton ||
        action == kGXRemotePlayPauseButton) {
        // Only the press itself closes the page; the button's other events are swallowed here so
        // that the base class does not act on them.
        if (event.value() != kGXEventValueButtonDown) return true;
        // Leaving the stack may drop the last other reference to this page; this one keeps it
        // alive until the method returns.
        pf::Ref<SettingsTroubleshootingController> protectedThis(this);
        if (GXControllerStack* controllers = stack()) controllers->removeController(pf::Ref<GXController>(this));
        return true;
    }
    return GXController::gxEventAction(event);
}

void SettingsTroubleshootingController::layoutSubcontrols() {
    GXController::layoutSubcontrols();
    const double width = bounds().size.width, height = bounds().size.height;

    const double headerWidth = std::ceil(width * 0.8);
    _headerControl->setFrame({std::ceil((width - headerWidth) * 0.5), std::ceil(height * 0.82), headerWidth,
                              GXThemeInfo::sharedTheme()->listIconHeight()});

    const double hintWidth = std::ceil(width * 0.7);
    // The column is centred and then nudged right by 7 scaled units: at width 1920 it is 1344 wide
    // with 288 on each side, so at a scale of 1 it starts at 295.
    const double hintX = GXScaleWidthToScreen(7) + std::ceil((width - hintWidth) * 0.5);
    double y = 0;
    for (int i = 0; i < kHintCount; ++i) {
        const double hintHeight = _textControls[i]->renderedSizeWithMaxSize({hintWidth, kUnboundedHeight}).height;
        // y is a hint's bottom edge, so each further hint goes down by its own height plus the
        // gap. At a scale of 1 and with hints 50 high, the edges are 520, 430, 340 and 250; a
        // second hint 80 high would sit at 400, its top still 40 below the first.
        y = i == 0 ? std::ceil(GXScaleHeightToScreen(520)) : std::ceil(y - hintHeight - GXScaleHeightToScreen(40));
        _textControls[i]->setFrame({hintX, y, hintWidth, hintHeight});

        const pf::Size bullet = _bulletControls[i]->renderedSize();
        // Measured from the hint's top, so the bullet stays beside the first line however many
        // lines the hint wraps to: an edge of 430 with height 50 and one of 400 with height 80
        // both give 438.
        _bulletControls[i]->setFrame({std::ceil(hintX - bullet.width - GXScaleWidthToScreen(15)),
                                      std::ceil(y + hintHeight - GXScaleHeightToScreen(42)), bullet.width,
                                      bullet.height});
    }

    const double imageWidth = GXScaleWidthToScreen(444), imageHeight = GXScaleHeightToScreen(98);
    const double imageY = GXScaleHeightToScreen(70);
    _doneButtonImageControl->setFrame({std::ceil((width - imageWidth) * 0.5), imageY, imageWidth, imageHeight});
    const pf::Size text = _doneButtonTextControl->renderedSize();
    _doneButtonTextControl->setFrame({std::ceil((width - text.width) * 0.5),
                                      std::ceil(imageY + (imageHeight - text.height) * 0.5), text.width, text.height});
}

std::string SettingsTroubleshootingController::accessibilityLabel() const {
    // The header comes first, then the hints from top to bottom; the bullets and the done button's
    // text are left out.
    std::vector<std::string> labels{_headerControl->accessibilityLabel()};
    for (const auto& hint : _textControls) labels.push_back(hint->accessibilityLabel());
    return GXAXJoinLabels(labels);
}
