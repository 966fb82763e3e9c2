#pragma once

#include "platform/graphics/Animation.h"

#include <optional>
#include <string>
#include <string_view>

namespace pf {

// Changes the look of a whole layer (its content and sublayers) from what it showed before the
// transition was added to what it shows now. Types "fade", "push", "moveIn", "reveal", "flip";
// subtypes "fromLeft", "fromRight", "fromTop", "fromBottom" (the side the new look comes from).
class TransitionAnimation final : public Animation {
public:
    TransitionAnimation() = default;
    static Ref<TransitionAnimation> animation();
    Ref<Animation> copy() const override;

    const std::string& type() const { return _type; }
    void setType(std::string_view t) { _type = std::string(t); }
    const std::string& subtype() const { return _subtype; }
    void setSubtype(std::string_view s) { _subtype = std::string(s); }

    // Eased progress (0 to 1) at time `t`; nullopt when not running.
    std::optional<double> progressAt(double t) const;
    // The transition changes no property; the compositor draws it.
    void applyToState(double, const LayerState&, LayerState&, double = 0) const override {}

private:
    TransitionAnimation(const TransitionAnimation& other) = default;
    ~TransitionAnimation() override = default;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);

    std::string _type = "fade";
    std::string _subtype;
};

}  // namespace pf

inline constexpr std::string_view kPFTransitionFade = "fade";
inline constexpr std::string_view kPFTransitionPush = "push";
inline constexpr std::string_view kPFTransitionMoveIn = "moveIn";
inline constexpr std::string_view kPFTransitionReveal = "reveal";
inline constexpr std::string_view kPFTransitionFlip = "flip";
inline constexpr std::string_view kPFTransitionFromRight = "fromRight";
inline constexpr std::string_view kPFTransitionFromLeft = "fromLeft";
inline constexpr std::string_view kPFTransitionFromTop = "fromTop";
inline constexpr std::string_view kPFTransitionFromBottom = "fromBottom";
