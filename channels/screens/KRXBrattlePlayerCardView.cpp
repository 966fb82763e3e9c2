#include "channels/screens/KRXBrattlePlayerCardView.h"

#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXFeedMakerValues.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <algorithm>

namespace {

constexpr double kTextX = 34;
constexpr double kNameRightInset = 4;

// Dark medium text on the card's light background, flush left and cut at the tail.
pf::Value cardTextAttributes(float pointSize) {
    return pf::Value::dictionary({
        {GXFontPointSizeKey, pointSize},
        {GXFontNameKey, GXFontNameForStyle(2)},
        {PFForegroundColorKey, pf::Value(pf::Ref<pf::Object>(PFColor::colorWithRGBA(0.2, 0.2, 0.2, 1)))},
        {GXTextAlignmentKey, kGXStoredTextAlignmentLeft},
        {GXLineBreakModeKey, kGXStoredLineBreakTruncateTail},
        {GXShadowOffsetKey, pf::Value::dictionary({{"width", 0.0}, {"height", 0.0}})},
    });
}

pf::Ref<GXTextControl> cardText(const pf::Value& dictionary, const char* key, float pointSize) {
    auto text = GXTextControl::textControl();
    if (auto value = KRXFeedStringForKey(dictionary, key)) text->setTextWithAttributes(*value, cardTextAttributes(pointSize));
    return text;
}

}  // namespace

pf::Ref<KRXBrattlePlayerCardView> KRXBrattlePlayerCardView::initWithDictionary(const pf::Value& dictionary) {
    return pf::make<KRXBrattlePlayerCardView>(dictionary);
}

KRXBrattlePlayerCardView::KRXBrattlePlayerCardView(const pf::Value& dictionary)
    : _background(KRXFeedImageControlForURLString(dictionary["background-url"])),
      _playerImage(KRXFeedImageControlForURLString(dictionary["image-url"])),
      _playerNumber(cardText(dictionary, "player-number", 16)),
      _playerName(cardText(dictionary, "player-name", 13)) {
    addSubview(_background);
    addSubview(_playerImage);
    addSubview(_playerNumber);
    addSubview(_playerName);
}

KRXBrattlePlayerCardView::~KRXBrattlePlayerCardView() = default;

void KRXBrattlePlayerCardView::layoutSubcontrols() {
    _background->setFrame(GXScaleRectToScreen({0, 0, 126, 44}));
    _playerImage->setFrame(GXScaleRectToScreen({6, 6, 25, 31}));
    _playerNumber->setFrame(GXScaleRectToScreen({kTextX, 22, 86, 16}));
    // The name starts under the number and ends a little inside the card's right edge; the
    // margins are scaled like the start, so the name stays on the card at every screen size.
    // Measured without the bounds of an earlier layout, which would already have cut it.
    const pf::AttributedString* name = _playerName->attributedString();
    const pf::Size rendered = name ? typographicBounds(*name) : pf::Size();
    const double room = frame().size.width - GXScaleWidthToScreen(kTextX) - GXScaleWidthToScreen(kNameRightInset);
    _playerName->setBounds({0, 0, std::max(0.0, std::min(rendered.width, room)), rendered.height});
    _playerName->setAnchorPoint({0, 0});
    _playerName->setCenter(GXScalePointToScreen({kTextX, 3}));
}

std::string KRXBrattlePlayerCardView::accessibilityLabel() const {
    return GXAXJoinLabels(_playerNumber->accessibilityLabel(), _playerName->accessibilityLabel());
}
