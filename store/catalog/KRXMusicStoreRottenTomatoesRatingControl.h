#pragma once

#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>

class GXImageControl;
class GXTextControl;
class KRXFeedElement;
class PFColor;

// The critics' rating of a store item on a page: the freshness mark (fresh, certified fresh or,
// for any other value or none, not fresh) and the percentage beside it, rounded to a whole number,
// in the page's label colour. It reads from a critics' rating element, or from a page dictionary's
// "freshness" and "percentage-rating" (which gives no colour). Main thread.
class KRXMusicStoreRottenTomatoesRatingControl final : public GXControl {
public:
    enum class Freshness { NotFresh, Fresh, CertifiedFresh };

    // An element of another kind reads as a rating of 0, not fresh.
    explicit KRXMusicStoreRottenTomatoesRatingControl(KRXFeedElement& element);
    explicit KRXMusicStoreRottenTomatoesRatingControl(const pf::Value& dictionary);

    Freshness freshness() const { return _freshness; }
    long percentage() const { return _percentage; }
    GXImageControl* markView() const { return _mark.get(); }
    GXTextControl* percentageView() const { return _text.get(); }

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    // The percentage's text and the freshness, joined.
    std::string accessibilityLabel() const override;

private:
    ~KRXMusicStoreRottenTomatoesRatingControl() override;
    void build(const std::optional<std::string>& freshness, float percentage, pf::Ref<PFColor> color);

    Freshness _freshness = Freshness::NotFresh;
    long _percentage = 0;
    pf::Ref<GXImageControl> _mark;
    pf::Ref<GXTextControl> _text;
};
