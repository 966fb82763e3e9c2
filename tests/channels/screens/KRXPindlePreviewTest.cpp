// The baseball preview and its parts through the channel control factory, at 1280 x 720 (the fixed
// geometry also at 1920 x 1080): innings in pages of nine with their fades, the banner cycler
// waiting for its first picture, the texts' places, what the screen reader says, and the other
// game-preview makers (head-to-head banner, image with labels, hockey line score).

#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedTextTable.h"
#include "channels/screens/KRXGameVersusPreview.h"
#include "channels/screens/KRXPindleLineScore.h"
#include "channels/screens/KRXPindlePreview.h"
#include "channels/screens/KRXPindlePreviewImage.h"
#include "channels/screens/KRXPindlePreviewImageCyclerController.h"
#include "channels/screens/KRXQuillanGamePreviewControl.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "tests/channels/screens/FeedScreenSizesTest.h"
#include "tests/channels/screens/PictureProxyDouble.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXCyclerControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/foundation/GXReady.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXTableView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using F = KRXFeedControlFactory;

pf::Value texts(const std::vector<std::string>& list) {
    pf::Value array = pf::Value::array();
    for (const std::string& text : list) array.append(pf::Value(text));
    return array;
}

// Consecutive numbers as text: numbered(3, 100) gives 100, 101 and 102.
std::vector<std::string> numbered(size_t count, int from = 1) {
    std::vector<std::string> list;
    for (size_t i = 0; i < count; ++i) list.push_back(std::to_string(from + int(i)));
    return list;
}

// The shape that innings and summary share: a header and two team rows. The three lists are passed
// on as given, so they may differ in length or be empty.
pf::Value table(const std::vector<std::string>& header, const std::vector<std::string>& row1,
                const std::vector<std::string>& row2) {
    return pf::Value::dictionary({{"header", texts(header)}, {"row1", texts(row1)}, {"row2", texts(row2)}});
}

// A baseball line score as a page dictionary.
pf::Value baseball(const pf::Value& innings, const pf::Value& summary, const pf::Value& banners = pf::Value::array()) {
    return pf::Value::dictionary({{"type", "baseball-line-score-preview"},
                                  {"left-label", "Final"},
                                  {"right-label", "Top 9th"},
                                  {"banners", banners},
                                  {"line-score", pf::Value::dictionary({{"row1-label", "NYC"},
                                                                        {"row2-label", "BOS"},
                                                                        {"innings", innings},
                                                                        {"summary", summary}})}});
}

// A banner with one caption and no picture, so it has nothing to load until a test gives it a
// proxy or an image.
pf::Value banner(const char* label) {
    return pf::Value::dictionary({{"type", "image-with-labels"}, {"labels", texts({label})}});
}

// Builds its previews through the channel's own registry, so a test covers the choice of maker by
// type as well as the preview. The cases that need no second screen size use this fixture
// directly.
class KRXPindleTest : public FeedScreenSizesTest {
protected:
    std::vector<KRXFeedControlTypeRow> rows() const override {
        auto table = F::registryTable();
        return {table.begin(), table.end()};
    }
    // A control of another class fails the expectation and comes back as null.
    pf::Ref<KRXPindlePreview> make(const pf::Value& dictionary) {
        auto made = pf::dynamicCast<KRXPindlePreview>(F::controlForDictionaryMerchant(dictionary, merchant));
        EXPECT_TRUE(made);
        return made;
    }
    // Parses the XML and makes the channel element from its root. The parsed document is put in
    // the fixture's list, so it lives on while the element is in use.
    pf::Ref<KRXFeedElement> element(const std::string& xml) {
        documents.push_back(KRXXMLDocument::initWithDataError(xml, nullptr));
        EXPECT_TRUE(documents.back()) << xml;
        return KRXFeedElementFactory::elementWithXMLElementMerchantParent(*documents.back()->rootElement(), merchant,
                                                                          nullptr);
    }
    // Reads the innings pages straight from the cycler controller's items, without showing any.
    // The pointers are borrowed from those items and should not be kept across a refresh.
    static std::vector<KRXFeedTextTableDataSet*> pages(const KRXPindlePreview& preview) {
        std::vector<KRXFeedTextTableDataSet*> list;
        const pf::Value& items = preview.inningsController()->items();
        for (size_t i = 0; i < items.count(); ++i)
            list.push_back(items[i].objectValueAs<KRXFeedTextTableDataSet>().get());
        return list;
    }
    // Asks the controller for a page as the cycler would, without waiting for it to turn. An index
    // past the last page gives null.
    pf::Ref<KRXPindleLineScore> page(const KRXPindlePreview& preview, int32_t index) {
        return pf::dynamicCast<KRXPindleLineScore>(
            preview.inningsController()->cyclerItemAtIndex(*preview.inningsCycler(), index));
    }

