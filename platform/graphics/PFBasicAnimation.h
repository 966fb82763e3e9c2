#pragma once

#include "platform/graphics/PropertyAnimation.h"

// Animates one key path between two values: from and to; from and from + by; to - by and to;
// or, with only one given, between it and the layer's own value.
class PFBasicAnimation final : public pf::PropertyAnimation {
public:
    PFBasicAnimation() = default;
    explicit PFBasicAnimation(std::string keyPath) { setKeyPath(std::move(keyPath)); }

    static pf::Ref<PFBasicAnimation> animationWithKeyPath(std::string keyPath);
    pf::Ref<pf::Animation> copy() const override;

    const pf::Value& fromValue() const { return _fromValue; }
    void setFromValue(pf::Value v) { _fromValue = std::move(v); }
    const pf::Value& toValue() const { return _toValue; }
    void setToValue(pf::Value v) { _toValue = std::move(v); }
    const pf::Value& byValue() const { return _byValue; }
    void setByValue(pf::Value v) { _byValue = std::move(v); }
    // Each repeat carries on from where the cycle before it ended instead of starting over, so
    // a by-value animation keeps moving on by its value.
    bool isCumulative() const { return _cumulative; }
    void setCumulative(bool b) { _cumulative = b; }

    // The value shown `progress` (eased, 0 to 1) of the way through, given the layer's own value;
    // a progress beyond 1 goes on along the same path.
    pf::Value valueAtProgress(double progress, const pf::Value& modelValue) const;

    void applyToState(double t, const pf::LayerState& model, pf::LayerState& target,
                      double parentDuration = 0) const override;
    std::string description() const override;

protected:
    void prepareForAction(std::string_view key, const pf::Value& oldValue) override;

private:
    PFBasicAnimation(const PFBasicAnimation& other) = default;
    ~PFBasicAnimation() override = default;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    pf::Value _fromValue;
    pf::Value _toValue;
    pf::Value _byValue;
    bool _cumulative = false;
};
