/*
 * Turns caption text into up to three attributed strings and draws them in one row. Each of the
 * three update methods replaces the whole set of parts, clearing those it doesn't use, and then
 * asks for a redraw. Measuring, drawing and the accessibility label read only those stored parts,
 * where null means absent. The separator is stored as the start of the dimmed text, so drawing
 * needs no case for it.
 */
#include "photos/KRXPhotoBatchDescriptionView.h"

#include "platform/base/Format.h"
#include "platform/graphics/AttributedString.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

// Built on first use and then shared by all captions, like the two sets below.
const pf::Value& titleAttributes() {
    static const pf::Value attributes = GXTextAttributesForFontStyle(17, 0, GXColorWhite(), 0, 3);
    return attributes;
}

const pf::Value& boldTitleAttributes() {
    static const pf::Value attributes = GXTextAttributesForFontStyle(17, 2, GXColorWhite(), 0, 3);
    return attributes;
}

const pf::Value& dimmedTitleAttributes() {
    static const pf::Value attributes = GXTextAttributesForFontStyle(17, 0, GXColorGray40(), 0, 3);
    return attributes;
}

// Absent text gives null, while present but empty text still gives a string object. The difference
// matters because titleGap() and drawRect() test for null, not for empty text.
pf::Ref<pf::AttributedString> part(const std::optional<std::string>& text, const pf::Value& attributes) {
    return text ? pf::AttributedString::withString(*text, attributes) : nullptr;
}

std::string separator() { return localizedStoreString("PhotoBatchDescriptionSeparator"); }

// A null part measures as zero by zero, so callers can add widths without testing each part.
pf::Size measured(const pf::AttributedString* string, pf::Size box) {
    return string ? typographicBoundsWithConstraint(*string, box) : pf::Size{};
}

}  // namespace

KRXPhotoBatchDescriptionView::KRXPhotoBatchDescriptionView() { setOpaque(true); }

KRXPhotoBatchDescriptionView::~KRXPhotoBatchDescriptionView() = default;

void KRXPhotoBatchDescriptionView::updatePhotoCountDescription(const std::string& countText,
                                                               const std::optional<std::string>& description) {
    _boldTitle = part(description, boldTitleAttributes());
    // With "Trip" and "12 Photos" the bold part is "Trip" and the dimmed one is the separator plus
    // "12 Photos". Without a description there is nothing to set apart, so the count stands alone.
    _dimmedTitle = part((description ? separator() : std::string()) + countText, dimmedTitleAttributes());
    _title = nullptr;
    setNeedsDisplay();
}

void KRXPhotoBatchDescriptionView::updatePhotoCountAlbumNameModifiedDate(const std::string& countText,
                                                                         const std::optional<std::string>& albumName,
                                                                         std::optional<pf::Date> modifiedDate) {
    // The album and count share the dimmed part: "Beach" and "12 Photos" give "Beach, 12 Photos".
    // Only a date in front of them brings in the separator.
    const std::string tail = albumName ? pf::format("%@, %@", *albumName, countText) : countText;
    _dimmedTitle = part((modifiedDate ? separator() : std::string()) + tail, dimmedTitleAttributes());
    _title = nullptr;
    // dayText() may create a formatter, which is why this path can't be const.
    _boldTitle = modifiedDate ? part(pf::format("%@ %@", dayText(*modifiedDate),
                                                stringForDisplayingTime12H(*modifiedDate)),
                                     boldTitleAttributes())
                              : nullptr;
    setNeedsDisplay();
}

void KRXPhotoBatchDescriptionView::setTitleBoldTitleDimmedTitle(const std::optional<std::string>& title,
                                                                const std::optional<std::string>& boldTitle,
                                                                const std::optional<std::string>& dimmedTitle) {
    _title = part(title, titleAttributes());
    _boldTitle = part(boldTitle, boldTitleAttributes());
    std::optional<std::string> dimmed = dimmedTitle;
    // A lone dimmed title gets no separator, since it would then open the line.
    if (dimmed && (title || boldTitle)) dimmed = separator() + *dimmed;
    _dimmedTitle = part(dimmed, dimmedTitleAttributes());
    setNeedsDisplay();
}

std::string KRXPhotoBatchDescriptionView::dayText(pf::Date date) {
    // The relative days must be tested before the year: on 1 January, yesterday lies in the
    // previous year but still gets its word.
    if (isToday(date)) return GXLocalizedString("TodayDate");
    if (isYesterday(date)) return GXLocalizedString("YesterdayDate");
    // Comparing the formatted years decides whether the year can be left out of the text.
    if (stringFromDateWithSkeleton(date, "y") == stringFromDateWithSkeleton(pf::Date::now(), "y")) {
        // Each formatter is made the first time its branch is taken and kept for later calls.
        if (!_dayMonthFormatter) _dayMonthFormatter = std::make_unique<GXDateSkeletonFormatter>("EEEMMMd", "", "");
        return _dayMonthFormatter->stringFromDate(date);
    }
    if (!_dayMonthYearFormatter) _dayMonthYearFormatter = std::make_unique<GXDateSkeletonFormatter>("MMMdyyyy", "", "");
    return _dayMonthYearFormatter->stringFromDate(date);
}

// Only the title and bold title need a gap between them. The dimmed part follows directly, as its
// separator already divides it from what comes before.
double KRXPhotoBatchDescriptionView::titleGap() const { return _title && _boldTitle ? GXScaleWidthToScreen(8) : 0; }

pf::Size KRXPhotoBatchDescriptionView::sizeThatFits(pf::Size proposed) const {
    const pf::Size t = measured(_title.get(), proposed), b = measured(_boldTitle.get(), proposed),
                   d = measured(_dimmedTitle.get(), proposed);
    // Parts 40, 60 and 100 wide with a gap of 8 give 208; the height is that of the tallest part.
    return {t.width + titleGap() + b.width + d.width, std::max({t.height, b.height, d.height})};
}

// Walks x from left to right, using the same measurements and gap as sizeThatFits(). With a title
// 40 wide, a gap of 8 and a bold title 60 wide, the bold title starts at 48 and the dimmed one at
// 108.
void KRXPhotoBatchDescriptionView::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    const pf::Size box = bounds().size;
    double x = 0;
    if (_title) {
        drawAtPointContext(*_title, {0, 0}, context);
        x = measured(_title.get(), box).width;
    }
    x += titleGap();
    if (_boldTitle) {
        drawAtPointContext(*_boldTitle, {x, 0}, context);
        x += measured(_boldTitle.get(), box).width;
    }
    if (_dimmedTitle) drawAtPointContext(*_dimmedTitle, {x, 0}, context);
}

std::string KRXPhotoBatchDescriptionView::accessibilityLabel() const {
    // Absent parts are passed on as empty strings.
    auto plain = [](const pf::AttributedString* s) { return s ? s->string() : std::string(); };
    return GXAXJoinLabels(plain(_title.get()), plain(_boldTitle.get()), plain(_dimmedTitle.get()));
}
