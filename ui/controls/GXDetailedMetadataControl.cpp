/*
 * Builds and lays out a title, a summary and a set of detail pages in one column. The y axis grows
 * upward, so the layout works down from the top edge. Setters push text, colour and images into
 * the child controls, while _displayOption and _currentDetailIndex decide what layoutSubcontrols
 * shows; toggleSummaryMetadataView moves the two together and asks for a new layout. New metadata
 * goes to the page the index points at, so the index has to be right before metadata is added.
 */
#include "ui/controls/GXDetailedMetadataControl.h"

#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "platform/services/StringKRXAdditions.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXMetadataDetailControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXMetadataTitleControl.h"

#include <algorithm>
#include <cmath>

namespace {

// Display options: the summary with the first page, the summary alone, then pages alone.
constexpr int64_t kSummaryAndPage = 0;
constexpr int64_t kSummaryOnly = 1;
// Also the lower bound for later pages: options 3 and up show one further page alone and differ
// only in the current index.
constexpr int64_t kPageOnly = 2;

// Counts a missing page as zero height, so the size methods need no null check of their own.
double pageHeight(const GXControl* page) { return page ? page->sizeThatFits({}).height : 0; }

}  // namespace

// The height limit is stored normalised and turned back into screen units at each use. One detail
// page exists from the start, so metadata can be added without calling addDetailPage first.
GXDetailedMetadataControl::GXDetailedMetadataControl()
    : _titleControl(pf::make<GXMetadataTitleControl>()),
      _topDivider(pf::make<GXHorizontalDividerControl>()),
      _middleDivider(pf::make<GXHorizontalDividerControl>()),
      _summaryControl(pf::make<GXTextControl>()),
      _maxSummaryHeight(KRXNormFromHeight(108, 2)) {
    addSubview(_topDivider);
    addSubview(_titleControl);
    addSubview(_middleDivider);
    addSubview(_summaryControl);
    addDetailPage(pf::make<GXMetadataDetailControl>());
}

GXDetailedMetadataControl::~GXDetailedMetadataControl() = default;

// Has to be called before the title texts are set: setTitle and setTitleSubtext drop their text
// while the flag is off, and turning it on later does not bring that text back.
void GXDetailedMetadataControl::setShouldDisplayTitle(bool display) {
    _shouldDisplayTitle = display;
    _topDivider->setHidden(!display);
}

void GXDetailedMetadataControl::setTitle(const std::string& title) {
    if (_shouldDisplayTitle) _titleControl->setTitle(title);
}

void GXDetailedMetadataControl::setTitleSubtext(const std::string& subtext) {
    if (_shouldDisplayTitle) _titleControl->setTitleSubtext(subtext);
}

void GXDetailedMetadataControl::setTitleColor(pf::Ref<PFColor> color) {
    _titleColor = color;
    _titleControl->setTitleColor(std::move(color));
}

// Takes effect at the next setSummary; a summary already set keeps its old colour.
void GXDetailedMetadataControl::setTextColor(pf::Ref<PFColor> color) { _textColor = std::move(color); }

void GXDetailedMetadataControl::setRating(const std::string& rating) {
    _titleControl->setRating(rating);
}

void GXDetailedMetadataControl::setTopRightImage(pf::Ref<KRXImage> image) {
    _titleControl->setRightImage(std::move(image));
}

void GXDetailedMetadataControl::setTopRightImage2(pf::Ref<KRXImage> image) {
    _titleControl->setRightImage2(std::move(image));
}

void GXDetailedMetadataControl::setTopLeftImage(pf::Ref<KRXImage> image) {
    _titleControl->setLeftImage(std::move(image));
}

void GXDetailedMetadataControl::setHasLumoraExtrasBadge(bool has) {
    _hasLumoraExtrasBadge = has;
    if (has) {
        // The flag is set before this call because setLumoraExtrasBadgeIsVisible returns at once
        // without it.
        setLumoraExtrasBadgeIsVisible(true);
    } else {
        // With no badge at all, the room reserved for a hidden one is given up too.
        _titleControl->setRightImage2(nullptr);
        _titleControl->setRightImageFixedHeight(0);
    }
}

void GXDetailedMetadataControl::setLumoraExtrasBadgeIsVisible(bool visible) {
    if (!_hasLumoraExtrasBadge) return;
    _lumoraExtrasBadgeIsVisible = visible;
    auto badge = GXThemeInfo::sharedTheme()->digitalExtrasMetadataBadge();
    if (visible) {
        setTopRightImage2(badge);
        return;
    }
    // Hidden, the badge still holds its room so the title line does not jump.
    double height = badge ? badge->pixelBounds().size.height : 0;
    _titleControl->setRightImageFixedHeight(KRXNormFromHeight(height, 0));
    _titleControl->setRightImage2(nullptr);
}

