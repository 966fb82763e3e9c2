#pragma once

#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

#include <string>

class KRXBrattleGameCourtView;
class KRXBrattleLineScoreView;

// The preview pane of a basketball game: the scoreboard above the court with the players on it,
// made once from a page dictionary ("scoreboard" and "court").
class KRXBrattleGamePreviewControl : public GXControl {
public:
    static pf::Ref<KRXBrattleGamePreviewControl> initWithDictionary(const pf::Value& dictionary);
    explicit KRXBrattleGamePreviewControl(const pf::Value& dictionary);

    KRXBrattleLineScoreView* lineScore() const { return _lineScore.get(); }
    KRXBrattleGameCourtView* gameCourt() const { return _gameCourt.get(); }

    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~KRXBrattleGamePreviewControl() override;

private:
    pf::Ref<KRXBrattleLineScoreView> _lineScore;
    pf::Ref<KRXBrattleGameCourtView> _gameCourt;
};
