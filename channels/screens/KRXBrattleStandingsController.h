#pragma once

#include "channels/screens/KRXFeedController.h"
#include "platform/services/KRXImage.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXTableView.h"

#include <string>
#include <vector>

class GXHeaderControl;
class GXHorizontalDividerControl;
class GXImageControl;
class GXReflectionControl;

// Two league tables side by side under a screen header, each over its own picture with a
// reflection, the rows under a dark veil and a line under each header row.
class KRXBrattleStandingsView : public GXControl {
public:
    KRXBrattleStandingsView();

    std::string title() const;
    void setTitle(const std::string& title);
    KRXImage* headerImage() const;
    void setHeaderImage(pf::Ref<KRXImage> image);
    KRXImage* leftBackgroundImage() const;
    void setLeftBackgroundImage(pf::Ref<KRXImage> image);
    KRXImage* rightBackgroundImage() const;
    void setRightBackgroundImage(pf::Ref<KRXImage> image);
    GXTableView* leftTable() const { return _leftTable.get(); }
    GXTableView* rightTable() const { return _rightTable.get(); }
    GXHeaderControl* headerControl() const { return _headerControl.get(); }
    GXImageControl* leftBackgroundImageControl() const { return _leftBackground.get(); }
    GXImageControl* rightBackgroundImageControl() const { return _rightBackground.get(); }
    GXControl* dimControl() const { return _dimControl.get(); }
    GXHorizontalDividerControl* leftDivider() const { return _leftDivider.get(); }
    GXHorizontalDividerControl* rightDivider() const { return _rightDivider.get(); }
    double tableWidth() const;

    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;
    // The two tables, left then right: the screen reader walks their rows and headers.
    pf::Value accessibilityNonFocusableElements() const override;

protected:
    ~KRXBrattleStandingsView() override;

private:
    void _placeBackground(GXImageControl& background, GXReflectionControl& reflection, double tableX,
                          double tableWidth);

    pf::Ref<GXHeaderControl> _headerControl;
    pf::Ref<GXImageControl> _leftBackground, _rightBackground;
    pf::Ref<GXReflectionControl> _leftReflection, _rightReflection;
    pf::Ref<GXControl> _dimControl;
    pf::Ref<GXHorizontalDividerControl> _leftDivider, _rightDivider;
    pf::Ref<GXTableView> _leftTable, _rightTable;
};

// The two-table standings page, made from a page dictionary whose "items" hold exactly two tables.
class KRXBrattleStandingsController : public KRXFeedController,
                                      public GXTableViewDataSource,
                                      public GXTableViewDelegate {
public:
    // Null (with a log line) unless the page holds exactly two tables.
    static pf::Ref<KRXBrattleStandingsController> initWithDictionary(const pf::Value& dictionary);
    // Whether a page dictionary is one for this screen: two items, each with a header row.
    static bool isTwoTablePage(const pf::Value& dictionary);

    explicit KRXBrattleStandingsController(const pf::Value& dictionary);

    KRXBrattleStandingsView* standingsView() const { return _standingsView.get(); }

    int32_t numberOfRowsInTableView(GXTableView& table) override;
    int32_t numberOfColumnsInTableView(GXTableView& table) override;
    int32_t numberOfHeaderColumnsInTableView(GXTableView& table) override;
    pf::Ref<GXControl> tableViewItemForRowInColumn(GXTableView& table, int32_t row, int32_t column) override;
    std::optional<pf::Ref<GXControl>> tableViewHeaderForColumn(GXTableView& table, int32_t column) override;
    float tableViewWidthForHeaderColumn(GXTableView& table, int32_t column) override;
    float tableViewWidthForColumn(GXTableView& table, int32_t column) override;
    float tableViewHeightForRow(GXTableView& table, int32_t row) override;
    float headerHeightForTableView(GXTableView& table) override;

    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;
    pf::Value accessibilityNonFocusableElements() const override;

protected:
    ~KRXBrattleStandingsController() override;

private:
    float _widthOf(const pf::Value& entry) const;

    pf::Ref<KRXBrattleStandingsView> _standingsView;
};