    std::vector<pf::Ref<KRXXMLDocument>> documents;
};

// A class of its own so that it can be instantiated for both screen heights, while the tests of
// KRXPindleTest, whose expected numbers fit 720, run at that height alone.
class KRXPindleSizesTest : public KRXPindleTest {};

TEST_P(KRXPindleTest, InningsComeInPagesOfNineAndTheLastTakesWhatIsLeft) {
    struct Case {
        // Twelve innings leave a second page of three, exactly nine must not add an empty second
        // page, and none at all gives no pages.
        size_t innings;
        std::vector<size_t> columns;
    } cases[] = {{12, {9, 3}}, {9, {9}}, {0, {}}};
    for (const Case& c : cases) {
        // The rows start at 1, 100 and 200, so inning n holds n, 99 + n and 199 + n, and a value
        // in the wrong row or column is noticed.
        auto preview = make(baseball(table(numbered(c.innings), numbered(c.innings, 100), numbered(c.innings, 200)),
                                     table({"R", "H", "E"}, {"5", "9", "0"}, {"3", "7", "1"})));
        ASSERT_TRUE(preview);
        auto list = pages(*preview);
        ASSERT_EQ(list.size(), c.columns.size()) << c.innings;
        for (size_t k = 0; k < list.size(); ++k) {
            // The first inning of page k. Page 1 starts at inning 10, so its header begins with 10
            // and its rows with 109 and 209.
            const int first = int(9 * k) + 1;
            EXPECT_EQ(*list[k]->headerLabels(), numbered(c.columns[k], first)) << c.innings << " page " << k;
            ASSERT_EQ(list[k]->rows().size(), 2u);
            EXPECT_EQ(list[k]->rows()[0], numbered(c.columns[k], first + 99));
            EXPECT_EQ(list[k]->rows()[1], numbered(c.columns[k], first + 199));
        }
        EXPECT_EQ(preview->inningsCycler()->startInterval(), 4.0);
        EXPECT_EQ(preview->inningsCycler()->interval(), 4.0);
        EXPECT_FALSE(preview->inningsCycler()->returnsToStart());
    }
}

TEST_P(KRXPindleTest, AFadeShowsOnEachSideWithMoreInningsThatWay) {
    struct Case {
        size_t innings;
        // Three full pages cover every position: the first has innings only to its right, the
        // middle on both sides, the last only to its left. Five innings fit one page and show no
        // fade.
        std::vector<std::pair<bool, bool>> fades;  // left, right, per page
    } cases[] = {{27, {{false, true}, {true, true}, {true, false}}}, {5, {{false, false}}}};
    for (const Case& c : cases) {
        auto preview = make(baseball(table(numbered(c.innings), numbered(c.innings), numbered(c.innings)),
                                     table({}, {}, {})));
        for (size_t k = 0; k < c.fades.size(); ++k) {
            auto lineScore = page(*preview, int32_t(k));
            ASSERT_TRUE(lineScore) << c.innings << " page " << k;
            EXPECT_EQ(lineScore->leftFadeOn(), c.fades[k].first) << c.innings << " page " << k;
            EXPECT_EQ(lineScore->rightFadeOn(), c.fades[k].second) << c.innings << " page " << k;
            // The flag and the control's visibility are checked separately, since the flag alone
            // would not show that the picture is really hidden.
            EXPECT_EQ(lineScore->leftFade()->isHidden(), !c.fades[k].first);
            EXPECT_EQ(lineScore->rightFade()->isHidden(), !c.fades[k].second);
        }
        EXPECT_FALSE(page(*preview, int32_t(c.fades.size()))) << "no page past the last";
    }
}

TEST_P(KRXPindleTest, ALineScorePageIsATableOfSquareCellsWithItsFadesJustOutsideItsEnds) {
    auto preview = make(baseball(table(numbered(12), numbered(12), numbered(12)), table({}, {}, {})));
    // Page 1 of twelve innings is the short one with three columns, which shows that the cell size
    // does not stretch to fill the width.
    auto lineScore = page(*preview, 1);
    ASSERT_TRUE(lineScore);
    lineScore->setFrame({0, 0, 358, 120});
    // Laid out by hand, because the page is on no screen here and the fade frames below depend on
    // the frame just set.
    lineScore->layoutSubcontrols();
    ASSERT_TRUE(lineScore->leftFade()->image()) << "the theme has the fades";
    const pf::Size left = lineScore->leftFade()->image()->pixelBounds().size;
    const pf::Size right = lineScore->rightFade()->image()->pixelBounds().size;
    // The left fade ends at x = 0, where the table begins, and the right one starts at 358, where
    // it ends. Both lie outside the page's own bounds.
    EXPECT_EQ(lineScore->leftFade()->frame(), (pf::Rect{-left.width, 0, left.width, left.height}));
    EXPECT_EQ(lineScore->rightFade()->frame(), (pf::Rect{358, 0, right.width, right.height}));

    auto* controller = lineScore->tableController();
    EXPECT_EQ(controller->cellWidth(), 40);
    // The height of 120 is shared by the header and two team rows, 40 each, and the width follows
    // it. The three columns take 120 of the 358 points.
    EXPECT_EQ(controller->cellHeight(), 40);
    EXPECT_EQ(controller->headerWidth(), 40);
    EXPECT_EQ(controller->headerHeight(), 40);
    EXPECT_EQ(controller->numberOfColumnsInTableView(*lineScore), 3) << "innings 10 to 12";
    // Both sides are compared as pf::Object, because the data source is held through an interface
    // whose pointer need not equal the controller's.
    EXPECT_EQ(lineScore->dataSource().object().get(), static_cast<pf::Object*>(controller));
}

