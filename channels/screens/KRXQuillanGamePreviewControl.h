#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Value.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXCyclerControl.h"
#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>
#include <vector>

class GXHorizontalDividerControl;
class GXMerchant;
class GXTableView;
class KRXFeedTextTableDataSet;
class KRXFeedUniformTextTableViewController;

// The line-score preview of a hockey game: banners taking turns at the top, a text at the left and
// one ending near the right above a score table of a header row and two team rows, with a label
// left of each row and a divider above and below the score area.
class KRXQuillanGamePreviewControl : public GXControl, public GXCyclerDataSource {
public:
    static constexpr double kCycleInterval = 4.0;

    KRXQuillanGamePreviewControl();

    const pf::Ref<GXMerchant>& merchant() const { return _merchant; }
    void setMerchant(pf::Ref<GXMerchant> merchant);
    const pf::Value& bannerItems() const { return _bannerItems; }
    // Rebuilds the banner controls through the channel control factory; an item that makes no
    // control is left out.
    void setBannerItems(const pf::Value& items);
    const std::vector<pf::Ref<GXControl>>& bannerControls() const { return _bannerControls; }

    const std::optional<std::string>& text() const { return _text; }
    void setText(std::optional<std::string> text);
    const std::optional<std::string>& rightJustifiedText() const { return _rightJustifiedText; }
    void setRightJustifiedText(std::optional<std::string> text);
    const std::optional<std::string>& topTableLabel() const { return _topTableLabel; }
    void setTopTableLabel(std::optional<std::string> label);
    const std::optional<std::string>& bottomTableLabel() const { return _bottomTableLabel; }
    void setBottomTableLabel(std::optional<std::string> label);
    KRXImage* scoreboardBackgroundImage() const { return _scoreboardBackgroundImage.get(); }
    void setScoreboardBackgroundImage(pf::Ref<KRXImage> image);
    pf::Rect scoreboardBackgroundImageFrame() const { return _scoreboardBackgroundImageFrame; }

    KRXFeedTextTableDataSet* dataSet() const;
    void setDataSet(pf::Ref<KRXFeedTextTableDataSet> dataSet);

    GXCyclerControl* cycler() const { return _cycler.get(); }
    GXTableView* summaryTable() const { return _summaryTable.get(); }
    GXHorizontalDividerControl* topDivider() const { return _topDivider.get(); }
    GXHorizontalDividerControl* bottomDivider() const { return _bottomDivider.get(); }

    // Where the pass draws each text: zero rectangles for texts not set.
    struct Placement {
        pf::Rect text, rightJustifiedText, topTableLabel, bottomTableLabel;
    };
    Placement placement() const;

    int32_t numberOfItemsInCycler(GXCyclerControl& cycler) override;
    pf::Ref<GXControl> cyclerItemAtIndex(GXCyclerControl& cycler, int32_t index) override;

    void controlWasActivated() override;
    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~KRXQuillanGamePreviewControl() override;

private:
    pf::Ref<GXMerchant> _merchant;
    pf::Value _bannerItems = pf::Value::array();
    std::vector<pf::Ref<GXControl>> _bannerControls;
    pf::Ref<GXCyclerControl> _cycler;
    pf::Ref<GXHorizontalDividerControl> _topDivider, _bottomDivider;
    pf::Ref<GXTableView> _summaryTable;
    pf::Ref<KRXFeedUniformTextTableViewController> _tableViewController;
    std::optional<std::string> _text, _rightJustifiedText, _topTableLabel, _bottomTableLabel;
    pf::Ref<KRXImage> _scoreboardBackgroundImage;
    pf::Rect _scoreboardBackgroundImageFrame;
};
