/*
 * Draws a game's scoreboard from one dictionary: team names, scores and logos at the two ends,
 * period, clock and state in the middle, and a table of figures along the bottom. The constructor
 * makes the controls once, leaving optional texts null when there is nothing to show, and
 * layoutSubcontrols picks positions by which of them exist. The view is also its table's data
 * source and delegate, answering from _data and the column list. Lengths are design units scaled
 * to the screen, and y grows upward.
 */
#include "channels/screens/KRXBrattleLineScoreView.h"

#include "channels/screens/KRXFeedImages.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "platform/services/KRXImage.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cmath>

namespace {

constexpr pf::Size kBoardSize{572, 191};
constexpr double kEndInset = 8;
constexpr double kNameWidth = 102;
// Centre of the name when a score stands below it; the score's box runs from 112 to 162.
constexpr double kNameYWithScore = 168;
// Without a score the name drops level with the logo's centre.
constexpr double kNameYWithoutScore = 145;
constexpr double kScoreY = 112;
constexpr double kLogoSide = 85;
constexpr double kLogoX = 155;
constexpr double kLogoY = 145;
// For period and clock, and for the state under a clock, these are lower edges; kStateAloneY is a
// centre.
constexpr double kPeriodY = 162;
constexpr double kClockY = 115;
constexpr double kStateUnderClockY = 98;
constexpr double kStateAloneY = 145;

// The table's columns: the value's key in a team's dictionary, the header's key in the
// scoreboard's (none for the team column) and the design width.
struct Column {
    const char* valueKey;
    const char* headerKey;
    double width;
};
// The order here is the order on screen. The widths add up to 67 + 8 * 43 + 49 + 59 + 47 = 566,
// the table's width in layoutSubcontrols, so widening one column means narrowing another or
// resizing the table.
constexpr Column kColumns[KRXBrattleLineScoreView::kColumnCount] = {
    {"name-in-table", nullptr, 67},
    {"q1", "q1-label", 43},
    {"q2", "q2-label", 43},
    {"q3", "q3-label", 43},
    {"q4", "q4-label", 43},
    {"ot1", "ot1-label", 43},
    {"ot2", "ot2-label", 43},
    {"ot3", "ot3-label", 43},
    {"ot4", "ot4-label", 43},
    {"score", "score-label", 49},
    {"field-goal-perc", "field-goal-perc-label", 59},
    {"timeouts", "timeouts-label", 47},
};

// Null for an index outside the list; the table callbacks turn that into no item, no header or a
// width of 0.
const Column* columnAt(int32_t column) {
    return column >= 0 && column < KRXBrattleLineScoreView::kColumnCount ? &kColumns[column] : nullptr;
}

// A text that is there to show: a string with something in it.
const std::string* shownText(const pf::Value& value) {
    // The pointer leads into the value's own string and lasts no longer than it. A score given as
    // the number 98 instead of the string "98" counts as not there.
    return value.isString() && !value.stringValue().empty() ? &value.stringValue() : nullptr;
}

pf::Ref<GXTextControl> textControl(const std::string& text, const pf::Value& attributes) {
    auto control = GXTextControl::textControl();
    control->setTextWithAttributes(text, attributes);
    return control;
}

// Null stands for "not shown", and the layout and the accessibility label both test for it.
pf::Ref<GXTextControl> textControlIfShown(const pf::Value& value, const pf::Value& attributes) {
    const std::string* text = shownText(value);
    return text ? textControl(*text, attributes) : nullptr;
}

pf::Ref<GXTextControl> textAtItsSize(const std::string& text, const pf::Value& attributes) {
    auto control = textControl(text, attributes);
    // Sized here because nothing else in this view gives the table's items a frame.
    control->setFrame({{0, 0}, control->renderedSize()});
    return control;
}

// A text of its rendered size hung from an anchor point at a position.
void place(GXTextControl& text, pf::Point anchor, pf::Point position) {
    // Measured anew at each layout. With anchor {0.5, 0} at x 286, a text 60 wide spans 256 to 316
    // and stands with its lower edge on the given y.
    text.setBounds({{0, 0}, text.renderedSize()});
    text.setAnchorPoint(anchor);
    text.setCenter(position);
}

// Lets the optional texts be read without a test at each use.
std::string labelOf(const GXControl* control) { return control ? control->accessibilityLabel() : std::string(); }

}  // namespace

