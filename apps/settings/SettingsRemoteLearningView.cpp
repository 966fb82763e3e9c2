/*
 * Lays out a page of centred texts, a picture and a progress bar, and runs a one-shot wait that
 * reveals a hint when no progress arrives. Text and picture changes store the new content and ask
 * for layout; the frames are worked out later from the page's current size. The hint and its timer
 * move together: setting a non-empty message restarts the wait, non-zero progress ends it and
 * hides the hint, and destruction cancels it.
 */
#include "apps/settings/SettingsRemoteLearningView.h"

#include "platform/foundation/Timer.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXMultistateProgressIndicator.h"

#include <cmath>
#include <vector>

namespace {

constexpr const char* kNormalState = "Normal";

pf::Value bottomPromptAttributes() {
    auto grey = PFColor::colorWithRGBA(0.4, 0.4, 0.4, 1.0);
    return GXTextAttributesForFontStyle(19, 0, grey.get(), 0, 3);
}

// Frames are rounded outward, so that no text is clipped by a fraction of a pixel; an edge a
// rounding error away from a whole pixel stays on it.
double down(double v) { return std::floor(v + 1e-6); }
// The tolerance absorbs floating-point noise: up(30.0000001) gives 30, while up(30.01) still gives
// 31.
double up(double v) { return std::ceil(v - 1e-6); }
// Rounds the edges, not the size, so the far edge is covered too: x 489.5 with width 301 runs to
// 790.5, which becomes left 489 and right 791, a width of 302. Rounding the width alone would stop
// at 790.
pf::Rect roundedOut(double x, double y, double width, double height) {
    double left = down(x), bottom = down(y);
    return {left, bottom, up(x + width) - left, up(y + height) - bottom};
}

}  // namespace

SettingsRemoteLearningView::SettingsRemoteLearningView()
    : _title(GXTextControl::textControl()),
      _prompt(GXTextControl::textControl()),
      _subPrompt(GXTextControl::textControl()),
      _bottomPrompt(GXTextControl::textControl()),
      _inactivityMessage(GXTextControl::textControl()),
      _progressBarText(GXTextControl::textControl()),
      _buttonImage(GXImageControl::imageControl()),
      _progressBar(pf::make<KRXMultistateProgressIndicator>()) {
    setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
    auto theme = GXThemeInfo::sharedTheme();
    std::vector<pf::Ref<KRXImage>> batch = theme->progressBarComponents_ActiveFilled();
    for (auto& image : theme->progressBarComponents_ActiveEmpty()) batch.push_back(image);
    batch.push_back(theme->progressBarActive_Endcap());
    _progressBar->setProgressIndicatorImageBatchForState(std::move(batch), kNormalState);
    _progressBar->setState(kNormalState);
    _inactivityMessage->setHidden(true);
    setControls({_title, _prompt, _subPrompt, _buttonImage, _progressBar, _progressBarText, _inactivityMessage,
                 _bottomPrompt});
}

SettingsRemoteLearningView::~SettingsRemoteLearningView() { _cancelInactivityTimer(); }

// Layout sizes the frame from the rendered text, so each text setter must ask for a new pass or
// the new text would sit in the old one's frame.
void SettingsRemoteLearningView::setTitle(const std::string& text) {
    _title->setTextWithAttributes(text, GXThemeInfo::sharedTheme()->menuTitleTextAttributes());
    setNeedsLayout();
}

void SettingsRemoteLearningView::setPrompt(const std::string& text) {
    _prompt->setTextWithAttributes(text, GXThemeInfo::sharedTheme()->menuItemTextAttributes());
    setNeedsLayout();
}

void SettingsRemoteLearningView::setSubPrompt(const std::string& text) {
    _subPrompt->setTextWithAttributes(text, GXThemeInfo::sharedTheme()->menuItemSmallTextAttributes());
    setNeedsLayout();
}

void SettingsRemoteLearningView::setBottomPrompt(const std::string& text) {
    _bottomPrompt->setTextWithAttributes(text, bottomPromptAttributes());
    setNeedsLayout();
}

void SettingsRemoteLearningView::setProgressText(const std::string& text) {
    _progressBarText->setTextWithAttributes(text, GXThemeInfo::sharedTheme()->menuItemSmallTextAttributes());
    setNeedsLayout();
}

std::string SettingsRemoteLearningView::title() const { return _title->text(); }
std::string SettingsRemoteLearningView::prompt() const { return _prompt->text(); }
std::string SettingsRemoteLearningView::subPrompt() const { return _subPrompt->text(); }
std::string SettingsRemoteLearningView::bottomPrompt() const { return _bottomPrompt->text(); }

