#pragma once

#include "channels/screens/KRXGamePreviewControl.h"
#include "platform/base/Geometry.h"
#include "platform/base/Value.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXCyclerControl.h"

#include <optional>
#include <string>
#include <vector>

class GXMerchant;
class KRXFeedTextTableDataSet;
class KRXFeedUniformTextTableViewController;

// The line-score preview of a hockey game: banners taking turns at the top, a text at the left and
// one ending near the right above a score table of a header row and two team rows, with a label
// left of each row and a divider above and below the score area.
class KRXQuillanGamePreviewControl : public KRXGamePreviewControl, public GXCyclerDataSource {
public:
    KRXQuillanGamePreviewControl();

    const pf::Ref<GXMerchant>& merchant() const { return _merchant; }
    void setMerchant(pf::Ref<GXMerchant> merchant);
    const pf::Value& bannerItems() const { return _bannerItems; }
    // Rebuilds the banner controls through the channel control factory; an item that makes no
    // control is left out.
    void setBannerItems(const pf::Value& items);
    const std::vector<pf::Ref<GXControl>>& bannerControls() const { return _bannerControls; }

    KRXImage* scoreboardBackgroundImage() const { return _scoreboardBackgroundImage.get(); }
    void setScoreboardBackgroundImage(pf::Ref<KRXImage> image);
    pf::Rect scoreboardBackgroundImageFrame() const { return _scoreboardBackgroundImageFrame; }

    KRXFeedTextTableDataSet* dataSet() const;
    void setDataSet(pf::Ref<KRXFeedTextTableDataSet> dataSet);


    // Where the pass draws each text: zero rectangles for texts not set.
    struct Placement {
        pf::Rect text, rightJustifiedText, topTableLabel, bottomTableLabel;
    };
    Placement placement() const;

    int32_t numberOfItemsInCycler(GXCyclerControl& cycler) override;
    pf::Ref<GXControl> cyclerItemAtIndex(GXCyclerControl& cycler, int32_t index) override;

    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~KRXQuillanGamePreviewControl() override;

private:
    pf::Ref<GXMerchant> _merchant;
    pf::Value _bannerItems = pf::Value::array();
    std::vector<pf::Ref<GXControl>> _bannerControls;
    pf::Ref<KRXFeedUniformTextTableViewController> _tableViewController;
    pf::Ref<KRXImage> _scoreboardBackgroundImage;
    pf::Rect _scoreboardBackgroundImageFrame;
};
