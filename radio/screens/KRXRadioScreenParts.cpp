/*
 * Builds small shared pieces for the radio screens: focus handling for a row with an action
 * button, an icon preview with instruction text, and a loading prompt. The two focus functions are
 * a pair around the button's alpha, which is 0 after focus is lost and 1 once it is taken; the
 * fade is laid over that value, not stored in it.
 */
#include "radio/screens/KRXRadioScreenParts.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/theme/GXColors.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXActionButtonMenuItem.h"
#include "ui/widgets/KRXImagePreviewView.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXResourceImageProxy.h"

namespace {
constexpr const char* kFadeInKey = "fadeIn";
// The fade waits a moment, so that the list's cursor has arrived on the row first.
constexpr double kFadeDelay = 0.05;
constexpr int32_t kDesign720p = 1;
}  // namespace

void KRXRadioActionButtonRowWillLoseFocus(KRXActionButtonMenuItem& row) {
    row.setActiveControl(row.menuItem());
    GXControl* button = row.actionButton();
    if (!button) return;
    button->setAlpha(0);
    // A fade still under way would go on drawing the button in spite of its alpha of 0, so it is
    // taken off too.
    button->removeAnimationForKey(kFadeInKey);
}

void KRXRadioActionButtonRowDidTakeFocus(KRXActionButtonMenuItem& row, double fadeDuration) {
    row.setActiveControl(row.menuItem());
    GXControl* button = row.actionButton();
    // An alpha of 1 means the button is already shown or fading in, so a repeated call does not
    // restart the fade.
    if (!button || button->alpha() == 1) return;
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(0.0);
    fade->setToValue(1.0);
    fade->setTimingFunction(pf::TimingFunction::easeIn());
    fade->setDuration(fadeDuration);
    fade->setBeginTime(pf::graphicsNow() + kFadeDelay);
    // Alpha is set to 1 straight away. Filling backwards holds the drawn opacity at 0 through the
    // 0.05 second wait, which would otherwise show the button at full strength before the fade.
    fade->setFillMode(pf::FillMode::Backwards);
    button->setAlpha(1);
    button->addAnimationForKey(fade, kFadeInKey);
}

pf::Ref<GXControl> KRXRadioIconPreviewWithInstruction(const std::string& instruction) {
    auto image = pf::make<KRXImagePreviewView>();
    image->setTextWidth(KRXNormFromWidth(600, kDesign720p));
    image->setTextYOffset(KRXNormFromHeight(-65, kDesign720p));
    image->setImageProxy(pf::IRef<GXImageProxy>(KRXResourceImageProxy::imageProxyWithImageNameImageType("RadioIcon", "png")));
    image->setInstructionTextWithAttributes(instruction, GXTextAttributesForFontStyle(20, 0, GXColorGray50(), 2, 1));
    return image;
}

pf::Ref<GXControl> KRXRadioLoadingPrompt() {
    auto prompt = pf::make<GXWaitPromptControl>();
    prompt->setPrompt(pf::AttributedString::withString(localizedStoreString("LoadingDataFromZelto"),
                                                       GXThemeInfo::sharedTheme()->waitSpinnerPromptAttributes()));
    return prompt;
}
