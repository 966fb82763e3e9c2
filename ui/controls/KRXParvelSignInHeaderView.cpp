#include "ui/controls/KRXParvelSignInHeaderView.h"

#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kGap = 16;         // between pieces, design units
constexpr float kImageHeight = 120;  // the picture's box, design units
constexpr int kCentred = 2;
constexpr int kWordWrap = 1;
}  // namespace

KRXParvelSignInHeaderView::KRXParvelSignInHeaderView()
    : _title(GXTextControl::textControl()), _image(GXImageControl::imageControl()),
      _instructions(GXTextControl::textControl()), _lowerInstructions(GXTextControl::textControl()) {
    _image->setContentMode(1);
    for (const pf::Ref<GXControl>& piece :
         {pf::Ref<GXControl>(_title), pf::Ref<GXControl>(_image), pf::Ref<GXControl>(_instructions),
          pf::Ref<GXControl>(_lowerInstructions)})
        addSubview(piece);
}

KRXParvelSignInHeaderView::~KRXParvelSignInHeaderView() = default;

pf::Ref<KRXParvelSignInHeaderView> KRXParvelSignInHeaderView::control() {
    return pf::make<KRXParvelSignInHeaderView>();
}

void KRXParvelSignInHeaderView::setText(GXTextControl& control, const std::string& text, float pointSize, int style) {
    control.setTextWithAttributes(text, GXTextAttributesForFontStyle(pointSize, style, nullptr, kCentred, kWordWrap));
    setNeedsLayout();
}

void KRXParvelSignInHeaderView::setTitle(const std::string& title) { setText(*_title, title, 36, 1); }
void KRXParvelSignInHeaderView::setInstructionText(const std::string& text) { setText(*_instructions, text, 22, 0); }
void KRXParvelSignInHeaderView::setLowerInstructionText(const std::string& text) {
    setText(*_lowerInstructions, text, 22, 0);
}

void KRXParvelSignInHeaderView::setMainImage(pf::Ref<KRXImage> image) {
    _image->setImage(std::move(image));
    setNeedsLayout();
}

std::string KRXParvelSignInHeaderView::title() const { return _title->text(); }
std::string KRXParvelSignInHeaderView::instructionText() const { return _instructions->text(); }
std::string KRXParvelSignInHeaderView::lowerInstructionText() const { return _lowerInstructions->text(); }
KRXImage* KRXParvelSignInHeaderView::mainImage() const { return _image->image(); }

std::vector<std::pair<GXControl*, float>> KRXParvelSignInHeaderView::stack(float width) const {
    std::vector<std::pair<GXControl*, float>> pieces;
    auto addText = [&](GXTextControl* text) {
        if (text->text().empty()) return;
        pf::Size size = text->renderedSizeWithMaxSize(pf::Size{width, 10000});
        pieces.emplace_back(text, std::ceil(float(size.height)));
    };
    addText(_title.get());
    if (_image->image()) pieces.emplace_back(_image.get(), GXScaleHeightToScreen(kImageHeight));
    addText(_instructions.get());
    addText(_lowerInstructions.get());
    return pieces;
}

pf::Size KRXParvelSignInHeaderView::sizeThatFits(pf::Size proposed) const {
    (void)proposed;
    float width = GXScaleWidthToScreen(kDesignWidth);
    auto pieces = stack(width);
    float height = 0;
    for (const auto& piece : pieces) height += piece.second;
    if (pieces.size() > 1) height += GXScaleHeightToScreen(kGap) * float(pieces.size() - 1);
    return pf::Size{width, height};
}

void KRXParvelSignInHeaderView::layoutSubcontrols() {
    pf::Rect area = bounds();
    float width = float(area.size.width);
    for (GXControl* piece : {static_cast<GXControl*>(_title.get()), static_cast<GXControl*>(_image.get()),
                             static_cast<GXControl*>(_instructions.get()),
                             static_cast<GXControl*>(_lowerInstructions.get())})
        piece->setHidden(true);
    // Origin at the bottom left: the first piece sits at the top.
    float top = float(area.size.height);
    for (const auto& [piece, height] : stack(width)) {
        piece->setHidden(false);
        piece->setFrame(pf::Rect{{0, top - height}, {width, height}});
        top -= height + GXScaleHeightToScreen(kGap);
    }
}
