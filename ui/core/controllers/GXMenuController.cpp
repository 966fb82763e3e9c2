/*
 * Builds a header and a list once, in the constructor, and places them, with up to two optional
 * texts, on each layout pass. The title, text and centring setters call setNeedsLayout() and leave
 * the frames to layoutSubcontrols(). A chosen row comes from the list's selection handler to
 * _itemSelected(), which plays a sound and then passes the index to itemSelected(). The centred
 * arrangement is a second step over the standard one: it reads back the frames just set and shifts
 * them.
 */
#include "ui/core/controllers/GXMenuController.h"

#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXListControl.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kSelectSound = 1;
// Share of the controller's width given to the list: 1920 gives 880.5, which the layout rounds up
// to 881.
constexpr double kStandardListWidthFactor = 0.45859375;

}  // namespace

GXMenuController::GXMenuController() {
    _header = pf::make<GXHeaderControl>();
    addSubview(_header);
    _list = GXListControl::listControl();
    _list->setSelectionHandler(pf::IRef<GXSelectionHandler>(
        GXInvocationSelectionHandler::handlerWithTargetSelector(this, &GXMenuController::_itemSelected)));
    addSubview(_list);
}

GXMenuController::~GXMenuController() = default;

void GXMenuController::setTitle(const std::string& title) {
    GXController::setTitle(title);
    _header->setTitle(title);
    setNeedsLayout();
}

// Reads the header, not the base class, so a later setListTitle() changes what this returns too.
std::string GXMenuController::title() const { return _header->title(); }

void GXMenuController::setListTitle(const std::string& title) {
    _header->setTitle(title);
    setNeedsLayout();
}

void GXMenuController::setListTitleWithAttributes(const std::string& title, const pf::Value& attributes) {
    _header->setTitleWithAttributes(&title, &attributes);
    setNeedsLayout();
}

pf::Value GXMenuController::defaultInfoAttributes() const {
    // Looks at the layout mode at the moment a text is set. Texts already present are not restyled
    // by setUseCenteredLayout(), so choose the mode before setting them.
    auto theme = GXThemeInfo::sharedTheme();
    return _useCenteredLayout ? theme->promptCenteredTextAttributes() : theme->promptTextAttributes();
}

// Returns what the caller must store back: the same control, a new one, or null after removal. The
// callers move their member in, so it holds nothing until the result is assigned.
pf::Ref<GXTextControl> GXMenuController::setInfoText(pf::Ref<GXTextControl> control,
                                                     const std::optional<std::string>& text,
                                                     const pf::Value& attributes) {
    setNeedsLayout();
    if (!text) {
        if (control) control->removeFromSuperview();
        return nullptr;
    }
    if (!control) {
        control = GXTextControl::textControl();
        addSubview(control);
    }
    control->setTextWithAttributes(*text, attributes.isDictionary() ? attributes : defaultInfoAttributes());
    return control;
}

void GXMenuController::setPrimaryInfoText(const std::optional<std::string>& text) {
    setPrimaryInfoTextWithAttributes(text, pf::Value());
}

void GXMenuController::setPrimaryInfoTextWithAttributes(const std::optional<std::string>& text,
                                                        const pf::Value& attributes) {
    _primaryInfo = setInfoText(std::move(_primaryInfo), text, attributes);
}

void GXMenuController::setSecondaryInfoText(const std::optional<std::string>& text) {
    setSecondaryInfoTextWithAttributes(text, pf::Value());
}

void GXMenuController::setSecondaryInfoTextWithAttributes(const std::optional<std::string>& text,
                                                          const pf::Value& attributes) {
    _secondaryInfo = setInfoText(std::move(_secondaryInfo), text, attributes);
}

void GXMenuController::setUseCenteredLayout(bool centered) {
    _useCenteredLayout = centered;
    _headerWidthFactor = centered ? 2.0f : 1.1f;
    setNeedsLayout();
}

int32_t GXMenuController::soundForSelectingItem(int64_t) { return kSelectSound; }

bool GXMenuController::_itemSelected(GXControl&) {
    pf::Ref<GXMenuController> protectedThis(this);
    // Read once, before any callback runs, so that the sound and the choice concern the same row.
    int64_t index = _list->selection();
    GXSoundHandler::playSound(soundForSelectingItem(index));
    itemSelected(index);
    return false;
}

void GXMenuController::layoutSubcontrols() {
    const double W = bounds().size.width, H = bounds().size.height;
    const float iconHeight = GXThemeInfo::sharedTheme()->listIconHeight();
    // The sums here have y growing upwards: `top` is the list's lower edge and the header lies at
    // the other end. With a height of 1080 the list runs from 33 to 33 + 918 = 951.
    double top = std::ceil(H * 0.03), height = std::ceil(H * 0.85);
    double listWidth = std::ceil(W * kStandardListWidthFactor);
    double listX = GXScaleWidthToScreen(655);
    // For a width of 1920 the list is 881 wide, so the factor 1.1 gives a header of 970, while 2.0
    // would give 1762 and is capped at 1728.
    double headerWidth = std::ceil(std::min(W * 0.9, listWidth * _headerWidthFactor));
    _header->setFrame({std::floor(listX - (headerWidth - listWidth) * 0.5),
                       std::floor(top + height - iconHeight * 0.4), headerWidth, std::ceil(iconHeight)});
    // The origin stays and the height shrinks, which lowers the list's upper edge only.
    _list->setFrame({listX, top, listWidth, height - listVerticalOffset()});
    if (_useCenteredLayout) layoutSubcontrolsUsingCenteredLayout();
}

void GXMenuController::layoutSubcontrolsUsingCenteredLayout() {
    const double W = bounds().size.width, H = bounds().size.height;
    pf::Rect header = _header->frame();
    header.origin.x = std::ceil((W - header.size.width) * 0.5);
    _header->setFrame(header);
    // y0 moves down from the header's lower edge as texts are stacked under it; inset adds up the
    // height the list must give back. With H 1080, a header at 900 and texts 50 and 30 high, y0
    // goes to 828 and then 773, and inset reaches 71.6 + 54.84 = 126.44.
    double y0 = header.origin.y, inset = 0;
    const pf::Size maximum{std::ceil(W * 0.66), H};
    if (_primaryInfo) {
        pf::Size size = _primaryInfo->renderedSizeWithMaxSize(maximum);
        y0 = std::round(y0 - H * 0.02 - size.height);
        _primaryInfo->setFrame({std::round((W - size.width) * 0.5), y0, size.width, size.height});
        inset = size.height + H * 0.02;
    }
    if (_secondaryInfo) {
        pf::Size size = _secondaryInfo->renderedSizeWithMaxSize(maximum);
        y0 = std::round(y0 - size.height - H * 0.023);
        _secondaryInfo->setFrame({std::round((W - size.width) * 0.5), y0, size.width, size.height});
        inset += size.height + H * 0.023;
    }
    // A further gap, added once whether one text or both are present.
    if (_primaryInfo || _secondaryInfo) inset += H * 0.111;
    pf::Rect list = _list->frame();
    list.origin.x = std::ceil((W - list.size.width) * 0.5);
    list.size.height -= inset;
    _list->setFrame(list);
}
