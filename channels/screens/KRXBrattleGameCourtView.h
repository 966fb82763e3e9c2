#pragma once

#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

#include <string>
#include <vector>

class GXAsyncImageControl;
class GXImageControl;
class KRXBrattlePlayerCardView;

// The court of a basketball preview: the court's picture leaning back in perspective under a
// fixed glass picture, with the away team's five players on the left half and the home team's
// mirrored on the right, each a small card. Made once from its dictionary.
class KRXBrattleGameCourtView : public GXControl {
public:
    static constexpr size_t kPlayersPerTeam = 5;
    // The court's tilt about the x axis, taken in radians as given: 18 radians, which is about
    // -48.7 degrees, leaning the court's far end back into the screen.
    static constexpr double kCourtTilt = 18;
    // The eye's distance in front of the court, in design width.
    static constexpr double kEyeDistance = 595;

    static pf::Ref<KRXBrattleGameCourtView> initWithDictionary(const pf::Value& dictionary);
    explicit KRXBrattleGameCourtView(const pf::Value& dictionary);

    const pf::Value& data() const { return _data; }
    GXControl* courtContainer() const { return _courtContainer.get(); }
    GXAsyncImageControl* court() const { return _court.get(); }
    GXImageControl* courtGlass() const { return _courtGlass.get(); }
    // In player order, at most five each.
    const std::vector<pf::Ref<KRXBrattlePlayerCardView>>& homePlayerCards() const { return _homePlayerCards; }
    const std::vector<pf::Ref<KRXBrattlePlayerCardView>>& awayPlayerCards() const { return _awayPlayerCards; }

    // The glass picture's pixel size, whatever is offered.
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    // Empty when no player is on court.
    std::string accessibilityLabel() const override;

protected:
    ~KRXBrattleGameCourtView() override;

private:
    const pf::Value _data;
    pf::Ref<GXControl> _courtContainer;
    pf::Ref<GXAsyncImageControl> _court;
    pf::Ref<GXImageControl> _courtGlass;
    std::vector<pf::Ref<KRXBrattlePlayerCardView>> _homePlayerCards, _awayPlayerCards;
};
