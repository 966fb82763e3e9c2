// The basketball preview at 1280 x 720 (its player cards also at 1920 x 1080): the scoreboard's
// layout as its texts come and go, its table of period scores, the court leaning back in
// perspective with the two teams' cards, and the factory's path from a page dictionary.

#include "channels/screens/KRXBrattleGameCourtView.h"
#include "channels/screens/KRXBrattleGamePreviewControl.h"
#include "channels/screens/KRXBrattleLineScoreView.h"
#include "channels/screens/KRXBrattlePlayerCardView.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/LayerState.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "tests/channels/screens/FeedScreenSizesTest.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

using F = KRXFeedControlFactory;

// Both teams get the same period values, so only name and score tell their rows apart. "ot1" is
// present but empty while "ot2" is left out, which covers both ways for an overtime to have no
// value. The logo address is on the loopback interface, so no outside host is asked for it.
pf::Value team(const char* name, const char* score) {
    pf::Value t = pf::Value::dictionary({
        {"name-in-scoreboard", name}, {"name-in-table", name}, {"logo", "http://127.0.0.1:9/logo.png"},
        {"q1", "20"}, {"q2", "31"}, {"q3", "18"}, {"q4", "25"}, {"ot1", ""},
        {"field-goal-perc", "47.5"}, {"timeouts", "2"},
    });
    // A null score leaves the key out, while "" stores an empty one. The board has to treat both
    // as no score.
    if (score) t.setObjectForKey(score, "score");
    return t;
}

pf::Value scoreboard() {
    return pf::Value::dictionary({
        {"home", team("HAWKS", "94")}, {"away", team("GULLS", "88")},
        {"period", "4th"}, {"clock", "2:31"}, {"game-state-display", "Live"},
        {"q1-label", "1"}, {"q2-label", "2"}, {"q3-label", "3"}, {"q4-label", "4"},
        {"ot1-label", "OT"}, {"ot2-label", "2OT"},
        {"score-label", "T"}, {"field-goal-perc-label", "FG%"}, {"timeouts-label", "TO"},
    });
}

// Numbers count up from 10 for either side, so the two teams share them and only the names, such
// as "Away 0" and "Home 0", show which list a card came from.
pf::Value players(const char* side, int count) {
    pf::Value list = pf::Value::array();
    for (int i = 0; i < count; ++i)
        list.append(pf::Value::dictionary({{"player-number", std::to_string(10 + i)},
                                           {"player-name", std::string(side) + " " + std::to_string(i)}}));
    return list;
}

// Takes the away count first, then the home count. A count of 0 gives an empty player list, not a
// missing one.
pf::Value court(int away, int home) {
    return pf::Value::dictionary({
        {"away", pf::Value::dictionary({{"players", players("Away", away)}})},
        {"home", pf::Value::dictionary({{"players", players("Home", home)}})},
    });
}

// Lets a case table state its one departure from the full scoreboard inline. Each caller passes a
// freshly built dictionary, so a change made for one case cannot show up in another.
pf::Value with(pf::Value dictionary, const std::function<void(pf::Value&)>& change) {
    change(dictionary);
    return dictionary;
}

// The default is pure red, the colour the screenshot test counts. The card test passes white
// instead, to get a plain ground under the text.
pf::Ref<KRXImage> solid(int width, int height, double red = 1, double green = 0, double blue = 0) {
    auto context = pf::GraphicsContext::bitmapContext(width, height, true);
    context->setFillColor(PFColor::colorWithRGBA(red, green, blue, 1).get());
    context->fillRect({0, 0, double(width), double(height)});
    return KRXImage::imageWithCGImageRefPreserveAlpha(context->makeImage(), false);
}

