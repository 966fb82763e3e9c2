#pragma once

#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>

class GXCyclerControl;
class GXHorizontalDividerControl;
class GXTableView;

// What the line-score previews of a game share: a cycler of banners at the top that takes turns
// every 4 s from activation and never goes back to the first, a score table, a divider above and one
// below the score area, and the four texts they draw (a title line, a text at its right end and a
// label by each team's row). Setting a text redraws; the drawing follows the bounds.
class KRXGamePreviewControl : public GXControl {
public:
    static constexpr double kCycleInterval = 4.0;

    GXCyclerControl* cycler() const { return _cycler.get(); }
    GXTableView* summaryTable() const { return _summaryTable.get(); }
    GXHorizontalDividerControl* topDivider() const { return _topDivider.get(); }
    GXHorizontalDividerControl* bottomDivider() const { return _bottomDivider.get(); }

    const std::optional<std::string>& text() const { return _text; }
    void setText(std::optional<std::string> text);
    const std::optional<std::string>& rightJustifiedText() const { return _rightJustifiedText; }
    void setRightJustifiedText(std::optional<std::string> text);
    const std::optional<std::string>& topTableLabel() const { return _topTableLabel; }
    void setTopTableLabel(std::optional<std::string> label);
    const std::optional<std::string>& bottomTableLabel() const { return _bottomTableLabel; }
    void setBottomTableLabel(std::optional<std::string> label);

    // A cycler at the banners' pace, not started.
    static pf::Ref<GXCyclerControl> cyclerAtGamePace();

    void controlWasActivated() override;
    bool drawsContent() const override { return true; }

protected:
    KRXGamePreviewControl();

    // The title line and its right-hand text: 22 pt, white; the team labels: 20 pt, white.
    static const pf::Value& textAttributes();
    static const pf::Value& labelAttributes();
    ~KRXGamePreviewControl() override;

    std::optional<std::string> _text, _rightJustifiedText, _topTableLabel, _bottomTableLabel;

private:
    pf::Ref<GXCyclerControl> _cycler;
    pf::Ref<GXTableView> _summaryTable;
    pf::Ref<GXHorizontalDividerControl> _topDivider, _bottomDivider;
};