// Each table is read separately: the innings lack a second row and give no page, while the
// complete summary table still gives its data set. The team names come from a third table.
TEST_P(KRXPindleTest, AnElementWithoutItsInningsSecondRowHasNoPagesButStillItsTotals) {
    auto made = F::controlForFeedElement(*element(R"(<baseballLineScorePreview id="g">
        <leftLabel>Final</leftLabel><rightLabel>Top 9th</rightLabel>
        <banners>
          <imageWithLabels id="b1"><labels><label>One</label></labels></imageWithLabels>
          <imageWithLabels id="b2"><labels><label>Two</label></labels></imageWithLabels>
        </banners>
        <teamsTable><rows><row><label>NYC</label></row><row><label>BOS</label></row></rows></teamsTable>
        <inningsTable>
          <columnDefinitions><columnDefinition><title>1</title></columnDefinition></columnDefinitions>
          <rows><row><label>0</label></row></rows>
        </inningsTable>
        <summaryTable>
          <columnDefinitions>
            <columnDefinition><title>R</title></columnDefinition><columnDefinition><title>H</title></columnDefinition>
          </columnDefinitions>
          <rows><row><label>5</label><label>9</label></row><row><label>3</label><label>7</label></row></rows>
        </summaryTable>
      </baseballLineScorePreview>)"));
    auto preview = pf::dynamicCast<KRXPindlePreview>(made);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->text(), "Final");
    EXPECT_EQ(preview->rightJustifiedText(), "Top 9th");
    EXPECT_EQ(preview->topTableLabel(), "NYC");
    EXPECT_EQ(preview->bottomTableLabel(), "BOS");
    EXPECT_TRUE(pages(*preview).empty());
    auto* totals = preview->summaryController()->dataSet().get();
    ASSERT_TRUE(totals);
    // Column titles become the header, and the rows keep the order of the XML, so the first row
    // goes with the top team.
    EXPECT_EQ(*totals->headerLabels(), (std::vector<std::string>{"R", "H"}));
    EXPECT_EQ(totals->rows(), (std::vector<std::vector<std::string>>{{"5", "9"}, {"3", "7"}}));
    EXPECT_EQ(preview->summaryTable()->dataSource().object().get(),
              static_cast<pf::Object*>(preview->summaryController()));

    const auto& banners = preview->bannerController()->controls();
    ASSERT_EQ(banners.size(), 2u) << "the banner elements made through the factory";
    // Every banner takes the full frame of the cycler that shows it.
    for (const auto& control : banners) EXPECT_EQ(control->frame(), (pf::Rect{71, 337, 568, 333}));
    // The static cast relies on both banners being imageWithLabels elements.
    EXPECT_EQ(static_cast<KRXPindlePreviewImage*>(banners[1].get())->text1(), "Two");
    EXPECT_EQ(preview->cycler()->startInterval(), 4.0);
    EXPECT_FALSE(preview->cycler()->returnsToStart());
}

TEST_P(KRXPindleTest, TheScreenReaderReadsEachTeamBeforeTheInningsAndAgainBeforeTheTotals) {
    struct Case {
        // Whether the line score names its teams. Without names the spoken text leaves them out
        // altogether, with no gap or stray comma.
        bool teams;
        const char* said;
    } cases[] = {{true, "Final, Top 9th, NYC, BOS, I, NYC, BOS, S"}, {false, "Final, Top 9th, I, S"}};
    for (const Case& c : cases) {
        pf::Value page = baseball(table({"I"}, {}, {}), table({"S"}, {}, {}));
        if (!c.teams) {
            // The nested dictionary is taken out, stripped of both names and put back into the
            // page.
            pf::Value lineScore = page["line-score"];
            lineScore.removeObjectForKey("row1-label");
            lineScore.removeObjectForKey("row2-label");
            page.setObjectForKey(lineScore, "line-score");
        }
        auto preview = make(page);
        EXPECT_EQ(preview->accessibilityLabel(), c.said);
    }
}