// Lengths such as 546 * 0.55 have no exact binary form, so each coordinate is compared within a
// tiny tolerance and not for equality.
void expectNear(const pf::Rect& actual, const pf::Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

std::string textOf(const GXControl* control) {
    auto* text = dynamic_cast<const GXTextControl*>(control);
    return text ? text->text() : std::string("<none>");
}

// The theme's pictures (the board, the glass) and the real registry, at 1280 x 720.
class KRXBrattleGamePreviewTest : public FeedMakerTest {
protected:
    // The pictures are linked before the base fixture sets itself up, so they are already in place
    // for whatever that set-up loads.
    void SetUp() override {
        linkThemePictures();
        FeedMakerTest::SetUp();
    }
    // The view is given the size it asks for, as the layout expectations are written for the
    // board's natural 572 x 191. The layout pass is explicit because the view is on no screen.
    pf::Ref<KRXBrattleLineScoreView> board(const pf::Value& dictionary) {
        auto view = KRXBrattleLineScoreView::initWithDictionary(dictionary);
        view->setFrame({{0, 0}, view->sizeThatFits({1000, 1000})});
        view->layoutSubcontrols();
        return view;
    }
    // An empty proposal is enough here: the court view still answers with its own 572 x 346.
    pf::Ref<KRXBrattleGameCourtView> courtView(const pf::Value& dictionary) {
        auto view = KRXBrattleGameCourtView::initWithDictionary(dictionary);
        view->setFrame({{0, 0}, view->sizeThatFits({})});
        view->layoutSubcontrols();
        return view;
    }
};

TEST_F(KRXBrattleGamePreviewTest, TheScoreboardsTextsMoveWhenAScoreOrTheClockIsMissing) {
    struct Case {
        const char* name;
        pf::Value dictionary;
        double awayNameY, homeNameY;
        bool awayScore, homeScore;
        // The game state's centre, and its height, are where the clock leaves room for it.
        pf::Point stateAnchor;
        // Read together with the anchor: with a clock the anchor's y is 0 and this is the lower
        // edge of the state text, 98; without one it is 0.5 and this is the text's centre, 145.
        double stateY;
    } cases[] = {
        {"everything", scoreboard(), 168, 168, true, true, {0.5, 0}, 98},
        {"no home score", with(scoreboard(), [](pf::Value& d) { d.setObjectForKey(team("HAWKS", nullptr), "home"); }),
         168, 145, true, false, {0.5, 0}, 98},
        {"an empty away score", with(scoreboard(), [](pf::Value& d) { d.setObjectForKey(team("GULLS", ""), "away"); }),
         145, 168, false, true, {0.5, 0}, 98},
        {"no clock", with(scoreboard(), [](pf::Value& d) { d.removeObjectForKey("clock"); }), 168, 168, true, true,
         {0.5, 0.5}, 145},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = board(c.dictionary);
        EXPECT_EQ(view->frame().size, (pf::Size{572, 191}));
        EXPECT_EQ(view->lineScoreBG()->frame(), (pf::Rect{0, 0, 572, 191}));
        ASSERT_TRUE(view->lineScoreBG()->image()) << "the theme's board picture";
        EXPECT_EQ(view->lineScoreTable()->frame(), (pf::Rect{3, 3, 566, 92}));

        // Names flush with the board's ends, 8 in, vertically centred on their line.
        GXTextControl& away = *view->awayTeamName();
        GXTextControl& home = *view->homeTeamName();
        EXPECT_EQ(away.frame().origin.x, 8);
        EXPECT_EQ(away.frame().size.width, 102);
        // Beside a score the name's centre is at 168, above the score box that ends at 112 + 50 =
        // 162. Without a score it drops to 145, the middle of the logo, 102.5 + 85 / 2. Each side
        // moves by itself, so a missing home score leaves the away name where it was.
        EXPECT_DOUBLE_EQ(away.frame().origin.y + away.frame().size.height / 2, c.awayNameY);
        EXPECT_EQ(home.frame().origin.x + home.frame().size.width, 572 - 8);
        EXPECT_DOUBLE_EQ(home.frame().origin.y + home.frame().size.height / 2, c.homeNameY);

        EXPECT_EQ(bool(view->awayTeamScore()), c.awayScore);
        EXPECT_EQ(bool(view->homeTeamScore()), c.homeScore);
        if (view->awayTeamScore()) {
            EXPECT_EQ(view->awayTeamScore()->frame(), (pf::Rect{8, 112, 102, 50}));
        }
        if (view->homeTeamScore()) {
            EXPECT_EQ(view->homeTeamScore()->frame(), (pf::Rect{462, 112, 102, 50}));
        }
        // The two logos mirror each other about the middle: 572 - 374.5 - 85 = 112.5, the away
        // logo's x.
        EXPECT_EQ(view->awayTeamLogo()->frame(), (pf::Rect{112.5, 102.5, 85, 85}));
        EXPECT_EQ(view->homeTeamLogo()->frame(), (pf::Rect{374.5, 102.5, 85, 85}));

        ASSERT_TRUE(view->gamePeriod());
        EXPECT_DOUBLE_EQ(view->gamePeriod()->frame().origin.y, 162);
        EXPECT_DOUBLE_EQ(view->gamePeriod()->frame().origin.x + view->gamePeriod()->frame().size.width / 2, 286);
        if (view->gameTime()) {
            EXPECT_DOUBLE_EQ(view->gameTime()->frame().origin.y, 115);
        }
        // The anchor doubles as the record of whether the case has a clock, since only the case
        // without one uses 0.5.
        EXPECT_EQ(bool(view->gameTime()), c.stateAnchor.y == 0);
        ASSERT_TRUE(view->gameState());
        const pf::Rect state = view->gameState()->frame();
        EXPECT_DOUBLE_EQ(state.origin.x + state.size.width / 2, 286);
        EXPECT_DOUBLE_EQ(state.origin.y + state.size.height * c.stateAnchor.y, c.stateY);
    }
}

TEST_F(KRXBrattleGamePreviewTest, TheTableShowsTheAwayTeamOnTopAndLeavesOvertimeWithoutValuesBlank) {
    auto view = board(scoreboard());
    GXTableView& table = *view->lineScoreTable();
    // Rows are asked to take their places by the table's own layout pass, because their frames and
    // cells are read next.
    table.layoutSubcontrols();
    ASSERT_EQ(table.rows().size(), 3u) << "a header and the two teams";
    EXPECT_EQ(table.sizeThatFits({}), (pf::Size{566, 92}));
    // Rows are counted from the top but y grows upwards, so the header has the highest y: 33 + 33
    // + 26 = 92, the table's height.
    EXPECT_EQ(table.rows()[0]->frame(), (pf::Rect{0, 66, 566, 26}));
    EXPECT_EQ(table.rows()[1]->frame(), (pf::Rect{0, 33, 566, 33}));
    EXPECT_EQ(table.rows()[2]->frame(), (pf::Rect{0, 0, 566, 33}));

    // Column by column: the header, the away row, the home row; "<blank>" is a cell without a
    // control, "" a header whose label the board does not give.
    struct Column {
        int column;
        const char *header, *away, *home;
    } columns[] = {
        {0, "", "GULLS", "HAWKS"}, {1, "1", "20", "20"},     {4, "4", "25", "25"},
        {5, "OT", "<blank>", "<blank>"}, {6, "2OT", "<blank>", "<blank>"}, {8, "", "<blank>", "<blank>"},
        {9, "T", "88", "94"},       {10, "FG%", "47.5", "47.5"}, {11, "TO", "2", "2"},
    };
    for (const Column& c : columns) {
        SCOPED_TRACE(c.column);
        const auto& header = table.rows()[0]->items();
        ASSERT_EQ(header.size(), 12u);
        // Headers and cells differ when there is nothing to show: a header without a label is
        // still a control with empty text, while a cell without a value is a null reference.
        ASSERT_TRUE(header[size_t(c.column)]) << "every column has a header";
        EXPECT_EQ(textOf(header[size_t(c.column)].get()), c.header);
        for (auto [row, expected] : {std::pair{1, c.away}, std::pair{2, c.home}}) {
            const pf::Ref<GXControl>& cell = table.rows()[size_t(row)]->items()[size_t(c.column)];
            EXPECT_EQ(cell ? textOf(cell.get()) : std::string("<blank>"), expected) << "row " << row;
        }
    }
    // One name column, eight of 43 for four quarters and four overtimes, then score, percentage
    // and timeouts: 67 + 8 * 43 + 49 + 59 + 47 = 566, exactly the table's width. A change to one
    // width has to be made up in another.
    const std::vector<double> widths{67, 43, 43, 43, 43, 43, 43, 43, 43, 49, 59, 47};
    EXPECT_EQ(table.rows()[1]->widthValues(), widths);
    EXPECT_EQ(table.rows()[0]->widthValues(), widths) << "the header columns line up with the cells";
}

TEST_F(KRXBrattleGamePreviewTest, TheCourtLeansBackInPerspectiveUnderTheGlass) {
    auto view = courtView(court(0, 0));
    EXPECT_EQ(view->frame().size, (pf::Size{572, 346})) << "the glass picture's size";
    const pf::Rect glass = view->courtGlass()->frame();
    EXPECT_EQ(glass.origin, (pf::Point{1, 108}));
    EXPECT_EQ(glass.size.width, 570);
    EXPECT_NEAR(glass.size.height, 570.0 * 346 / 572, 1e-3) << "the picture's aspect ratio kept";

    GXControl& container = *view->courtContainer();
    expectNear(container.frame(), {13, 154, 546, 546 * 0.55});
    EXPECT_DOUBLE_EQ(container.layer()->sublayerTransform().m34, -1.0 / 595);
    GXControl& floor = *view->court();
    EXPECT_EQ(floor.bounds(), (pf::Rect{0, 0, 546, 546 * 0.55}));
    EXPECT_EQ(floor.anchorPoint(), (pf::Point{0.5, 0}));
    // The centre names the place of the anchor point, and the anchor is the middle of the lower
    // edge. So x is half of 546 and y is 0, and the rotation below turns the court about that
    // edge.
    EXPECT_EQ(floor.center(), (pf::Point{273, 0})) << "the near edge on the container's lower edge";
    EXPECT_EQ(floor.layer()->edgeAntialiasingMask(), pf::kLayerLeftEdge | pf::kLayerRightEdge);
    // Eighteen radians about x, not eighteen degrees.
    EXPECT_EQ(floor.layer()->transform(), pf::Transform3D::makeRotation(18, 1, 0, 0));

    // Seen through the container's perspective the far edge is shorter and lower than the
    // court's own height: the court lies back, away from the viewer.
    const pf::Transform3D seen = floor.layer()->transform().concat(container.layer()->sublayerTransform());
    const double w = floor.bounds().size.width, h = floor.bounds().size.height;
    // Points are given relative to the anchor, so x runs from -w/2 to w/2 and y from 0 to h.
    const pf::Point nearLeft = seen.applyToPoint({-w / 2, 0}), nearRight = seen.applyToPoint({w / 2, 0});
    const pf::Point farLeft = seen.applyToPoint({-w / 2, h}), farRight = seen.applyToPoint({w / 2, h});
    // At y 0 the rotation gives no depth, so the perspective divides by 1 and the near edge keeps
    // its full width.
    EXPECT_NEAR(nearRight.x - nearLeft.x, w, 1e-9);
    // The far edge goes back by about 0.75 * 300.3 = 225.5, so it is divided by 1 + 225.5 / 595,
    // about 1.38. That leaves some 0.72 of the width and, with the cosine, some 0.48 of the
    // height, both inside the limits here.
    EXPECT_LT(farRight.x - farLeft.x, 0.8 * w);
    EXPECT_GT(farLeft.y, 0);
    EXPECT_LT(farLeft.y, 0.7 * h);
}

// A team shows at most five cards: of six away players the sixth gets none, and the home count is
// unaffected by that.
TEST_F(KRXBrattleGamePreviewTest, CardsStandInPlayerOrderTheHomeTeamMirroredAndTheFirstOnTop) {
    struct Case {
        const char* name;
        int away, home;
        size_t awayCards, homeCards;
    } cases[] = {
        {"three and five", 3, 5, 3, 5},
        {"six away", 6, 2, 5, 2},
        {"none", 0, 0, 0, 0},
    };
    const pf::Point awayCentres[] = {{159, 328}, {218, 282}, {153, 237}, {75, 192}, {211, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = courtView(court(c.away, c.home));
        ASSERT_EQ(view->awayPlayerCards().size(), c.awayCards);
        ASSERT_EQ(view->homePlayerCards().size(), c.homeCards);
        for (size_t i = 0; i < c.awayCards; ++i) {
            const KRXBrattlePlayerCardView& card = *view->awayPlayerCards()[i];
            EXPECT_EQ(card.playerName()->text(), "Away " + std::to_string(i));
            EXPECT_EQ(card.bounds(), (pf::Rect{0, 0, 126, 44}));
            EXPECT_EQ(card.center(), awayCentres[i]) << i;
        }
        for (size_t i = 0; i < c.homeCards; ++i) {
            const KRXBrattlePlayerCardView& card = *view->homePlayerCards()[i];
            EXPECT_EQ(card.playerName()->text(), "Home " + std::to_string(i));
            // Home cards use the away places reflected in the view's width of 572, at the same
            // height. Player 0 goes from x 159 to 413.
            EXPECT_EQ(card.center(), (pf::Point{572 - awayCentres[i].x, awayCentres[i].y})) << i;
        }
        // Drawing order: the glass over the court, every card over the glass, a team's first
        // player over its second.
        const auto& children = view->subviews();
        // A child's depth is its index among the subviews. Later subviews are drawn over earlier
        // ones, so a greater index means nearer the viewer.
        auto depth = [&](const GXControl* child) {
            return std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == child; }) -
                   children.begin();
        };
        EXPECT_LT(depth(view->courtContainer()), depth(view->courtGlass()));
        for (const auto* list : {&view->awayPlayerCards(), &view->homePlayerCards()})
            for (size_t i = 0; i < list->size(); ++i) {
                EXPECT_GT(depth((*list)[i].get()), depth(view->courtGlass()));
                if (i > 0) {
                    // Within a team the order is reversed: each card has a greater index than the
                    // one after it, so where two overlap the earlier player stays readable.
                    EXPECT_GT(depth((*list)[i - 1].get()), depth((*list)[i].get()));
                }
            }
    }
    // Literal coordinates check the mirroring once more without the subtraction used in the loop:
    // 572 - 159 = 413 and 572 - 75 = 497.
    EXPECT_EQ(courtView(court(3, 5))->homePlayerCards()[0]->center(), (pf::Point{413, 328}));
    EXPECT_EQ(courtView(court(3, 5))->homePlayerCards()[3]->center(), (pf::Point{497, 192}));
}

