#pragma once

#include "channels/screens/KRXFeedCyclerController.h"
#include "ui/lists/GXTableView.h"

class GXImageControl;
class KRXFeedTextTableDataSet;
class KRXFeedUniformTextTableViewController;

// One page of a baseball line score: a table of innings with a fade just outside each edge that
// says more innings lie that way. Each fade shows only while its flag is on.
class KRXPindleLineScore : public GXTableView {
public:
    // The controller fills the table and is kept for as long as the line score lives.
    explicit KRXPindleLineScore(pf::Ref<KRXFeedUniformTextTableViewController> controller);

    bool leftFadeOn() const { return _leftFadeOn; }
    void setLeftFadeOn(bool on);
    bool rightFadeOn() const { return _rightFadeOn; }
    void setRightFadeOn(bool on);
    GXImageControl* leftFade() const { return _leftFade.get(); }
    GXImageControl* rightFade() const { return _rightFade.get(); }
    KRXFeedUniformTextTableViewController* tableController() const { return _controller.get(); }

    void layoutSubcontrols() override;

protected:
    ~KRXPindleLineScore() override;

private:
    pf::Ref<KRXFeedUniformTextTableViewController> _controller;
    pf::Ref<GXImageControl> _leftFade, _rightFade;
    bool _leftFadeOn = false;
    bool _rightFadeOn = false;
};

// Serves a line score's cycler: each item is a text-table data set holding one page of innings,
// made into a line score when it comes round. The fades tell where the other pages lie.
class KRXPindleLineScoreCyclerController : public KRXFeedCyclerController {
public:
    KRXPindleLineScoreCyclerController() = default;

    pf::Ref<GXControl> cyclerItemAtIndex(GXCyclerControl& cycler, int32_t index) override;

protected:
    ~KRXPindleLineScoreCyclerController() override;
};

// The table controller of a line-score table (a page of innings or the totals): square cells 40
// high on the 720-line grid, white texts and headers at half strength.
pf::Ref<KRXFeedUniformTextTableViewController> KRXPindleLineScoreTableController(
    pf::Ref<KRXFeedTextTableDataSet> dataSet);