TEST_P(KRXPindleTest, ARefreshKeepsThePreviewAndReplacesWhatItShows) {
    // Starts with two innings pages and two banners, so the single page and single banner after
    // the refresh can only come from the new dictionary.
    auto preview = make(baseball(table(numbered(12), numbered(12), numbered(12)), table({"R"}, {"1"}, {"2"}),
                                 pf::Value::array({banner("one"), banner("two")})));
    auto* oldBanners = preview->bannerController();
    pf::Value next = baseball(table(numbered(3), numbered(3), numbered(3)), table({"R"}, {"7"}, {"8"}),
                              pf::Value::array({banner("three")}));
    next.setObjectForKey("Bottom 2nd", "right-label");
    auto updated = F::updateControlWithDictionaryMerchant(*preview, next, merchant);
    // The same control is updated in place, so whoever holds it or has it in a view keeps a valid
    // preview.
    EXPECT_EQ(updated.get(), preview.get());
    EXPECT_EQ(preview->rightJustifiedText(), "Bottom 2nd");
    EXPECT_EQ(pages(*preview).size(), 1u);
    // The banner controller is replaced and not refilled, so nothing should hold on to it across a
    // refresh.
    EXPECT_NE(preview->bannerController(), oldBanners);
    EXPECT_EQ(preview->bannerController()->controls().size(), 1u);
    EXPECT_EQ(preview->summaryController()->dataSet()->rows()[0], (std::vector<std::string>{"7"}));
    // The new banner names no picture and cannot be ready, so the waiting flag shows that the
    // cycler has already put its question to the new controller.
    EXPECT_TRUE(preview->bannerController()->isWaiting()) << "the reloaded cycler asked the new banners first";
}

TEST_P(KRXPindleTest, TheTextsTakeTheirPlacesAndAnEmptyTextDrawsNothing) {
    auto preview = make(baseball(table({}, {}, {}), table({}, {}, {})));
    preview->setFrame({0, 0, 700, 700});
    // Removes the title that the dictionary had set, leaving the right-hand text alone on that
    // line.
    preview->setText(std::nullopt);
    auto at = preview->placement();
    EXPECT_EQ(at.text, pf::Rect{}) << "no title line";
    // Measures the same string with the attributes the expectation assumes for it, so the width is
    // not a fixed number tied to one font file.
    const double w = typographicBounds(*pf::AttributedString::withString(
                                          "Top 9th", GXTextAttributesForFontStyle(22, 0, GXColorWhite(), 2, 3)))
                         .width;
    // The text is set against the right side: its far edge stays 25 points inside the 700, at 675,
    // and its start moves with its length.
    EXPECT_NEAR(at.rightJustifiedText.maxX(), 700 - 25, 1);
    EXPECT_NEAR(at.rightJustifiedText.size.width, w, 1);
    EXPECT_EQ(at.rightJustifiedText.origin.y, 290);
    EXPECT_EQ(at.topTableLabel.origin, (pf::Point{71, 190}));
    EXPECT_EQ(at.bottomTableLabel.origin, (pf::Point{71, 152}));
    EXPECT_EQ(at.lineScoreImage, (pf::Rect{128, 142, 512, 80}));

    // The right-hand text still draws: ink where it stands, none where the title would be.
    auto bitmap = pf::GraphicsContext::bitmapContext(700, 700, true);
    preview->drawRect(preview->bounds(), *bitmap);
    auto image = bitmap->makeImage();
    // Counts the pixels in a rectangle that are more than about half opaque. Layout measures y
    // upward from the bottom and the picture's rows run from the top, hence 699 - y: a point at y
    // = 290 is found in row 409.
    auto inkIn = [&](const pf::Rect& r) {
        int ink = 0;
        for (int y = int(r.origin.y); y < int(r.maxY()); ++y)
            for (int x = int(r.origin.x); x < int(r.maxX()); ++x) ink += (image->pixelAt(x, 699 - y) >> 24) > 0x80;
        return ink;
    };
    EXPECT_GT(inkIn(at.rightJustifiedText), 0);
    // A strip at the height of the right-hand text but at the left, where the removed title would
    // have been drawn.
    EXPECT_EQ(inkIn({68, 290, 200, 20}), 0);
}

