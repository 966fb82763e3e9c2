/*
 * Turns the image height, margins and line counts of a lockup into one normalised bounding box and
 * the fractions of it that place reflection and title. The inputs are read in screen points, added
 * up there and normalised again at the end, so compute() has to run after the heights, layouts and
 * text settings are in place.
 */
#include "channels/markupapps/KRXLockupConfiguration.h"

#include "channels/markupapps/KRXAppLayoutNames.h"
#include "channels/markupapps/KRXAppPlaceholders.h"

#include <algorithm>
#include <cmath>

// Lengths pass through 32-bit normalised values, so a whole number of points may come back a
// hair below itself; floors allow for that.

void KRXLockupConfiguration::compute() {
    const std::string layout = this->layout();
    const double imageHeight = this->imageHeight();
    const double reflectionHeight = this->reflectionHeight();
    const double topMargin = titleTopMargin();
    const double bottomMargin = titleBottomMargin();

    // A negative setting counts as unset and gives one line; others are capped, so 5 becomes 2 and
    // 0 stays 0.
    int32_t titleLines = 1;
    if (_titleConfiguration->maxLines() >= 0) titleLines = std::min(_titleConfiguration->maxLines(), 2);
    // A showcase lockup with no subtitle setting takes one subtitle line away.
    int32_t subtitleLines = layout == KRXAppLockupLayoutShowcase ? -1 : 1;
    if (_subtitleConfiguration->maxLines() >= 0) subtitleLines = std::min(_subtitleConfiguration->maxLines(), 1);

    const double titleLineHeight = KRXNormToHeight(KRXNormFromHeight(subtitleLines > 0 ? 36 : 34, kKRXReferenceResolution1080));
    const double subtitleLineHeight = KRXNormToHeight(KRXNormFromHeight(32, kKRXReferenceResolution1080));
    const double total = imageHeight + topMargin + titleLines * titleLineHeight + subtitleLines * subtitleLineHeight +
                         bottomMargin;

    _boundingBoxHeight = float(KRXNormFromHeight(total, kKRXReferenceResolutionScreen));
    if (total > 0) {
        _reflectionAmount = float(reflectionHeight / total);
        _reflectionBaseline = float((total - imageHeight - 1 - reflectionHeight) / total);
        // A tile takes its top margin as the offset, other layouts the space left below the first
        // title line. With a total of 260, an image of 200, a margin of 10 and a title line of 24,
        // that is 26 / 260 = 0.1.
        _titleOffset = layout == KRXAppLockupLayoutTile ? float(topMargin / total)
                                                        : float((total - imageHeight - topMargin - titleLineHeight) / total);
    } else {
        _reflectionAmount = _reflectionBaseline = _titleOffset = 0;
    }
    _titleConfiguration->setMaxLines(titleLines);
    _subtitleConfiguration->setMaxLines(subtitleLines);

    if (layout == KRXAppLockupLayoutTile) {
        const double aspect = KRXAppTileAspectForPlaceholder(_imageConfiguration->defaultPlaceholder());
        // Without a positive aspect the width keeps its previous value.
        if (aspect > 0)
            _boundingBoxWidth = float(KRXNormFromWidth(std::floor(imageHeight * aspect + 1e-4), kKRXReferenceResolutionScreen));
    }
}
