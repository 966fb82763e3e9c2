#include "channels/screens/KRXBrattleGameCourtView.h"

#include "channels/screens/KRXBrattlePlayerCardView.h"
#include "channels/screens/KRXFeedImages.h"
#include "platform/graphics/LayerState.h"
#include "platform/graphics/PFLayer.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "platform/services/KRXImage.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

// Where the away team's cards stand, by index; the home team's mirror them about the court's
// middle line.
constexpr pf::Point kAwayCardCentres[KRXBrattleGameCourtView::kPlayersPerTeam] = {
    {159, 328}, {218, 282}, {153, 237}, {75, 192}, {211, 180}};
constexpr double kMiddleLineX = 286;
constexpr pf::Rect kCardBounds{0, 0, 126, 44};

std::vector<const GXControl*> controlsOf(const std::vector<pf::Ref<KRXBrattlePlayerCardView>>& cards) {
    std::vector<const GXControl*> controls;
    for (const auto& card : cards) controls.push_back(card.get());
    return controls;
}

}  // namespace

pf::Ref<KRXBrattleGameCourtView> KRXBrattleGameCourtView::initWithDictionary(const pf::Value& dictionary) {
    return pf::make<KRXBrattleGameCourtView>(dictionary);
}

KRXBrattleGameCourtView::KRXBrattleGameCourtView(const pf::Value& dictionary)
    : _data(dictionary),
      _courtContainer(GXControl::control()),
      _court(KRXFeedImageControlForURLString(_data["court-url"])),
      _courtGlass(GXImageControl::imageControl()) {
    _court->setUseFadeInAnimation(true);
    _courtContainer->addSubview(_court);
    addSubview(_courtContainer);

    pf::Transform3D perspective;
    perspective.m34 = -1.0 / GXScaleWidthToScreen(kEyeDistance);
    _courtContainer->layer()->setSublayerTransform(perspective);
    // Tilted about its near edge, which stays where the container puts it.
    _court->setAnchorPoint({0.5, 0});
    _court->layer()->setTransform(pf::Transform3D::makeRotation(kCourtTilt, 1, 0, 0));
    _court->layer()->setEdgeAntialiasingMask(pf::kLayerLeftEdge | pf::kLayerRightEdge);

    _courtGlass->setImage(imageFromPrimaryBundle("court_overlay", "png"));
    addSubview(_courtGlass);

    // From the fifth player to the first, so that lower indices lie above higher ones; the
    // lists still end up in player order. Players after the fifth stay off court.
    const auto& away = _data["away"]["players"].arrayValue();
    const auto& home = _data["home"]["players"].arrayValue();
    for (size_t i = kPlayersPerTeam; i-- > 0;) {
        if (i < away.size()) {
            auto card = KRXBrattlePlayerCardView::initWithDictionary(away[i]);
            _awayPlayerCards.insert(_awayPlayerCards.begin(), card);
            addSubview(card);
        }
        if (i < home.size()) {
            auto card = KRXBrattlePlayerCardView::initWithDictionary(home[i]);
            _homePlayerCards.insert(_homePlayerCards.begin(), card);
            addSubview(card);
        }
    }
}

KRXBrattleGameCourtView::~KRXBrattleGameCourtView() = default;

pf::Size KRXBrattleGameCourtView::sizeThatFits(pf::Size) const { return _courtGlass->pixelBounds(); }

void KRXBrattleGameCourtView::layoutSubcontrols() {
    const double glassWidth = GXScaleWidthToScreen(570);
    const double ratio = _courtGlass->aspectRatio();
    _courtGlass->setFrame({GXScalePointToScreen({1, 108}), {glassWidth, ratio == 0 ? 0 : glassWidth / ratio}});

    const double courtWidth = GXScaleWidthToScreen(546);
    const pf::Size courtSize{courtWidth, 0.55 * courtWidth};
    _courtContainer->setFrame({GXScalePointToScreen({13, 154}), courtSize});
    // The court is transformed: placed by bounds and position, its anchor on the near edge.
    _court->setBounds({{0, 0}, courtSize});
    _court->setCenter({courtSize.width / 2, 0});

    const pf::Rect cardBounds = GXScaleRectToScreen(kCardBounds);
    for (size_t i = 0; i < _awayPlayerCards.size(); ++i) {
        _awayPlayerCards[i]->setBounds(cardBounds);
        _awayPlayerCards[i]->setCenter(GXScalePointToScreen(kAwayCardCentres[i]));
    }
    // A home card takes the mirror of its away row whether or not that away player is there.
    for (size_t i = 0; i < _homePlayerCards.size(); ++i) {
        const pf::Point away = kAwayCardCentres[i];
        _homePlayerCards[i]->setBounds(cardBounds);
        _homePlayerCards[i]->setCenter(GXScalePointToScreen({2 * kMiddleLineX - away.x, away.y}));
    }
}

std::string KRXBrattleGameCourtView::accessibilityLabel() const {
    if (_homePlayerCards.empty() && _awayPlayerCards.empty()) return {};
    return GXAXJoinLabels(GXLocalizedStringManager::accessibilityLocalizedStringForKey("CurrentPlayers"),
                          GXAXJoinLabelsInArray(controlsOf(_homePlayerCards)),
                          GXAXJoinLabelsInArray(controlsOf(_awayPlayerCards)));
}