// The attribute sets differ only in their first two numbers and the colour: gray for the period
// and the table headers, white for the rest.
pf::Value KRXBrattleLineScoreView::_teamNameAttributes() {
    return GXTextAttributesForFontStyle(17, 0, GXColorWhite(), 2, 0);
}
pf::Value KRXBrattleLineScoreView::_scoreAttributes() {
    return GXTextAttributesForFontStyle(48, 1, GXColorWhite(), 2, 0);
}
pf::Value KRXBrattleLineScoreView::_gamePeriodAttributes() {
    return GXTextAttributesForFontStyle(20, 1, GXColorGray68(), 2, 0);
}
pf::Value KRXBrattleLineScoreView::_gameTimeAttributes() {
    return GXTextAttributesForFontStyle(45, 0, GXColorWhite(), 2, 0);
}
pf::Value KRXBrattleLineScoreView::_gameStateAttributes() {
    return GXTextAttributesForFontStyle(18, 1, GXColorWhite(), 2, 0);
}
pf::Value KRXBrattleLineScoreView::_tableHeaderAttributes() {
    return GXTextAttributesForFontStyle(19, 2, GXColorGray68(), 2, 0);
}
pf::Value KRXBrattleLineScoreView::_tableCellAttributes() {
    return GXTextAttributesForFontStyle(19, 1, GXColorWhite(), 2, 0);
}

pf::Ref<KRXBrattleLineScoreView> KRXBrattleLineScoreView::initWithDictionary(const pf::Value& dictionary) {
    return pf::make<KRXBrattleLineScoreView>(dictionary);
}

KRXBrattleLineScoreView::KRXBrattleLineScoreView(const pf::Value& dictionary)
    : _data(dictionary),
      _lineScoreBG(GXImageControl::imageControl()),
      _lineScoreTable(pf::make<GXTableView>()) {
    const pf::Value& home = _data["home"];
    const pf::Value& away = _data["away"];
    _lineScoreBG->setImage(imageFromPrimaryBundle("BrattleLineScoreBG", "png"));
    // Added first so that the table and the texts lie above it.
    addSubview(_lineScoreBG);
    // The view holds the table, so the table gets only weak references back; strong ones would
    // form a cycle. The callbacks read just _data and the column list, so they do not depend on
    // the controls made below.
    _lineScoreTable->setDataSource(pf::IWeak<GXTableViewDataSource>(this));
    _lineScoreTable->setDelegate(pf::IWeak<GXTableViewDelegate>(this));
    addSubview(_lineScoreTable);

    // The names are made even when their text is empty, because the layout uses them without a
    // null test. The scores and the middle texts may be null.
    _homeTeamName = textControl(home["name-in-scoreboard"].stringValue(), _teamNameAttributes());
    _awayTeamName = textControl(away["name-in-scoreboard"].stringValue(), _teamNameAttributes());
    _homeTeamScore = textControlIfShown(home["score"], _scoreAttributes());
    _awayTeamScore = textControlIfShown(away["score"], _scoreAttributes());
    _homeTeamLogo = KRXFeedImageControlForURLString(home["logo"]);
    _awayTeamLogo = KRXFeedImageControlForURLString(away["logo"]);
    _gamePeriod = textControlIfShown(_data["period"], _gamePeriodAttributes());
    _gameTime = textControlIfShown(_data["clock"], _gameTimeAttributes());
    _gameState = textControlIfShown(_data["game-state-display"], _gameStateAttributes());
    // The casts give the list one pointer type, as the controls are of different classes. Null
    // entries are skipped.
    for (GXControl* child : {(GXControl*)_homeTeamName.get(), (GXControl*)_awayTeamName.get(),
                             (GXControl*)_homeTeamScore.get(), (GXControl*)_awayTeamScore.get(),
                             (GXControl*)_homeTeamLogo.get(), (GXControl*)_awayTeamLogo.get(),
                             (GXControl*)_gamePeriod.get(), (GXControl*)_gameTime.get(),
                             (GXControl*)_gameState.get()})
        if (child) addSubview(pf::Ref<GXControl>(child));
}