TEST_P(KRXPindleTest, TheCaptionLinesEndNearTheRightEdgeOfTheBanner) {
    // Four labels are given for three caption places, so the same control shows both the order and
    // the limit.
    auto made = pf::dynamicCast<KRXPindlePreviewImage>(F::controlForDictionaryMerchant(
        pf::Value::dictionary({{"type", "image-with-labels"}, {"labels", texts({"1", "2", "3", "4"})}}), merchant));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->text1(), "1");
    EXPECT_EQ(made->text2(), "2");
    EXPECT_EQ(made->text3(), "3") << "a fourth label is left out";
    made->setFrame({0, 0, 568, 333});
    made->layoutSubcontrols();
    EXPECT_EQ(made->overlay()->frame(), (pf::Rect{0, 0, 568, 333}));
    EXPECT_EQ(made->imageControl()->frame(), (pf::Rect{0, 0, 568, 333}));
    EXPECT_EQ(made->imageControl()->imageContentMode(), 0);
    EXPECT_TRUE(made->imageControl()->clipsToBounds());
    EXPECT_EQ(made->subviews().front().get(), made->imageControl()) << "the picture under the captions";
    const auto at = made->overlay()->placement();
    // Ten points inside the banner's width of 568. Widths depend on the font, so the right edges
    // are compared to within a point while the heights below are exact.
    EXPECT_NEAR(at.text1.maxX(), 558, 1);
    EXPECT_NEAR(at.text2.maxX(), 558, 1);
    // With y measured upward, the falling values 303, 279 and 258 put the first caption on top and
    // the third at the bottom.
    EXPECT_EQ(at.text1.origin.y, 303);
    EXPECT_EQ(at.text2.origin.y, 279);
    EXPECT_EQ(at.text3.origin.y, 258);

    // Elements have a maker separate from the dictionaries', so the limit of three is checked for
    // it too. The this-> is needed because the variable being declared already hides the fixture's
    // method of the same name.
    auto element = F::controlForFeedElement(*this->element(R"(<imageWithLabels id="i">
        <labels><label>a</label><label>b</label><label>c</label><label>d</label></labels></imageWithLabels>)"));
    auto fromElement = pf::dynamicCast<KRXPindlePreviewImage>(element);
    ASSERT_TRUE(fromElement);
    EXPECT_EQ(fromElement->text3(), "c");
}

TEST_P(KRXPindleTest, TheBannerCyclerHoldsForItsFirstPictureAndSkipsOnesThatAreNotReady) {
    auto controller = pf::make<KRXPindlePreviewImageCyclerController>();
    controller->setMerchant(merchant);
    // Of these five, the unknown type is dropped and the rest close up, so the menu item given
    // last stands at index 3.
    controller->setItems(pf::Value::array({banner("slow"), banner("failing"), banner("at hand"),
                                           pf::Value::dictionary({{"type", "no-such-banner"}}),
                                           pf::Value::dictionary({{"type", "image-text-image-menu-item"}})}));
    const auto& controls = controller->controls();
    ASSERT_EQ(controls.size(), 4u) << "the banner the factory cannot make is left out";
    // Holds for indices 0 to 2 only; the control at 3 is a menu item and must not be cast this
    // way.
    auto image = [&](size_t i) { return static_cast<KRXPindlePreviewImage*>(controls[i].get()); };
    auto slow = pf::make<PictureProxyDouble>("slow");
    auto failing = pf::make<PictureProxyDouble>("failing");
    image(0)->setImageProxy(pf::IRef<GXImageProxy>(slow));
    image(1)->setImageProxy(pf::IRef<GXImageProxy>(failing));
    // This proxy has its picture from the start, so the banner is ready as soon as it is asked,
    // while the other two wait for a posted result.
    image(2)->setImageProxy(pf::IRef<GXImageProxy>(pf::make<PictureProxyDouble>("at hand", redPicture())));
    for (size_t i = 0; i < 3; ++i) image(i)->getReady();
    EXPECT_FALSE(image(0)->isReady());
    EXPECT_TRUE(image(2)->isReady());

    auto cycler = pf::make<GXCyclerControl>();
    // The cycler holds the controller weakly in both roles; the local reference is what keeps it
    // alive during the test.
    cycler->setDataSource(pf::IWeak<GXCyclerDataSource>(controller));
    cycler->setDelegate(pf::IWeak<GXCyclerDelegate>(controller));
    EXPECT_EQ(controller->numberOfItemsInCycler(*cycler), 4);

    postPictureUnavailable("failing");
    EXPECT_FALSE(image(1)->isReady()) << "a load without a picture stays not ready for good";
    // Asked twice to show that the answers are steady: the failed banner is turned down each time,
    // and asking does not make it ready or start a wait.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(controller->cyclerWillCycleToItemAtIndex(*cycler, 1), kGXCyclerNotFound) << round;
        EXPECT_EQ(controller->cyclerWillCycleToItemAtIndex(*cycler, 2), 2) << round;
        EXPECT_EQ(controller->cyclerWillCycleToItemAtIndex(*cycler, 3), 3) << "a control that needs no readying";
    }
    EXPECT_FALSE(controller->isWaiting()) << "only the first banner is waited for";

    size_t readyPosts = 0;
    // Listens to the first banner alone, so a post by another one would not be counted.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXReadyNotification, image(0), nullptr, [&readyPosts](pf::Notification*) { ++readyPosts; });
    // The second call shows that being asked again while waiting neither moves on to the banner at
    // index 2, which is ready, nor ends the wait.
    cycler->cycle();
    cycler->cycle();
    EXPECT_FALSE(cycler->shownControl()) << "nothing is shown while the first picture loads";
    EXPECT_TRUE(controller->isWaiting());
    // No cycle call follows this. The arriving picture makes the banner ready, its notification
    // reaches the controller, and the controller has the waiting cycler show it.
    postPictureArrived("slow", redPicture());
    EXPECT_EQ(readyPosts, 1u);
    EXPECT_TRUE(image(0)->isReady());
    EXPECT_EQ(cycler->shownControl(), controls[0].get()) << "cycled at once";
    EXPECT_FALSE(controller->isWaiting());
    // A repeated arrival must not post again, since a second post would look like another banner
    // having become ready.
    postPictureArrived("slow", redPicture());
    EXPECT_EQ(readyPosts, 1u) << "ready once";
    // The block refers to the local counter, so the observer has to go before the counter does.
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

