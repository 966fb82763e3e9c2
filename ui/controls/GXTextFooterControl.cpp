/*
 * Sizes and places a page's closing text columns and its scroll button. Measuring and layout use
 * the same column shares and the same design distances, so a change to one has to be made in the
 * other. A press on the button travels through a small handler object to the footer, which looks
 * for a grid in the enclosing scroll control, focuses its first item and scrolls to it.
 */
#include "ui/controls/GXTextFooterControl.h"

#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/KRXImageHeaderViewButton.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXGridView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kSelectionSound = 3;
constexpr int32_t kLimitSound = 18;

// A height of the 1920 x 1080 design in points of this screen.
double designHeight(double length) { return KRXNormToHeight(KRXNormFromHeight(length, 2)); }

// The scroll button's handler. The footer owns the button and the button owns its handler, so the
// handler holds the footer weakly: an owning reference back would keep both alive for ever.
class FooterButtonHandler final : public pf::Object, public GXSelectionHandler {
public:
    explicit FooterButtonHandler(GXTextFooterControl* footer) : _footer(footer) {}
    bool handleSelectionForControl(GXControl& control) override {
        // The strong reference keeps the footer alive during the call; once the footer is gone,
        // the selection is reported as not handled.
        pf::Ref<GXTextFooterControl> footer = _footer.strongRef();
        return footer && footer->handleSelectionForControl(control);
    }

private:
    pf::Weak<GXTextFooterControl> _footer;
};

}  // namespace

GXTextFooterControl::GXTextFooterControl() : _scrollButton(pf::make<KRXImageHeaderViewButton>()) {
    _scrollButton->setTitle(GXLocalizedString("ScrollToTopButtonTitle"));
    _scrollButton->setPadding(KRXNormFromWidth(18, 2));
    _scrollButton->setAcceptsFocus(true);
    auto handler = pf::make<FooterButtonHandler>(this);
    _scrollButton->setSelectionHandler(pf::IRef<GXSelectionHandler>(pf::Ref<pf::Object>(handler), handler.get()));
    addSubview(_scrollButton);
}

GXTextFooterControl::~GXTextFooterControl() = default;

void GXTextFooterControl::setColumns(std::vector<pf::Ref<GXControl>> columns) {
    // The old columns leave the view tree before the list that names them is replaced.
    for (auto& column : _columns) column->removeFromSuperview();
    _columns = std::move(columns);
    for (auto& column : _columns) addSubview(column);
    setNeedsLayout();
}

void GXTextFooterControl::setButtonTitle(const std::string& title) {
    _scrollButton->setTitle(title);
    _buttonTitle = title;
    setNeedsLayout();
}

void GXTextFooterControl::setScrollButton(pf::Ref<KRXImageHeaderViewButton> button) {
    // Only stored: view tree and selection handler are not touched. Sizing and layout accept null,
    // but setButtonTitle needs a button.
    _scrollButton = std::move(button);
}

float GXTextFooterControl::_percentageWidthOfColumn(size_t index) const {
    // The shares leave room for margins of 5% around and between the columns: 0.9 + 2 x 0.05, 2 x
    // 0.425 + 3 x 0.05 and 0.2 + 0.4 + 0.2 + 4 x 0.05 each make 1.
    switch (_columns.size()) {
    case 1: return index == 0 ? 0.9f : 0.f;
    case 2: return index < 2 ? 0.425f : 0.f;
    case 3: return index == 1 ? 0.4f : (index < 3 ? 0.2f : 0.f);
    default: return 0.f;
    }
}

pf::Size GXTextFooterControl::sizeThatFits(pf::Size proposed) const {
    // An empty proposal is taken as the whole screen.
    if (proposed.width == 0 && proposed.height == 0) proposed = GXScreen::drawingBounds().size;
    const double W = proposed.width, H = proposed.height;
    double columnHeight = 0;
    for (size_t i = 0; i < _columns.size(); ++i)
        columnHeight = std::max(
            columnHeight,
            _columns[i]->sizeThatFits({std::floor(W * _percentageWidthOfColumn(i)), H}).height);
    const double button = _scrollButton ? _scrollButton->sizeThatFits(proposed).height : 0;
    // The tallest column sets the height. The 54 lies before the button, the 40 between button and
    // columns, and the 30 beyond the columns.
    return {W, columnHeight + designHeight(30) + designHeight(54) + button + designHeight(40)};
}

void GXTextFooterControl::layoutSubcontrols() {
    const double w = bounds().size.width, h = bounds().size.height;
    const double margin = std::floor(w * 0.05);
    if (_scrollButton) {
        pf::Size button = _scrollButton->sizeThatFits({w, h});
        _scrollButton->setFrame({margin, designHeight(54), button.width, button.height});
    }
    // For three columns in a width of 1920 the margin is 96 and the widths are 384, 768 and 384,
    // so they start at 96, 576 and 1440 and the last ends at 1824, one margin short of the edge.
    double x = margin;
    for (size_t i = 0; i < _columns.size(); ++i) {
        const double cw = std::floor(_percentageWidthOfColumn(i) * w);
        const double ch = _columns[i]->sizeThatFits({cw, h}).height;
        _columns[i]->setFrame({x, h - designHeight(30) - ch, cw, ch});
        x += margin + cw;
    }
}

bool GXTextFooterControl::handleSelectionForControl(GXControl&) {
    GXScrollControl* scroll = parentScrollControl();
    auto* grid = scroll ? dynamic_cast<GXGridView*>(scroll->content()) : nullptr;
    // Without a grid to return to, the press still counts as handled and only the limit sound
    // answers it.
    if (!grid) {
        GXSoundHandler::playSound(kLimitSound);
        return true;
    }
    // Keeps the scroll control alive while focus moves and the page scrolls.
    pf::Ref<GXScrollControl> protectedScroll(scroll);
    GXSoundHandler::playSound(kSelectionSound);
    grid->focusControlAtIndex(0);
    scroll->scrollToControl(grid->visibleControlAtIndex(0));
    return true;
}
