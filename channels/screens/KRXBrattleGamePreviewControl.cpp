/*
 * Builds the scoreboard and the court from two entries of one dictionary, then only places them
 * and joins their accessibility labels, scoreboard first.
 */
#include "channels/screens/KRXBrattleGamePreviewControl.h"

#include "channels/screens/KRXBrattleGameCourtView.h"
#include "channels/screens/KRXBrattleLineScoreView.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/theme/GXScaling.h"

pf::Ref<KRXBrattleGamePreviewControl> KRXBrattleGamePreviewControl::initWithDictionary(const pf::Value& dictionary) {
    return pf::make<KRXBrattleGamePreviewControl>(dictionary);
}

KRXBrattleGamePreviewControl::KRXBrattleGamePreviewControl(const pf::Value& dictionary)
    : _lineScore(KRXBrattleLineScoreView::initWithDictionary(dictionary["scoreboard"])),
      _gameCourt(KRXBrattleGameCourtView::initWithDictionary(dictionary["court"])) {
    addSubview(_lineScore);
    addSubview(_gameCourt);
}

KRXBrattleGamePreviewControl::~KRXBrattleGamePreviewControl() = default;

void KRXBrattleGamePreviewControl::layoutSubcontrols() {
    const pf::Size size = frame().size;
    // y grows upward, so 464 puts the scoreboard above the court at 20. Positions are fixed here,
    // while sizes come from the children, and neither child takes the offered size into account.
    _lineScore->setFrame({GXScalePointToScreen({62, 464}), _lineScore->sizeThatFits(size)});
    _gameCourt->setFrame({GXScalePointToScreen({64, 20}), _gameCourt->sizeThatFits(size)});
}

std::string KRXBrattleGamePreviewControl::accessibilityLabel() const {
    return GXAXJoinLabels(_lineScore->accessibilityLabel(), _gameCourt->accessibilityLabel());
}