bool GXDetailedMetadataControl::summaryIsShown() const {
    return _summaryControl->superview() == this;
}

// An empty summary is taken out of the view tree, which also stops toggleSummaryMetadataView from
// doing anything.
void GXDetailedMetadataControl::setSummary(const std::string& summary) {
    // Control characters are replaced before the HTML codes are decoded, so the replacement does
    // not touch what decoding yields.
    std::string text = krx_stringByReplacingCharactersInSet(summary, KRXCharacterSet::Control, " ");
    text = krx_stringByDecodingFriendlyHTMLCodes(text);
    pf::Value attributes = GXThemeInfo::sharedTheme()->metadataSummaryFieldAttributes();
    if (_textColor) attributes.setObjectForKey(pf::Value(_textColor), PFForegroundColorKey);
    if (!text.empty()) {
        _summaryControl->setTextWithAttributes(text, attributes);
        if (!summaryIsShown()) addSubview(_summaryControl);
    } else {
        _summaryControl->setTextWithAttributes("", attributes);
        if (summaryIsShown()) _summaryControl->removeFromSuperview();
        // With no summary left, the page gets all the room below the title.
        _displayOption = kPageOnly;
    }
    setNeedsLayout();
}

// With one page the options run 0, 1, 0. With two pages they run 0, 1, 3, 0 while the index runs
// 0, 0, 1, 0.
void GXDetailedMetadataControl::toggleSummaryMetadataView() {
    if (!summaryIsShown()) return;
    // After the summary alone, counting goes on from 2, because the first page was already seen
    // beside the summary. Option 1 thus leads to 3, or back to 0 if there is one page.
    int64_t d = _displayOption == kSummaryOnly ? kPageOnly : _displayOption;
    int64_t next = d + 1;
    if (next >= int64_t(_detailControls.size()) + 2) {
        next = kSummaryAndPage;
        // The old page has to be hidden before the index changes, since currentDetailControl
        // follows the index.
        if (auto* page = currentDetailControl()) page->setHidden(true);
        _currentDetailIndex = 0;
    } else if (next >= 3) {
        if (auto* page = currentDetailControl()) page->setHidden(true);
        ++_currentDetailIndex;
    }
    _displayOption = next;
    const char* key = next == kSummaryAndPage ? "MetadataAndSummaryShown"
                      : next == kSummaryOnly  ? "MetadataSummaryShownOnly"
                                              : "MetadataShownOnly";
    if (auto* sayline = GXSayline::shared())
        sayline->speakString(GXLocalizedStringManager::accessibilityLocalizedStringForKey(key));
    setNeedsLayout();
}

void GXDetailedMetadataControl::addDetailPage(pf::Ref<GXControl> page) {
    // A null page or one that is not a GXMetadataContainer is dropped silently.
    if (!page || !dynamic_cast<GXMetadataContainer*>(page.get())) return;
    _detailControls.push_back(page);
    addSubview(page);
}

GXControl* GXDetailedMetadataControl::currentDetailControl() const {
    // The index setter does no range check, so the check is made here and callers must expect
    // null.
    if (_currentDetailIndex < 0 || size_t(_currentDetailIndex) >= _detailControls.size())
        return nullptr;
    return _detailControls[size_t(_currentDetailIndex)].get();
}

void GXDetailedMetadataControl::setMetadataWithLabels(const pf::Value& values,
                                                      const pf::Value& labels) {
    // Only a GXMetadataDetailControl takes the data; with another kind of page, or none, the call
    // does nothing. Labels after the first are ignored.
    if (auto* page = dynamic_cast<GXMetadataDetailControl*>(currentDetailControl()))
        page->addDetailsWithLabel(values, labels[0].objectValueAs<GXControl>());
}

void GXDetailedMetadataControl::addDetailStringsWithLabel(const std::vector<std::string>& strings,
                                                          const std::string* label) {
    auto theme = GXThemeInfo::sharedTheme();
    // A null label still yields a label control without text, so the column is passed on in the
    // same form.
    auto labelControl = pf::make<GXTextControl>();
    if (label) labelControl->setTextWithAttributes(*label, theme->movieMetadataLabelAttributes());
    pf::Value entries = pf::Value::array();
    for (const auto& string : strings) {
        auto entry = pf::make<GXTextControl>();
        entry->setTextWithAttributes(string, theme->metadataLineAttributes());
        entries.append(pf::Value(entry));
    }
    setMetadataWithLabels(entries, pf::Value::array({pf::Value(labelControl)}));
}

