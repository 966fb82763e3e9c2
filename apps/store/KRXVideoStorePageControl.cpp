#include "apps/store/KRXVideoStorePageControl.h"

#include "apps/store/KRXStoreTitlePlayback.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>

namespace {

constexpr int32_t kCannotOpenSound = 9;
// Design pixels of a 720-line screen. A poster stands 2:3 in its fifth of the row; its title (two
// lines at most) hangs under it in the gap to the next row.
constexpr double kPosterHeight = 290;
constexpr double kTitleRoom = 56;
constexpr double kHorizontalGap = 28;
constexpr double kTitleGap = 6;
// Fractions of the screen: the grid's place. The catalog screen keeps the top of a store page for
// its header, over which the categories' navigation bar stays.
constexpr double kSideMargin = 0.075;
constexpr double kTopMargin = 0.15;

}  // namespace

KRXVideoStorePageControl::KRXVideoStorePageControl(std::vector<KRXVideoStorePage::Title> titles)
    : _titles(std::move(titles)), _scroller(pf::make<GXScrollControl>()), _grid(pf::make<GXGridView>()) {
    _grid->setHorizontalGap(float(KRXNormFromWidth(kHorizontalGap, kKRXReferenceResolution720)));
    _grid->setVerticalGap(float(KRXNormFromHeight(kTitleRoom, kKRXReferenceResolution720)));
    _grid->setBottomMargin(float(kTitleRoom));
    _grid->setNavigationBehavior(1);
    _grid->setAcceptsFocus(true);
    _grid->setDataSource(pf::IWeak<GXGridViewDataSource>(this));
    _grid->setDelegate(pf::IWeak<GXGridViewDelegate>(this));
    _scroller->setAcceptsFocus(true);
    _scroller->setAvoidsCursor(true);
    _scroller->setContent(_grid);
    setAcceptsFocus(true);
    addSubview(_scroller);
    setFocusedControl(_scroller.get());
}

KRXVideoStorePageControl::~KRXVideoStorePageControl() = default;

void KRXVideoStorePageControl::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    const double top = std::floor(kTopMargin * size.height);
    _scroller->setFrame({std::floor(kSideMargin * size.width), 0, std::floor((1 - 2 * kSideMargin) * size.width),
                         std::max(0.0, size.height - top)});
    const pf::Size content = _grid->sizeThatFits(_scroller->bounds().size);
    _grid->setFrame({0, 0, _scroller->bounds().size.width, content.height});
}

std::optional<pf::Ref<GXControl>> KRXVideoStorePageControl::gridItemAtIndex(GXGridView&, int32_t index) {
    if (index < 0 || size_t(index) >= _titles.size()) return pf::Ref<GXControl>();
    const KRXVideoStorePage::Title& title = _titles[size_t(index)];
    // A title without artwork gets a proxy that names none, so its initials are drawn at once.
    auto poster = GXAsyncImageControl::imageControlWithImageProxy(
        pf::IRef<GXImageProxy>(GXURLImageProxy::proxyWithURL(title.artwork)));
    poster->setAcceptsFocus(true);
    poster->setCropAndFill(true);
    poster->setUseLoadingSpinner(false);
    poster->setMaxTitleLines(2);
    poster->setTitleUnderImageBaseline(true);
    poster->setTitleInsetWidthOffsetHeight(
        pf::make<pf::AttributedString>(title.title, GXThemeInfo::sharedTheme()->normalPosterTitleTextAttributesWithWordWrap(true)),
        0, float(KRXNormFromHeight(kTitleGap, kKRXReferenceResolution720)));
    poster->setAccessibilityLabel(title.title);
    return pf::Ref<GXControl>(poster);
}

std::optional<float> KRXVideoStorePageControl::gridHeightForItemAtIndex(GXGridView&, int32_t) {
    return GXScaleHeightToScreen(float(kPosterHeight));
}

bool KRXVideoStorePageControl::openTitleAtIndex(int32_t index) {
    if (index < 0 || size_t(index) >= _titles.size()) return false;
    return KRXPlayStoreTitlePreview(KRXApplianceOnScreen(), _titles[size_t(index)]);
}

bool KRXVideoStorePageControl::gridDidSelectItemAtIndex(GXGridView&, int32_t index) {
    if (!openTitleAtIndex(index)) GXSoundHandler::playSound(kCannotOpenSound);
    return true;
}

bool KRXVideoStorePageControl::gridDidPlayItemAtIndex(GXGridView& grid, int32_t index) {
    return gridDidSelectItemAtIndex(grid, index);
}