KRXBrattleLineScoreView::~KRXBrattleLineScoreView() = default;

pf::Size KRXBrattleLineScoreView::sizeThatFits(pf::Size) const { return GXScaleSizeToScreen(kBoardSize); }

void KRXBrattleLineScoreView::_placeTeamName(GXTextControl& name, bool withScore, bool home) {
    const double width = GXScaleWidthToScreen(kNameWidth);
    // Only the height is measured; the width stays at 102, so both names take equal boxes.
    const double height = name.sizeThatFits(GXScaleSizeToScreen({kNameWidth, 24})).height;
    name.setBounds({0, 0, width, height});
    // The name is held by its outer edge: on a board 572 wide the away name spans 8 to 110 and the
    // home name 462 to 564.
    name.setAnchorPoint({home ? 1.0 : 0.0, 0.5});
    const double inset = GXScaleWidthToScreen(kEndInset);
    const double x = home ? frame().size.width - inset : inset;
    name.setCenter({x, GXScaleHeightToScreen(withScore ? kNameYWithScore : kNameYWithoutScore)});
}

void KRXBrattleLineScoreView::layoutSubcontrols() {
    const double W = frame().size.width;
    const double inset = GXScaleWidthToScreen(kEndInset);
    _lineScoreBG->setFrame(GXScaleRectToScreen({{0, 0}, kBoardSize}));
    // The height is one header of 26 and two rows of 33, together 92, as the height callbacks
    // below give them.
    _lineScoreTable->setFrame(GXScaleRectToScreen({3, 3, 566, 92}));

    // Whether a team has a score decides its name's height on the board, for each team by itself.
    _placeTeamName(*_awayTeamName, bool(_awayTeamScore), false);
    _placeTeamName(*_homeTeamName, bool(_homeTeamScore), true);

    // The scores take a fixed box, not their rendered size, anchored at the lower outer corner.
    const pf::Rect scoreBounds = GXScaleRectToScreen({0, 0, kNameWidth, 50});
    if (_awayTeamScore) {
        _awayTeamScore->setBounds(scoreBounds);
        _awayTeamScore->setAnchorPoint({0, 0});
        _awayTeamScore->setCenter({inset, GXScaleHeightToScreen(kScoreY)});
    }
    if (_homeTeamScore) {
        _homeTeamScore->setBounds(scoreBounds);
        _homeTeamScore->setAnchorPoint({1, 0});
        _homeTeamScore->setCenter({W - inset, GXScaleHeightToScreen(kScoreY)});
    }

    const pf::Rect logoBounds = GXScaleRectToScreen({0, 0, kLogoSide, kLogoSide});
    _awayTeamLogo->setBounds(logoBounds);
    _awayTeamLogo->setCenter(GXScalePointToScreen({kLogoX, kLogoY}));
    _homeTeamLogo->setBounds(logoBounds);
    // Mirrors the away logo about the middle: at a width of 572 the centres are 155 and 417.
    _homeTeamLogo->setCenter({W - GXScaleWidthToScreen(kLogoX), GXScaleHeightToScreen(kLogoY)});

    // Rounded up to a whole point, so a width of 571 gives 286.
    const double middle = std::ceil(W / 2);
    if (_gamePeriod) place(*_gamePeriod, {0.5, 0}, {middle, GXScaleHeightToScreen(kPeriodY)});
    if (_gameTime) place(*_gameTime, {0.5, 0}, {middle, GXScaleHeightToScreen(kClockY)});
    if (_gameState) {
        // Under the clock, or centred where the clock would be.
        if (_gameTime) place(*_gameState, {0.5, 0}, {middle, GXScaleHeightToScreen(kStateUnderClockY)});
        else place(*_gameState, {0.5, 0.5}, {middle, GXScaleHeightToScreen(kStateAloneY)});
    }
}

