#pragma once

#include "channels/screens/KRXGamePreviewControl.h"
#include "platform/base/Geometry.h"

#include <string>

class KRXFeedUniformTextTableViewController;
class KRXImage;
class KRXPindleLineScoreCyclerController;
class KRXPindlePreviewImageCyclerController;

// The preview of a baseball game beside a list of games: banner pictures taking turns at the top;
// under them a title line with a text at the right, the two teams' labels, their line score with
// its innings in pages of nine taking turns at the banners' pace, and the totals beside it.
class KRXPindlePreview : public KRXGamePreviewControl {
public:
    KRXPindlePreview();

    GXCyclerControl* inningsCycler() const { return _inningsCycler.get(); }

    // Each controller serves its part and is kept for as long as the preview (and so that part)
    // lives; a new one takes the old one's place.
    KRXPindlePreviewImageCyclerController* bannerController() const { return _bannerController.get(); }
    void setBannerController(pf::Ref<KRXPindlePreviewImageCyclerController> controller);
    KRXPindleLineScoreCyclerController* inningsController() const { return _inningsController.get(); }
    void setInningsController(pf::Ref<KRXPindleLineScoreCyclerController> controller);
    KRXFeedUniformTextTableViewController* summaryController() const { return _summaryController.get(); }
    void setSummaryController(pf::Ref<KRXFeedUniformTextTableViewController> controller);

    // Where the pass draws each text and the score strip's picture: zero rectangles for what is
    // not set.
    struct Placement {
        pf::Rect text, rightJustifiedText, topTableLabel, bottomTableLabel, lineScoreImage;
    };
    Placement placement() const;

    void controlWasActivated() override;
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~KRXPindlePreview() override;

private:
    pf::Ref<GXCyclerControl> _inningsCycler;
    pf::Ref<KRXPindlePreviewImageCyclerController> _bannerController;
    pf::Ref<KRXPindleLineScoreCyclerController> _inningsController;
    pf::Ref<KRXFeedUniformTextTableViewController> _summaryController;
    // Read once: the preview draws again at every turn of its cyclers.
    pf::Ref<KRXImage> _lineScoreStrip;
};