// Each call starts over: the old hint is hidden and its timer cancelled before a new wait begins.
// An empty text stops there, which makes it the way to switch the hint off.
void SettingsRemoteLearningView::setInactivityMessage(const std::string& text, double timeout) {
    _inactivityMessage->setTextWithAttributes(text, GXThemeInfo::sharedTheme()->promptTextAttributes());
    _inactivityMessage->setHidden(true);
    _cancelInactivityTimer();
    if (text.empty()) return;
    // The view holds the timer and the timer holds the block, so a strong capture would form a
    // cycle and keep the view alive while the wait is pending.
    pf::Weak<SettingsRemoteLearningView> weakThis(this);
    // Counted on the monotonic clock: setting the wall clock must not show or hold off the hint.
    _inactivityTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(timeout, false, [weakThis](pf::Timer*) {
        if (auto strong = weakThis.strongRef()) strong->_showInactivityMessage();
    });
    setNeedsLayout();
}

bool SettingsRemoteLearningView::isInactivityMessageShown() const { return !_inactivityMessage->isHidden(); }

void SettingsRemoteLearningView::_showInactivityMessage() {
    if (_inactivityMessage->isHidden()) {
        _inactivityMessage->setHidden(false);
        // Spoken only on the change from hidden to shown, and only while this view is active, so a
        // page in the background stays silent.
        if (GXAXIsScreenReaderEnabled() && active()) GXSayline::shared()->speakString(_inactivityMessage->text());
    }
    _cancelInactivityTimer();
}

void SettingsRemoteLearningView::_hideInactivityMessage() {
    if (!_inactivityMessage->isHidden()) _inactivityMessage->setHidden(true);
}

// Invalidated before the reference is dropped, since letting go of it alone need not stop a
// scheduled timer. Clearing the field makes repeated calls harmless.
void SettingsRemoteLearningView::_cancelInactivityTimer() {
    if (_inactivityTimer) _inactivityTimer->invalidate();
    _inactivityTimer = nullptr;
}

void SettingsRemoteLearningView::setProgressPercentage(double value) {
    // Setting the bar back to 0 leaves a running wait alone, so it can be emptied for the next
    // button without losing the hint. Once progress has ended the wait, nothing restarts it but
    // another setInactivityMessage call.
    if (value != 0) {
        _cancelInactivityTimer();
        _hideInactivityMessage();
    }
    _progressBar->setValue(float(value));
}

double SettingsRemoteLearningView::progressPercentage() const { return _progressBar->value(); }

void SettingsRemoteLearningView::showProgress(bool show) {
    _progressBar->setHidden(!show);
    _progressBarText->setHidden(!show);
}

void SettingsRemoteLearningView::setButtonImage(pf::Ref<KRXImage> image) {
    _buttonImage->setImage(std::move(image));
    setNeedsLayout();
}

void SettingsRemoteLearningView::layoutSubcontrols() {
    const double width = bounds().size.width, height = bounds().size.height;
    auto placeText = [&](GXTextControl& text, double bottom) {
        pf::Size size = text.renderedSizeWithMaxSize({width, height});
        text.setFrame(roundedOut((width - size.width) * 0.5, bottom, size.width, size.height));
    };
    placeText(*_title, 0.82 * height);
    placeText(*_prompt, 0.70 * height);
    placeText(*_subPrompt, 0.65 * height);
    placeText(*_inactivityMessage, 0.30 * height);
    placeText(*_progressBarText, 0.17 * height);
    placeText(*_bottomPrompt, 0.05 * height);

    const double pictureHeight = 0.5 * height;
    // Stays square when there is no picture or its height is 0, which also avoids dividing by
    // zero. A 200 by 400 picture gives 0.5, so on a page 720 high it is 360 high and 180 wide.
    double aspect = 1;
    if (KRXImage* image = _buttonImage->image()) {
        pf::Rect pixels = image->pixelBounds();
        if (pixels.size.height > 0) aspect = pixels.size.width / pixels.size.height;
    }
    const double pictureWidth = pictureHeight * aspect;
    _buttonImage->setFrame(roundedOut((width - pictureWidth) * 0.5, 0.20 * height, pictureWidth, pictureHeight));

    // The bar starts at the same bottom edge as the picture, 0.20 of the height, and overlaps its
    // lowest fifth.
    const double barWidth = 0.3 * width, barHeight = 0.1 * height;
    _progressBar->setFrame(roundedOut((width - barWidth) * 0.5, 0.20 * height, barWidth, barHeight));
}