std::string KRXBrattleLineScoreView::accessibilityLabel() const {
    // Home comes before away here, the reverse of the table's rows. Absent texts contribute empty
    // strings, and the table's own label comes last.
    return GXAXJoinLabels({labelOf(_homeTeamName.get()), labelOf(_homeTeamScore.get()), labelOf(_awayTeamName.get()),
                           labelOf(_awayTeamScore.get()), labelOf(_gamePeriod.get()), labelOf(_gameTime.get()),
                           labelOf(_gameState.get()), _lineScoreTable->accessibilityLabel()});
}

// The table: the away team in the upper row, the home team under it.

int32_t KRXBrattleLineScoreView::numberOfRowsInTableView(GXTableView&) { return 2; }
int32_t KRXBrattleLineScoreView::numberOfColumnsInTableView(GXTableView&) { return kColumnCount; }
// As many headers as columns, so each header index refers to the same entry of kColumns as the
// cells below it.
int32_t KRXBrattleLineScoreView::numberOfHeaderColumnsInTableView(GXTableView&) { return kColumnCount; }

pf::Ref<GXControl> KRXBrattleLineScoreView::tableViewItemForRowInColumn(GXTableView&, int32_t row, int32_t column) {
    const Column* definition = columnAt(column);
    if (!definition || row < 0 || row > 1) return nullptr;
    // Row 1, column 1 reads _data["home"]["q1"], for instance.
    const pf::Value& team = _data[row == 0 ? "away" : "home"];
    const std::string* value = shownText(team[definition->valueKey]);
    // A missing figure leaves its cell without a control, while the column keeps its width: a game
    // without overtime still has its four overtime columns.
    if (!value) return nullptr;
    return textAtItsSize(*value, _tableCellAttributes());
}

std::optional<pf::Ref<GXControl>> KRXBrattleLineScoreView::tableViewHeaderForColumn(GXTableView&, int32_t column) {
    const Column* definition = columnAt(column);
    // No value at all marks an unknown column, as distinct from the empty text given to a column
    // without a label.
    if (!definition) return std::nullopt;
    // Every column has a header, an empty one where no label is given, so the header row
    // keeps the columns' widths.
    const std::string label = definition->headerKey ? _data[definition->headerKey].stringValue() : std::string();
    return pf::Ref<GXControl>(textAtItsSize(label, _tableHeaderAttributes()));
}

float KRXBrattleLineScoreView::tableViewWidthForColumn(GXTableView&, int32_t column) {
    const Column* definition = columnAt(column);
    return definition ? float(GXScaleWidthToScreen(definition->width)) : 0.0f;
}
float KRXBrattleLineScoreView::tableViewWidthForHeaderColumn(GXTableView& table, int32_t column) {
    // Headers take their widths from the cells' callback, so the two cannot drift apart.
    return tableViewWidthForColumn(table, column);
}
// Changing this or the header's height means changing the table's frame in layoutSubcontrols too.
float KRXBrattleLineScoreView::tableViewHeightForRow(GXTableView&, int32_t) { return float(GXScaleHeightToScreen(33)); }
float KRXBrattleLineScoreView::headerHeightForTableView(GXTableView&) { return float(GXScaleHeightToScreen(26)); }