TEST_F(KRXBrattleGamePreviewTest, TheScreenReaderHearsTheBoardThenThePlayersHomeTeamFirst) {
    auto preview = KRXBrattleGamePreviewControl::initWithDictionary(
        pf::Value::dictionary({{"scoreboard", with(scoreboard(), [](pf::Value& d) { d.removeObjectForKey("ot1-label"); })},
                               {"court", court(1, 2)}}));
    // The spoken order is home before away, the opposite of the table, which has the away team on
    // top. Each player is read as number, then name.
    EXPECT_EQ(preview->gameCourt()->accessibilityLabel(), "CurrentPlayers, 10, Home 0, 11, Home 1, 10, Away 0");
    // rfind with position 0 can match only at the start, so this checks how the label begins and
    // leaves the period scores after it open.
    EXPECT_EQ(preview->lineScore()->accessibilityLabel().rfind("HAWKS, 94, GULLS, 88, 4th, 2:31, Live", 0), 0u)
        << preview->lineScore()->accessibilityLabel();
    EXPECT_EQ(preview->accessibilityLabel(),
              preview->lineScore()->accessibilityLabel() + ", " + preview->gameCourt()->accessibilityLabel());
    EXPECT_EQ(courtView(court(0, 0))->accessibilityLabel(), "") << "no players, no label";
}

