#include "youtube/WQUYTCenteredMenuView.h"

#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXListView.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kBlurRadius = 9.0;
constexpr double kDimmingAlpha = 0.7;
}  // namespace

WQUYTCenteredMenuView::WQUYTCenteredMenuView() : GXMenuView(1) {
    if (GXScrollControl* scroller = list()->parentScrollControl()) scroller->setUseRealMasks(true);
}

WQUYTCenteredMenuView::~WQUYTCenteredMenuView() = default;

void WQUYTCenteredMenuView::setListHeader(pf::Ref<GXControl> header) {
    if (_header) _header->removeFromSuperview();
    _header = std::move(header);
    if (_header) addSubview(_header);
    setNeedsLayout();
}

void WQUYTCenteredMenuView::setMenuDescription(const std::optional<std::string>& text) {
    if (!text) {
        if (_description) _description->removeFromSuperview();
        _description = nullptr;
    } else {
        if (!_description) {
            _description = pf::make<GXTextControl>();
            addSubview(_description);
        }
        _description->setTextWithAttributes(*text, GXThemeInfo::sharedTheme()->promptCenteredTextAttributes());
    }
    setNeedsLayout();
}

pf::Ref<KRXImage> WQUYTCenteredMenuView::backgroundImage() const {
    return _backgroundImage ? pf::Ref<KRXImage>(_backgroundImage->image()) : nullptr;
}

void WQUYTCenteredMenuView::setBackgroundImage(pf::Ref<KRXImage> image) {
    if (!image) {
        if (_backgroundImage) _backgroundImage->removeFromSuperview();
        _backgroundImage = nullptr;
        return;
    }
    if (!_backgroundImage) {
        _backgroundImage = GXImageControl::imageControl();
        _backgroundImage->setContentMode(1);
        _backgroundImage->setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 1));
        auto dimming = pf::make<GXControl>();
        dimming->setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
        dimming->setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, kDimmingAlpha));
        _backgroundImage->addSubview(dimming);
        auto blur = pf::LayerFilter::filterWithType(pf::LayerFilter::kGaussianBlur, "blur");
        blur->setValueForKey(pf::Value(kBlurRadius), "inputRadius");
        _backgroundImage->layer()->setFilters(pf::Value::array({pf::Value(blur)}));
        insertSubviewAtIndex(_backgroundImage, 0);
    }
    _backgroundImage->setImage(std::move(image));
    setNeedsLayout();
}

void WQUYTCenteredMenuView::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    const double w = size.width, h = size.height;
    if (w == 0 || h == 0) return;
    GXMenuView::layoutSubcontrols();
    if (_backgroundImage) {
        _backgroundImage->setFrame(pf::Rect(0, 0, w, h));
        for (const auto& dimming : _backgroundImage->subviews()) dimming->setFrame(pf::Rect(0, 0, w, h));
    }
    // The view's origin is its bottom-left corner: the list area's top is its maximum y.
    pf::Rect list = listFrame();
    double listTop = list.origin.y + list.size.height;
    double aboveDescription = listTop;
    if (_header) {
        pf::Size fitted = _header->sizeThatFits(pf::Size(w, h));
        double width = std::ceil(std::min(0.9 * w, fitted.width));
        double x = std::ceil(list.origin.x + (list.size.width - width) * 0.5);
        _header->setFrame(pf::Rect(x, listTop - fitted.height, width, fitted.height));
        listTop -= fitted.height;
        aboveDescription = listTop;
    }
    if (_description) {
        _description->setMaxSize(pf::Size(std::ceil(0.66 * w), h));
        pf::Size text = _description->renderedSize();
        double x = std::round((w - text.width) * 0.5);
        double top = std::round(aboveDescription - 0.02 * h);
        _description->setFrame(pf::Rect(x, top - text.height, text.width, text.height));
        listTop -= text.height + std::floor(0.11 * h + 0.02 * h);
    }
    list.size.height = std::max(0.0, listTop - list.origin.y);
    setListFrame(list);
}
