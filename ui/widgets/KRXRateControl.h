#pragma once

#include "ui/core/controls/GXControl.h"

#include <functional>
#include <string>
#include <vector>

class GXTextControl;

// Asks for a star rating: five stars that fill by halves, the title above them and a line of
// text below (the rate text while the rating is the one it came with and the user never set it,
// the save text once there is a rating of the user's). Left and Right move by half a star,
// Select chooses the rating shown, Menu cancels. A rating is a number from 0 to 1, a tenth per
// half star. Main thread.
class KRXRateControl final : public GXControl {
public:
    using RatingBlock = std::function<void(float rating)>;
    using CancelBlock = std::function<void()>;
    static constexpr float kStep = 0.1f;

    KRXRateControl();

    GXControl* control() { return this; }
    void setTitle(const std::string& title);
    std::string title() const;
    void setInitialRating(float rating);
    // Whether the initial rating is the user's own.
    void setInitialRatingType(bool userSet);
    void setRateText(const std::string& text);
    void setSaveText(const std::string& text);
    void setOnRatingSelected(RatingBlock block) { _onRatingSelected = std::move(block); }
    void setOnCancel(CancelBlock block) { _onCancel = std::move(block); }

    float rating() const { return _rating; }
    // How full each star is: 0, 0.5 or 1.
    std::vector<float> starFills() const;
    std::string captionText() const;

    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;
    bool isAccessibilityElement() const override { return true; }

private:
    class Star;
    ~KRXRateControl() override;
    void setRating(float rating);
    void update();

    pf::Ref<GXTextControl> _titleControl;
    pf::Ref<GXTextControl> _captionControl;
    std::vector<pf::Ref<Star>> _stars;
    float _rating = 0;
    bool _userSet = false;
    std::string _rateText;
    std::string _saveText;
    RatingBlock _onRatingSelected;
    CancelBlock _onCancel;
};