TEST_F(KRXBrattleGamePreviewTest, TheFactoryMakesThePaneFromADictionaryAndPlacesItsTwoParts) {
    auto made = F::controlForDictionaryMerchant(
        pf::Value::dictionary(
            {{"type", "basketball-scoreboard-court-preview"}, {"scoreboard", scoreboard()}, {"court", court(5, 5)}}),
        merchant);
    auto preview = pf::dynamicCast<KRXBrattleGamePreviewControl>(made);
    // The cast gives null if the factory made some other control, so the test has to stop here
    // before it uses the pointer.
    ASSERT_TRUE(preview);
    preview->setFrame({0, 0, 700, 700});
    preview->layoutSubcontrols();
    // The court is centred, (700 - 572) / 2 = 64, while the board sits 2 further left at 62. The
    // board is the upper of the two: its lower edge at 464 is 98 above the court's top, 20 + 346 =
    // 366.
    EXPECT_EQ(preview->lineScore()->frame(), (pf::Rect{62, 464, 572, 191}));
    EXPECT_EQ(preview->gameCourt()->frame(), (pf::Rect{64, 20, 572, 346}));
    EXPECT_EQ(preview->gameCourt()->awayPlayerCards().size(), 5u);

    // A pane of nothing but its type still stands: empty names, no scores, no players.
    auto bare = pf::dynamicCast<KRXBrattleGamePreviewControl>(F::controlForDictionaryMerchant(
        pf::Value::dictionary({{"type", "basketball-scoreboard-court-preview"}, {"court", "not a court"}}), merchant));
    ASSERT_TRUE(bare);
    bare->setFrame({0, 0, 700, 700});
    bare->layoutSubcontrols();
    EXPECT_FALSE(bare->lineScore()->homeTeamScore());
    EXPECT_FALSE(bare->lineScore()->gameTime());
    EXPECT_TRUE(bare->gameCourt()->homePlayerCards().empty());
    EXPECT_EQ(bare->accessibilityLabel(), "");

    // No page element describes it.
    auto element = bareElement("<basketball-scoreboard-court-preview id=\"p\"/>");
    ASSERT_TRUE(element);
    // The same type name works from a dictionary only. Asked for by a page element it gives no
    // control, and the refusal is the last thing logged.
    EXPECT_FALSE(F::controlForFeedElement(*element));
    EXPECT_EQ(feedLines().back(), "3 Unhandled type key 'basketball-scoreboard-court-preview'");
}

