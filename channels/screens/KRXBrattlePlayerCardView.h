#pragma once

#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

#include <string>

class GXAsyncImageControl;
class GXTextControl;

// One player on the court of a basketball preview: a small card with its background, the
// player's photo, the shirt number and, under it, the name cut to the card.
class KRXBrattlePlayerCardView : public GXControl {
public:
    // Reads "background-url", "image-url", "player-number" and "player-name"; a missing or
    // unusable entry leaves that part empty.
    static pf::Ref<KRXBrattlePlayerCardView> initWithDictionary(const pf::Value& dictionary);
    explicit KRXBrattlePlayerCardView(const pf::Value& dictionary);

    GXAsyncImageControl* background() const { return _background.get(); }
    GXAsyncImageControl* playerImage() const { return _playerImage.get(); }
    GXTextControl* playerNumber() const { return _playerNumber.get(); }
    GXTextControl* playerName() const { return _playerName.get(); }

    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~KRXBrattlePlayerCardView() override;

private:
    pf::Ref<GXAsyncImageControl> _background;
    pf::Ref<GXAsyncImageControl> _playerImage;
    pf::Ref<GXTextControl> _playerNumber;
    pf::Ref<GXTextControl> _playerName;
};
