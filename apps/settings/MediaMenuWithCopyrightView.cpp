#include "apps/settings/MediaMenuWithCopyrightView.h"

#include "apps/settings/SettingsStrings.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"

namespace {
constexpr int kAlignCentre = 2;
constexpr int kTruncateTail = 3;
}  // namespace

MediaMenuWithCopyrightView::MediaMenuWithCopyrightView(int32_t listAlignment)
    : GXMediaMenuView(listAlignment), _copyright(GXTextControl::textControl()) {
    _copyright->setTextWithAttributes(SettingsLocalizedString("SETTINGSCopyrightText"),
                                      GXTextAttributesForFontStyle(13, 1, GXColorGray50(), kAlignCentre, kTruncateTail));
    addSubview(_copyright);
}

MediaMenuWithCopyrightView::~MediaMenuWithCopyrightView() = default;

void MediaMenuWithCopyrightView::layoutSubcontrols() {
    GXMediaMenuView::layoutSubcontrols();
    const pf::Size bounds = this->bounds().size;
    pf::Size size = _copyright->renderedSizeWithMaxSize(bounds);
    _copyright->setFrame(pf::Rect((bounds.width - size.width) / 2, 0.038 * bounds.height, size.width, size.height).integral());
}