TEST_F(KRXBrattleGamePreviewTest, OnScreenTheCourtNarrowsTowardsItsFarEnd) {
    auto preview = KRXBrattleGamePreviewControl::initWithDictionary(
        pf::Value::dictionary({{"scoreboard", scoreboard()}, {"court", court(0, 0)}}));
    // A picture of the court's own shape, so that it fills the court.
    preview->gameCourt()->court()->setImage(solid(546, 300));
    preview->setFrame({0, 0, 700, 700});
    auto screen = pf::make<GXViewController>();
    auto root = GXControl::control();
    root->setFrame({0, 0, 1280, 720});
    root->addSubview(preview);
    screen->setView(root);
    ui().pushController(screen);
    ui().settle();

    // The court fills its container's lower part: red across nearly the whole width at the
    // near edge, narrower halfway up, nothing at the container's top.
    const pf::Rect box = ui().pixelFrame(*preview->gameCourt()->courtContainer());
    auto image = ui().screenshot();
    // Counts the red pixels of one row inside the container, the row being given by its distance
    // from the container's lower edge.
    auto redRun = [&](double fromBottom) {
        const int y = int(box.origin.y + box.size.height - fromBottom);
        int run = 0;
        for (int x = int(box.origin.x); x < int(box.origin.x + box.size.width); ++x) {
            const uint32_t pixel = image->pixelAt(x, y);
            // Red sits in bits 16 to 23 and green in bits 8 to 15. The limits are loose because
            // the glass lies over the court and may shift the colour, yet the low green limit
            // still keeps white out.
            run += ((pixel >> 16) & 0xff) > 200 && ((pixel >> 8) & 0xff) < 60;
        }
        return run;
    };
    const int nearRun = redRun(2), halfwayRun = redRun(box.size.height / 2);
    EXPECT_GT(nearRun, 0.95 * box.size.width);
    EXPECT_GT(halfwayRun, 0);
    EXPECT_LT(halfwayRun, nearRun);
    // Two pixels below the container's top there must be no red, since the leaning court ends
    // lower than that. An untilted picture would reach this row and fail.
    EXPECT_EQ(redRun(box.size.height - 2), 0);
}

