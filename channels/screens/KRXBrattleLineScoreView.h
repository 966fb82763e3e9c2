#pragma once

#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXTableView.h"

#include <string>

class GXAsyncImageControl;
class GXImageControl;
class GXTextControl;

// The scoreboard of a basketball preview: both teams' names, scores and logos at its ends, the
// period, clock and game state in the middle, and below them a two-row table of the teams'
// period scores and statistics (away team on top). Made once from its dictionary.
class KRXBrattleLineScoreView : public GXControl, public GXTableViewDataSource, public GXTableViewDelegate {
public:
    static constexpr int32_t kColumnCount = 12;

    static pf::Ref<KRXBrattleLineScoreView> initWithDictionary(const pf::Value& dictionary);
    explicit KRXBrattleLineScoreView(const pf::Value& dictionary);

    const pf::Value& data() const { return _data; }
    GXImageControl* lineScoreBG() const { return _lineScoreBG.get(); }
    GXTableView* lineScoreTable() const { return _lineScoreTable.get(); }
    GXTextControl* homeTeamName() const { return _homeTeamName.get(); }
    GXTextControl* awayTeamName() const { return _awayTeamName.get(); }
    // Null when that side has no score to show.
    GXTextControl* homeTeamScore() const { return _homeTeamScore.get(); }
    GXTextControl* awayTeamScore() const { return _awayTeamScore.get(); }
    GXAsyncImageControl* homeTeamLogo() const { return _homeTeamLogo.get(); }
    GXAsyncImageControl* awayTeamLogo() const { return _awayTeamLogo.get(); }
    // Each null when the dictionary gives no text for it.
    GXTextControl* gamePeriod() const { return _gamePeriod.get(); }
    GXTextControl* gameTime() const { return _gameTime.get(); }
    GXTextControl* gameState() const { return _gameState.get(); }

    static pf::Value _teamNameAttributes();
    static pf::Value _scoreAttributes();
    static pf::Value _gamePeriodAttributes();
    static pf::Value _gameTimeAttributes();
    static pf::Value _gameStateAttributes();
    static pf::Value _tableHeaderAttributes();
    static pf::Value _tableCellAttributes();

    // The board's own size, whatever is offered.
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

    int32_t numberOfRowsInTableView(GXTableView& table) override;
    int32_t numberOfColumnsInTableView(GXTableView& table) override;
    int32_t numberOfHeaderColumnsInTableView(GXTableView& table) override;
    pf::Ref<GXControl> tableViewItemForRowInColumn(GXTableView& table, int32_t row, int32_t column) override;
    std::optional<pf::Ref<GXControl>> tableViewHeaderForColumn(GXTableView& table, int32_t column) override;
    float tableViewWidthForHeaderColumn(GXTableView& table, int32_t column) override;
    float tableViewWidthForColumn(GXTableView& table, int32_t column) override;
    float tableViewHeightForRow(GXTableView& table, int32_t row) override;
    float headerHeightForTableView(GXTableView& table) override;

protected:
    ~KRXBrattleLineScoreView() override;

private:
    void _placeTeamName(GXTextControl& name, bool withScore, bool home);

    const pf::Value _data;
    pf::Ref<GXImageControl> _lineScoreBG;
    pf::Ref<GXTableView> _lineScoreTable;
    pf::Ref<GXTextControl> _homeTeamName, _awayTeamName;
    pf::Ref<GXTextControl> _homeTeamScore, _awayTeamScore;
    pf::Ref<GXAsyncImageControl> _homeTeamLogo, _awayTeamLogo;
    pf::Ref<GXTextControl> _gamePeriod, _gameTime, _gameState;
};
