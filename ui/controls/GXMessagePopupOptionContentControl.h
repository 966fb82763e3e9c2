#pragma once

#include "ui/core/controls/GXControl.h"

#include <functional>
#include <string>
#include <vector>

// The content of a message pop-up: a title, a text and a column of buttons. Choosing a button
// calls the action handler with the button's index (0 for the first).
class GXMessagePopupOptionContentControl final : public GXControl {
public:
    using ActionHandler =
        std::function<void(GXMessagePopupOptionContentControl& content, int64_t index)>;

    GXMessagePopupOptionContentControl();
    static pf::Ref<GXMessagePopupOptionContentControl> control();

    const std::string& title() const { return _title; }
    void setTitle(std::string title) { _title = std::move(title); }
    const std::string& primaryText() const { return _primaryText; }
    void setPrimaryText(std::string text) { _primaryText = std::move(text); }
    const std::vector<std::string>& buttonTitles() const { return _buttonTitles; }
    void setButtonTitles(std::vector<std::string> titles) { _buttonTitles = std::move(titles); }
    double minimumDisplayTimeInterval() const { return _minimumDisplayTimeInterval; }
    void setMinimumDisplayTimeInterval(double seconds) { _minimumDisplayTimeInterval = seconds; }
    void setActionHandler(ActionHandler handler) { _actionHandler = std::move(handler); }

    // What choosing the button at `index` does; an index without a button does nothing.
    void chooseButtonAtIndex(int64_t index);

private:
    ~GXMessagePopupOptionContentControl() override = default;

    std::string _title;
    std::string _primaryText;
    std::vector<std::string> _buttonTitles;
    double _minimumDisplayTimeInterval = 0;
    ActionHandler _actionHandler;
};