TEST_F(KRXBrattleGamePreviewTest, ACardsTextsAreDrawnWithoutAShadow) {
    auto card = KRXBrattlePlayerCardView::initWithDictionary(
        pf::Value::dictionary({{"player-number", "23"}, {"player-name", "Wadsworth"}}));
    // White like the plate below, so that the two numbers are blended with the same ground and
    // their pixels can be compared exactly.
    card->background()->setImage(solid(126, 44, 1, 1, 1));
    card->setFrame({200, 200, 126, 44});
    // The same number in the same face, size and colour, with attributes that rule a shadow out.
    auto plate = GXControl::control();
    plate->setBackgroundColor(PFColor::colorWithRGBA(1, 1, 1, 1));
    plate->setFrame({600, 200, 126, 44});
    auto reference = GXTextControl::textControl();
    reference->setTextWithAttributes(
        "23", GXTextAttributesWithFontName(GXFontNameForStyle(2), 16, PFColor::colorWithRGBA(0.2, 0.2, 0.2, 1).get(), 0, 3));
    // The same place inside the plate as the number has inside the card at this screen size. Both
    // parents stand at whole coordinates with the same y, so the glyphs fall on the pixel grid
    // alike.
    reference->setFrame({34, 22, 86, 16});
    plate->addSubview(reference);
    auto screen = pf::make<GXViewController>();
    auto root = GXControl::control();
    root->setFrame({0, 0, 1280, 720});
    root->addSubview(card);
    root->addSubview(plate);
    screen->setView(root);
    ui().pushController(screen);
    ui().settle();

    const pf::Rect number = ui().pixelFrame(*card->playerNumber());
    const pf::Rect expected = ui().pixelFrame(*reference);
    // One loop walks both areas with the same offsets, so their sizes have to agree before any
    // pixel is read.
    ASSERT_EQ(number.size, expected.size);
    auto image = ui().screenshot();
    int differing = 0, inked = 0;
    for (int y = 0; y < int(number.size.height); ++y)
        for (int x = 0; x < int(number.size.width); ++x) {
            const uint32_t seen = image->pixelAt(int(number.origin.x) + x, int(number.origin.y) + y);
            differing += seen != image->pixelAt(int(expected.origin.x) + x, int(expected.origin.y) + y);
            // The low byte is blue: 0.2 of full strength is about 0x33, well under 0x80, while the
            // ground is 0xff. Without this count two empty areas would compare equal and the test
            // would pass with no number drawn.
            inked += (seen & 0xff) < 0x80;
        }
    EXPECT_GT(inked, 0) << "the number is drawn";
    EXPECT_EQ(differing, 0);
}

