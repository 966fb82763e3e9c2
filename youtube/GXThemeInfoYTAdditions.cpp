/*
 * Rounds and formats result counts and supplies the logo and placeholder artwork of the channel's
 * lists. Rounding and grouping are separate steps, so a caller that wants both applies both. The
 * formatter and the placeholder are made on first use and kept, while the logos are fetched again
 * on each call.
 */
#include "youtube/GXThemeInfoYTAdditions.h"

#include "platform/services/Internationalization.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXIconPreviewController.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cmath>

namespace {

// Made once: building an ICU formatter is the costly part, and formatting with it is safe from
// any thread.
const icu::NumberFormat* groupingFormatter() {
    // The box language is read on the first call only, so the formatter keeps that language for
    // the life of the process. A null from a failed build is kept in the same way.
    static const icu::NumberFormat* formatter = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::NumberFormat* made =
            icu::NumberFormat::createInstance(icu::Locale::createFromName(pf::systemLanguage().c_str()), status);
        if (U_FAILURE(status)) {
            delete made;
            return static_cast<icu::NumberFormat*>(nullptr);
        }
        made->setGroupingUsed(true);
        made->setMaximumFractionDigits(0);
        return made;
    }();
    return formatter;
}

}  // namespace

int64_t ytApproximateTotalResults(int64_t total) {
    // Single precision, as the rounding the lists have always shown.
    float value = float(total);
    float magnitude = std::log10(value);
    // Written as a negation so that NaN, the logarithm of a negative total, also returns the total
    // unchanged. Zero gives minus infinity and leaves here too.
    if (!(magnitude > 3.0f)) return total;
    // For 123456 the magnitude is about 5.09, so the step is 10^(5-2) = 1000; 123.456 rounds to
    // 123 and gives 123000.
    float step = std::pow(10.0f, std::floor(magnitude) - 2.0f);
    return int64_t(step * std::round(value / step));
}

std::string ytFormattedTotalResults(int64_t value) {
    const icu::NumberFormat* formatter = groupingFormatter();
    // Without a formatter the number still appears, as plain ungrouped digits.
    if (!formatter) return std::to_string(value);
    icu::UnicodeString text;
    formatter->format(static_cast<int64_t>(value), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

pf::Ref<KRXImage> ytPlaceHolderImage() {
    static const pf::Ref<KRXImage> image = imageFromPrimaryBundle("YTPlaceHolderImage", "png");
    return image;
}

pf::Ref<KRXImage> ytListMenuIconImage() { return imageFromPrimaryBundle("YouTubeSmallWhite", "png"); }

void ytSetupListHeader(GXHeaderControl& header, const std::optional<std::string>& title) {
    if (pf::Ref<KRXImage> icon = ytListMenuIconImage())
        header.setIconHorizontalOffsetKerningFactor(icon, 0.0f, title ? -0.06f : 0.0f);
    if (!title) return;
    pf::Value attributes = GXThemeInfo::sharedTheme()->smallMenuTitleTextAttributes();
    header.setTitleWithAttributes(&*title, &attributes);
}

pf::Ref<GXIconPreviewController> ytLogoPreviewController() {
    auto preview = pf::make<GXIconPreviewController>();
    preview->setIconHeightFactor(0.2f);
    preview->setIconHorizontalPosition(0.516f);
    preview->setIconVerticalPosition(0.5f);
    preview->setImage(imageFromPrimaryBundle("YouTubeLargeWhite", "png"));
    return preview;
}