TEST_P(KRXPindleTest, APictureGivenAsAnImageIsReadyAtOnce) {
    auto made = pf::dynamicCast<KRXPindlePreviewImage>(
        F::controlForDictionaryMerchant(pf::Value::dictionary({{"type", "image-with-labels"}}), merchant));
    ASSERT_TRUE(made);
    // With neither a proxy nor an image, asking for readiness must leave the banner not ready, and
    // a cycler would go on holding or skip it.
    made->getReady();
    EXPECT_FALSE(made->isReady()) << "no picture named";
    made->setImage(redPicture());
    // Readiness is asked for again after the image is set, and this time there is nothing to load.
    made->getReady();
    EXPECT_TRUE(made->isReady());
    made->setLogoImage(redPicture());
    EXPECT_TRUE(made->logoImage());
    // The logo has a control of its own inside the banner, so it moves and is hidden with it.
    EXPECT_EQ(made->logoControl()->superview(), made.get());
}

// Each source leaves out a different side picture, so a missing one is seen to leave its control
// without a proxy and the other side untouched. The checks need the proxies only, not loaded
// pictures.
TEST_P(KRXPindleTest, TheHeadToHeadBannerTakesItsPicturesAndCentreText) {
    auto fromDictionary = pf::dynamicCast<KRXGameVersusPreview>(F::controlForDictionaryMerchant(
        pf::Value::dictionary({{"type", "head-to-head-banner"},
                               {"background-image", "http://127.0.0.1:9/bg.png"},
                               {"left-image", "http://127.0.0.1:9/l.png"},
                               {"center-label", "vs"}}),
        merchant));
    ASSERT_TRUE(fromDictionary);
    EXPECT_EQ(fromDictionary->centerText(), "vs");
    EXPECT_TRUE(fromDictionary->backgroundImageControl()->imageProxy());
    EXPECT_TRUE(fromDictionary->leftImageControl()->imageProxy());
    EXPECT_FALSE(fromDictionary->rightImageControl()->imageProxy());

    // The element names its parts differently: the text between the pictures comes from
    // imageSeparatorText, where the dictionary has center-label.
    auto fromElement = pf::dynamicCast<KRXGameVersusPreview>(F::controlForFeedElement(*element(R"(<headToHeadBanner id="h">
        <backgroundImage src="http://127.0.0.1:9/bg.png"/><rightImage src="http://127.0.0.1:9/r.png"/>
        <imageSeparatorText>at</imageSeparatorText></headToHeadBanner>)")));
    ASSERT_TRUE(fromElement);
    EXPECT_EQ(fromElement->centerText(), "at");
    EXPECT_FALSE(fromElement->leftImageControl()->imageProxy());
    EXPECT_TRUE(fromElement->rightImageControl()->imageProxy());
}

TEST_P(KRXPindleTest, HockeyPreviewsComeFromDictionariesOnlyAndARefreshKeepsTheMerchant) {
    ui().clearRecords();
    // The type has a maker for dictionaries but none for elements, so the element gives no control
    // and the log names the type key.
    EXPECT_FALSE(F::controlForFeedElement(*bareElement("<hockey-line-score-preview id=\"h\"/>")));
    EXPECT_EQ(feedLines().back(), "3 Unhandled type key 'hockey-line-score-preview'");

    // Unlike the baseball dictionary, the line score has one table here in place of innings and
    // summary. Only the left label and the top team vary, which is enough to tell a refresh from
    // the first build.
    auto hockey = [](const char* left, const char* row1) {
        return pf::Value::dictionary(
            {{"type", "hockey-line-score-preview"},
             {"left-label", left},
             {"right-label", "Arena"},
             {"banners", pf::Value::array({pf::Value::dictionary({{"type", "image-text-image-menu-item"}})})},
             {"line-score",
              pf::Value::dictionary({{"row1-label", row1},
                                     {"row2-label", "HAW"},
                                     {"table", pf::Value::dictionary({{"header", texts({"1", "2", "3"})},
                                                                      {"row1", texts({"1", "0", "2"})},
                                                                      {"row2", texts({"0", "0", "1"})}})}})}});
    };
    auto preview = pf::dynamicCast<KRXQuillanGamePreviewControl>(F::controlForDictionaryMerchant(hockey("Final", "GUL"), merchant));
    ASSERT_TRUE(preview);
    // Cast to the base class so that both sides of the comparison are pointers of the same type.
    EXPECT_EQ(preview->merchant().get(), static_cast<GXMerchant*>(merchant.get()));
    EXPECT_EQ(preview->bannerControls().size(), 1u);
    auto* firstSet = preview->dataSet();
    EXPECT_EQ(*firstSet->headerLabels(), (std::vector<std::string>{"1", "2", "3"}));

    // A second merchant is handed to the update, so that keeping the first can be told from taking
    // whatever is passed.
    auto other = pf::make<KRXFeedMerchant>();
    pf::Value next = hockey("2nd Period", "OTT");
    // An empty list must clear the banners; leaving the old one standing would mean that the
    // refresh merges instead of replacing.
    next.setObjectForKey(pf::Value::array(), "banners");
    auto updated = F::updateControlWithDictionaryMerchant(*preview, next, other);
    EXPECT_EQ(updated.get(), preview.get());
    EXPECT_EQ(preview->merchant().get(), static_cast<GXMerchant*>(merchant.get())) << "kept";
    EXPECT_TRUE(preview->bannerControls().empty());
    EXPECT_EQ(preview->text(), "2nd Period");
    EXPECT_EQ(preview->topTableLabel(), "OTT");
    EXPECT_NE(preview->dataSet(), firstSet);
    EXPECT_FALSE(preview->scoreboardBackgroundImage());
}

TEST_P(KRXPindleTest, OnScreenTheInningsTurnEveryFourSecondsFromActivation) {
    // Twenty innings make pages of 9, 9 and 2. The fades identify them: right only, both, left
    // only.
    auto preview = make(baseball(table(numbered(20), numbered(20), numbered(20)), table({"R"}, {"1"}, {"2"})));
    preview->setFrame({0, 0, 700, 700});
    // The cycler's timer runs from activation, so the preview has to be in the view of a
    // controller that is pushed on screen.
    auto screen = pf::make<GXViewController>();
    auto root = GXControl::control();
    root->setFrame({0, 0, 1280, 720});
    root->addSubview(preview);
    screen->setView(root);
    ui().pushController(screen);
    ui().runUntilIdle();
    // Looks the page up anew at each call, because every turn puts another control in the cycler.
    // It gives null when nothing is shown.
    auto shown = [&]() { return dynamic_cast<KRXPindleLineScore*>(preview->inningsCycler()->shownControl()); };
    ASSERT_TRUE(shown()) << "the first page shows at once";
    EXPECT_TRUE(shown()->rightFadeOn());
    EXPECT_FALSE(shown()->leftFadeOn());
    ui().advance(3.9);
    EXPECT_FALSE(shown()->leftFadeOn()) << "still the first page";
    // 4.1 s in all, just past the first turn.
    ui().advance(0.2);
    ASSERT_TRUE(shown());
    EXPECT_TRUE(shown()->leftFadeOn() && shown()->rightFadeOn()) << "the middle page after 4 s";
    // 8.1 s in all, past the second turn at 8 s and well short of a third.
    ui().advance(4.0);
    EXPECT_TRUE(shown()->leftFadeOn());
    EXPECT_FALSE(shown()->rightFadeOn()) << "the last page";
}

// The demo channel's Sports page carries both previews; its file is read as the stand-in serves it.
TEST_P(KRXPindleTest, TheDemoSportsPageShowsABaseballLineScoreAndAHeadToHeadBanner) {
    // The page is found from the path of the store script, two folders up and then down into its
    // content, so the test does not depend on the working directory.
    const auto file = std::filesystem::path(VIMMERA_FAKESTORE_SCRIPT).parent_path().parent_path() /
                      "content/store/www/channels/demo-pages/sports.xml";
    std::ifstream in(file);
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(page.empty()) << file;
    // Cuts out the first element of the given name, closing tag included. The 3 stands for the
    // characters around the name in that tag, so headToHeadBanner with 16 letters adds 19.
    auto cut = [&page](const std::string& name) {
        const size_t from = page.find("<" + name), to = page.find("</" + name + ">");
        std::string xml = page.substr(from, to + name.size() + 3 - from);
        // Fills in the base address wherever the placeholder, six characters long, occurs. The
        // search starts over after each replacement and ends because the address does not contain
        // the placeholder.
        for (size_t at; (at = xml.find("{base}")) != std::string::npos;) xml.replace(at, 6, "http://127.0.0.1:9");
        return xml;
    };
    auto lineScore = pf::dynamicCast<KRXPindlePreview>(F::controlForFeedElement(*element(cut("baseballLineScorePreview"))));
    ASSERT_TRUE(lineScore);
    // Nine on the first page and three on the second.
    EXPECT_EQ(pages(*lineScore).size(), 2u) << "twelve innings";
    EXPECT_EQ(lineScore->bannerController()->controls().size(), 2u);
    EXPECT_EQ(lineScore->summaryController()->dataSet()->rows().size(), 2u);
    auto banner = pf::dynamicCast<KRXGameVersusPreview>(F::controlForFeedElement(*element(cut("headToHeadBanner"))));
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->centerText(), "vs");
}

// At 1920 x 1080 the design lengths are one and a half times as long, rounded up to whole points
// as the screen's scale functions round them.
TEST_P(KRXPindleSizesTest, TheFixedPartsStandWhereTheDesignPutsThem) {
    // The banner field is the head-to-head banner's own frame; cycler serves both for the banner
    // cycler and for the controls it shows. For the divider only the origin and width are
    // compared, so its height here has no effect.
    struct Frames {
        pf::Rect banner, cycler, innings, summary, logo, topDivider;
    };
    const Frames at720{{0, 0, 568, 335}, {71, 337, 568, 333}, {128, 142, 358, 120},
                       {521, 142, 120, 120}, {302, 7, 27, 19}, {67, 265, 576, 0}};
    // For example, the cycler's 71, 337, 568, 333 become 106.5, 505.5, 852, 499.5 and, rounded up,
    // 107, 506, 852, 500. Each number is rounded by itself, the position apart from the size.
    const Frames at1080{{0, 0, 852, 503}, {107, 506, 852, 500}, {192, 213, 537, 180},
                        {782, 213, 180, 180}, {453, 11, 41, 29}, {101, 398, 864, 0}};
    const Frames& want = GetParam() == 1080 ? at1080 : at720;

    auto banner = F::controlForDictionaryMerchant(pf::Value::dictionary({{"type", "head-to-head-banner"}}), merchant);
    ASSERT_TRUE(banner);
    // Checked without a layout pass: the banner has its size as soon as the factory returns it.
    EXPECT_EQ(banner->frame(), want.banner);

    auto preview = make(baseball(table({"1"}, {"0"}, {"0"}), table({"R"}, {"0"}, {"0"}),
                                 pf::Value::array({pf::Value::dictionary({{"type", "image-with-labels"}})})));
    preview->setFrame({0, 0, W() / 2, W() / 2});
    // The preview is not on a screen, so its parts take their places only through this call.
    preview->layoutSubcontrols();
    EXPECT_EQ(preview->cycler()->frame(), want.cycler);
    EXPECT_EQ(preview->bannerController()->controls()[0]->frame(), want.cycler);
    EXPECT_EQ(preview->inningsCycler()->frame(), want.innings);
    EXPECT_EQ(preview->summaryTable()->frame(), want.summary);
    EXPECT_EQ(preview->topDivider()->frame().origin, want.topDivider.origin);
    EXPECT_EQ(preview->topDivider()->frame().size.width, want.topDivider.size.width);
    // A third of the table's height for the header and each of the two rows: 40 at 720 and 60 at
    // 1080.
    EXPECT_EQ(preview->summaryController()->cellHeight(), want.innings.size.height / 3);

    auto image = pf::dynamicCast<KRXPindlePreviewImage>(preview->bannerController()->controls()[0]);
    // The banner places its logo in its own layout, which the preview's layout above is not relied
    // on to run.
    image->layoutSubcontrols();
    EXPECT_EQ(image->logoControl()->frame(), want.logo);
}

// The first suite runs at 720 only because its expected lengths are written for that height; the
// second takes its expectations from the parameter and runs at both.
INSTANTIATE_TEST_SUITE_P(Screen, KRXPindleTest, testing::Values(720), FeedScreenSizesTest::sizeName);
INSTANTIATE_TEST_SUITE_P(Screen, KRXPindleSizesTest, testing::Values(720, 1080), FeedScreenSizesTest::sizeName);

}  // namespace