// The card at both screen sizes: its parts by design lengths, and a long name cut inside it.
class KRXBrattlePlayerCardTest : public FeedScreenSizesTest {
protected:
    // Hands the base fixture a copy of the factory's own table, so this suite runs with the
    // registered controls.
    std::vector<KRXFeedControlTypeRow> rows() const override {
        auto table = F::registryTable();
        return {table.begin(), table.end()};
    }
    double k() const { return GetParam() == 1080 ? 1.5 : 1.0; }
    // Design lengths are for 720 lines and are rounded up after scaling. At 1080 the photo's 25 x
    // 31 becomes 37.5 x 46.5 and so 38 x 47.
    double s(double design) const { return std::ceil(design * k()); }
};

INSTANTIATE_TEST_SUITE_P(Sizes, KRXBrattlePlayerCardTest, testing::Values(720, 1080), FeedScreenSizesTest::sizeName);

TEST_P(KRXBrattlePlayerCardTest, TheNameStartsUnderTheNumberAndIsCutInsideTheCard) {
    struct Case {
        const char* name;
        bool cut;
    } cases[] = {{"Lee", false}, {"Bartholomew Featherstonehaugh-Marchbanks", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto card = KRXBrattlePlayerCardView::initWithDictionary(pf::Value::dictionary(
            {{"player-number", "23"}, {"player-name", c.name}, {"background-url", "http://127.0.0.1:9/card.png"}}));
        card->setFrame({0, 0, s(126), s(44)});
        card->layoutSubcontrols();
        card->layoutSubcontrols();  // a second pass measures the name afresh, not at its cut width
        EXPECT_EQ(card->background()->frame(), (pf::Rect{0, 0, s(126), s(44)}));
        EXPECT_TRUE(card->background()->imageProxy()) << "the background comes from its URL";
        EXPECT_FALSE(card->playerImage()->imageProxy()) << "no photo URL, no photo";
        EXPECT_EQ(card->playerImage()->frame(), (pf::Rect{s(6), s(6), s(25), s(31)}));
        EXPECT_EQ(card->playerNumber()->frame(), (pf::Rect{s(34), s(22), s(86), s(16)}));
        const pf::Rect name = card->playerName()->frame();
        EXPECT_EQ(name.origin, (pf::Point{s(34), s(3)}));
        // Each length is rounded by itself before subtracting, as the frames are: 189 - 51 - 6 =
        // 132 at 1080 lines and 126 - 34 - 4 = 88 at 720.
        const double room = s(126) - s(34) - s(4);
        if (c.cut) {
            EXPECT_DOUBLE_EQ(name.size.width, room) << "88 wide at 720 lines";
        } else {
            EXPECT_LT(name.size.width, room);
        }
        EXPECT_LE(name.origin.x + name.size.width, card->bounds().size.width - s(4)) << "the name stays on the card";
        // Cutting the name affects only what is drawn; the label still carries it in full.
        EXPECT_EQ(card->accessibilityLabel(), std::string("23, ") + c.name);
    }
}

}  // namespace