void GXDetailedMetadataControl::setExpiryControl(pf::Ref<GXTextControl> control) {
    _expiryControl = std::move(control);
}

pf::Size GXDetailedMetadataControl::metadataSizeThatFits(pf::Size size) const {
    return {size.width,
            std::floor(std::min(pageHeight(currentDetailControl()),
                                double(GXScaleHeightToScreen(120))))};
}

// The width is raised to a scaled minimum of 1277, and the page counts only when shown together
// with a summary. For a divider height of 10, c is 6; summary 80 and title 50 then give 136, and a
// page of 100 makes it 242.
pf::Size GXDetailedMetadataControl::sizeThatFits(pf::Size proposed) const {
    double w = std::max(proposed.width, KRXNormToWidth(KRXNormFromWidth(1277, 2)));
    double m = KRXNormToHeight(_maxSummaryHeight);
    double sh = _summaryControl->sizeThatFits({std::floor(w), m}).height;
    double c = std::floor(0.65 * _topDivider->recommendedHeight());
    double th = _titleControl->sizeThatFits({w, m}).height;
    double height = sh + c + th;
    if (sh > 0 && _displayOption == kSummaryAndPage) height += c + pageHeight(currentDetailControl());
    return {w, height};
}

// Unlike sizeThatFits, this allows the summary the full interface height and counts the page
// whatever the display option.
double GXDetailedMetadataControl::renderedHeightForWidth(double width) const {
    double h = GXWindow::interfaceFrame().size.height;
    double th = _titleControl->sizeThatFits({width, h}).height;
    double c = std::floor(0.65 * _topDivider->recommendedHeight());
    double sh = _summaryControl->sizeThatFits({std::floor(width), h}).height;
    double p = pageHeight(currentDetailControl());
    return th + c + sh + p + (sh > 0 ? c : 0);
}

void GXDetailedMetadataControl::layoutSubcontrols() {
    const double W = bounds().size.width;
    const double H = bounds().size.height;
    // The title gets the full bounds first so that renderedSize measures against them; the frame
    // is then shrunk to that size and moved to the top.
    _titleControl->setFrame(bounds());
    pf::Size title = _titleControl->renderedSize();
    double ty = std::floor(H - title.height);
    _titleControl->setFrame({0, ty, title.width, title.height});

    double o = std::floor(0.4 * _topDivider->recommendedHeight());
    double t = std::floor(ty - o);
    _topDivider->setFrame({0, t, W, o});

    GXControl* page = currentDetailControl();
    // Toggling hides the page it leaves, so a page reached again on a later round must be shown
    // here.
    if (page) page->setHidden(false);
    if (_displayOption == kSummaryOnly) {
        _summaryControl->setFrame({0, 0, std::floor(W), t});
        _middleDivider->setFrame({});
        if (page) page->setFrame({});
        return;
    }
    if (_displayOption >= kPageOnly) {
        _summaryControl->setFrame({});
        _middleDivider->setFrame({});
        if (page) page->setFrame({0, 0, W, t});
        return;
    }
    // Example: H 600, title 50 and o 4 give t 546. A page of 100 within its cap leaves 442 for the
    // summary, cut to M if M is 200. A summary rendered at 150 sits at 396, the divider at 392 and
    // the page at 292.
    double p = std::floor(std::min(pageHeight(page), double(GXScaleHeightToScreen(120))));
    double M = KRXNormToHeight(_maxSummaryHeight);
    // Set at the largest allowed size first, for measuring; the frame below then fits the rendered
    // text and hangs it from the top divider.
    _summaryControl->setFrame({0, 0, std::floor(W), std::min(M, t - p - o)});
    pf::Size summary = _summaryControl->renderedSize();
    double sy = std::floor(t - summary.height);
    _summaryControl->setFrame({0, sy, summary.width, summary.height});
    if (summary.height > 0) {
        double dy = std::floor(sy - o);
        _middleDivider->setFrame({0, dy, W, o});
        if (page) page->setFrame({0, std::floor(dy - p), W, p});
    } else {
        // Without summary text the page moves up to the top divider and the middle one collapses.
        _middleDivider->setFrame({});
        if (page) page->setFrame({0, std::floor(t - p), W, p});
    }
}

// Joins title, summary and current page whatever the display option, so the label also covers text
// that is collapsed at the moment.
std::string GXDetailedMetadataControl::accessibilityLabel() const {
    GXControl* page = currentDetailControl();
    return GXAXJoinLabels(_titleControl->accessibilityLabel(), _summaryControl->accessibilityLabel(),
                          page ? page->accessibilityLabel() : std::string());
}
