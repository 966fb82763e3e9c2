// The item detail under an image header: the top part's layouts (full and compact, each display
// mode) as tables of frames, its height, the poster and what hangs under it, the bottom part and
// the whole view's height, and the screen that fills them from the page element.

#include "channels/screens/KRXFeedItemDetailWithImageHeaderController.h"
#include "channels/screens/KRXItemDetailWithImageHeaderBottomPart.h"
#include "channels/screens/KRXItemDetailWithImageHeaderTopPart.h"
#include "channels/screens/KRXItemDetailWithImageHeaderView.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXNormalization.h"
#include "tests/channels/screens/KRXFeedItemDetailDoubles.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXMetadataLinesLayer.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXImageHeaderView.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXMetadataTitleControl.h"
#include "ui/lists/GXTableView.h"

#include <cmath>

using namespace detailtest;

namespace {

using Part = KRXItemDetailWithImageHeaderTopPart;

// A rectangle as the layout speaks of it: from the part's top-left corner.
struct TopRect {
    double x, top, width, height;
};

// Controls count y from the bottom, the tables from the top, so top = part height - y - height. In
// the 1246 high full layout a title 60 high at y = 528 has its top at 1246 - 528 - 60 = 658.
TopRect fromTop(const GXControl& control, double partHeight) {
    const pf::Rect f = control.frame();
    return {f.origin.x, partHeight - f.origin.y - f.size.height, f.size.width, f.size.height};
}

// `expected` in lengths of the 1080-line screen, scaled by k.
void expectRect(const TopRect& actual, const TopRect& expected, const std::string& what, double k = 1) {
    // k scales the expected side only; the actual frame is already in screen pixels. The tolerance
    // absorbs fractions that scaling leaves.
    EXPECT_NEAR(actual.x, expected.x * k, 0.01) << what;
    EXPECT_NEAR(actual.top, expected.top * k, 0.01) << what;
    EXPECT_NEAR(actual.width, expected.width * k, 0.01) << what;
    EXPECT_NEAR(actual.height, expected.height * k, 0.01) << what;
}

// The parts of fixed fitting size the layout cases use, in lengths of the 1080-line screen scaled
// by `k` to the screen's: a header 1920 × 600, a title 60 high, a summary and a footnote 100 high,
// a shelf.
struct Doubles {
    // Each instance owns a fresh part, so hidden flags and frames from one case cannot carry over
    // into the next.
    pf::Ref<Part> part = pf::make<Part>();
    double k;
    explicit Doubles(double scale = 1) : k(scale) {
        part->setImageHeaderView(pf::make<Sized<KRXImageHeaderView>>(pf::Size{1920 * k, 600 * k}));
        part->setTitleView(pf::make<Sized<GXMetadataTitleControl>>(pf::Size{1277 * k, 60 * k}));
        part->setSummaryView(pf::make<Sized<GXTextControl>>(pf::Size{1277 * k, 100 * k}));
        part->setFootnoteView(pf::make<Sized<GXTextControl>>(pf::Size{1277 * k, 100 * k}));
        part->setShelfView(pf::make<Sized<GXMediaShelfView>>(pf::Size{1277 * k, 145 * k}));
    }
    double layOut(int32_t layout, int32_t mode) {
        // Layout and mode are set before measuring because the height depends on the layout: 1246
        // for full, 1187 for compact. The part is then given exactly the size it asked for, and
        // that height is returned so that callers can turn frames into distances from the top.
        part->setLayoutStyle(layout);
        part->setDisplayMode(mode);
        const pf::Size size = part->sizeThatFits({1920 * k, 1080 * k});
        part->setFrame({0, 0, size.width, size.height});
        part->layoutSubcontrols();
        return size.height;
    }
};

}  // namespace

// The layouts at both sizes: every length follows the screen.
class KRXItemDetailWithImageHeaderLayoutTest : public DetailScreenTest {
protected:
    // 1 on a 1080-line screen and 2/3 on a 720-line one, where the full layout's 1246 becomes
    // about 830.67.
    double k() const { return GetParam().height / 1080.0; }
};
INSTANTIATE_TEST_SUITE_P(Sizes, KRXItemDetailWithImageHeaderLayoutTest, testing::ValuesIn(kBothSizes),
                         [](const auto& info) { return PrintToString(info); });

// The poster and the parts' sums at the 1080-line screen, where their whole pixels are exact.
class KRXItemDetailWithImageHeaderTest : public DetailScreenTest {};
INSTANTIATE_TEST_SUITE_P(At1080, KRXItemDetailWithImageHeaderTest, testing::Values(ScreenSize{1920, 1080}),
                         [](const auto& info) { return PrintToString(info); });

TEST_P(KRXItemDetailWithImageHeaderLayoutTest, TheColumnStacksItsViewsByLayoutAndMode) {
    struct Case {
        int32_t layout, mode;
        double height;
        TopRect title;
        // An empty optional means that the control must be hidden in this case, in which event its
        // frame is not looked at.
        std::optional<TopRect> summary, footnote, table;
        bool titleDivider, metadataDivider, lines;
        TopRect shelf;
    } cases[] = {
        {Part::kLayoutFull, 0, 1246, {523, 658, 1277, 60}, TopRect{523, 733, 1277, 100}, std::nullopt,
         TopRect{523, 848, 1277, 233}, false, true, false, {523, 1094, 1277, 145}},
        {Part::kLayoutFull, 1, 1246, {523, 658, 1277, 60}, TopRect{523, 733, 1277, 100}, std::nullopt, std::nullopt,
         false, false, false, {523, 1094, 1277, 145}},
        {Part::kLayoutFull, 3, 1246, {523, 658, 1277, 60}, std::nullopt, TopRect{523, 733, 1277, 100}, std::nullopt,
         false, false, false, {523, 1094, 1277, 145}},
        {Part::kLayoutFull, 2, 1246, {523, 658, 1277, 60}, std::nullopt, std::nullopt, std::nullopt, false, false,
         true, {523, 1094, 1277, 145}},
        // Compact: max(600 + 587, 600 + 134 + 60 + 15 + 100 + 15 + 209 = 1133).
        {Part::kLayoutCompact, 0, 1187, {475, 734, 1325, 60}, TopRect{475, 809, 1325, 100}, std::nullopt,
         TopRect{475, 924, 1325, 209}, true, true, false, {475, 1006, 1325, 145}},
        {Part::kLayoutCompact, 3, 1187, {475, 734, 1325, 60}, std::nullopt, TopRect{475, 809, 1325, 100},
         std::nullopt, true, true, false, {475, 1006, 1325, 145}},
        {Part::kLayoutCompact, 2, 1187, {475, 734, 1325, 60}, std::nullopt, std::nullopt, std::nullopt, true, false,
         true, {475, 1006, 1325, 145}},
    };
    for (const Case& c : cases) {
        Doubles doubles(k());
        const std::string what = "layout " + std::to_string(c.layout) + " mode " + std::to_string(c.mode);
        const double height = doubles.layOut(c.layout, c.mode);
        EXPECT_NEAR(height, c.height * k(), 0.01) << what;
        Part& part = *doubles.part;
        expectRect(fromTop(*part.titleView(), height), c.title, what + " title", k());
        EXPECT_FALSE(part.titleView()->isHidden()) << what;
        // Checks visibility first and compares the frame just where one is expected, since a
        // hidden control's frame carries no meaning.
        auto check = [&](GXControl* control, const std::optional<TopRect>& expected, const char* name) {
            EXPECT_EQ(!control->isHidden(), bool(expected)) << what << " " << name;
            if (expected) expectRect(fromTop(*control, height), *expected, what + " " + name, k());
        };
        check(part.summaryView(), c.summary, "summary");
        check(part.footnoteView(), c.footnote, "footnote");
        check(part.tableView(), c.table, "table");
        EXPECT_EQ(!part.titleDivder()->isHidden(), c.titleDivider) << what;
        EXPECT_EQ(!part.metadataDivder()->isHidden(), c.metadataDivider) << what;
        EXPECT_EQ(!part.lines()->isHidden(), c.lines) << what;
        // The lines start where the summary would. The compact layout gives them a fixed area that
        // can be compared whole, while for the full layout just their top is pinned down.
        if (c.lines && c.layout == Part::kLayoutCompact) {
            expectRect(fromTop(*part.lines(), height), {475, 809, 1325, 209}, what + " lines", k());
        } else if (c.lines) {
            EXPECT_NEAR(fromTop(*part.lines(), height).top, 733 * k(), 0.01) << what;
        }
        expectRect(fromTop(*part.shelfView(), height), c.shelf, what + " shelf", k());
    }
    // The full layout in y-up terms, as its parent sees it.
    Doubles full(k());
    full.layOut(Part::kLayoutFull, 0);
    // With a part height of 0, fromTop returns -y - height, so the first number is the control's
    // bottom edge above the part's: 1246 - 848 - 233 = 165 for the table and 1246 - 1094 - 145 = 7
    // for the shelf.
    expectRect(fromTop(*full.part->tableView(), 0), {523, -165 - 233, 1277, 233}, "table, y up", k());
    expectRect(fromTop(*full.part->shelfView(), 0), {523, -7 - 145, 1277, 145}, "shelf, y up", k());
    EXPECT_NEAR(full.part->metadataWidth(), 1277 * k(), 0.01);
}

TEST_P(KRXItemDetailWithImageHeaderTest, ThePosterHangsFromItsPictureLineWithTheCopyrightUnderIt) {
    struct Case {
        int32_t style, alignment;
        // baseHeight is the picture without its reflection, and lineBelowHeader is how far under
        // the header the picture's lower edge falls.
        double baseHeight, lineBelowHeader;
    } cases[] = {
        {0, Part::kPosterAlignmentDefault, 488, 520},
        {1, Part::kPosterAlignmentDefault, 323, 401},
        {2, Part::kPosterAlignmentTop, 182, 58 + 182},
        // A 16:9 poster at the default alignment sits the title's height and 15 lower.
        {2, Part::kPosterAlignmentDefault, 182, 58 + 182 + 60 + 15},
    };
    for (const Case& c : cases) {
        Doubles doubles;
        Part& part = *doubles.part;
        // The reflection is set before layOut because the poster's bounds and anchor are both
        // derived from it.
        part.posterView()->setReflectionAmount(0.2);
        part.setCopyrightView(pf::make<Sized<GXTextControl>>(pf::Size{300, 30}));
        part.setUserRatingViews({pf::make<Sized<GXControl>>(pf::Size{100, 20})});
        part.setMainImageStyle(c.style);
        part.setPosterAlignment(c.alignment);
        const double height = doubles.layOut(Part::kLayoutFull, 0);
        const std::string what = "style " + std::to_string(c.style) + " alignment " + std::to_string(c.alignment);
        // The bounds include the reflection: with 0.2 of the height reflected, the picture is the
        // remaining 0.8. Style 0 gives (488 + 1) / 0.8 = 611.25, cut to 611, and style 2 gives 183
        // / 0.8 = 228.75, cut to 228.
        const double bounds = std::floor((c.baseHeight + 1) / 0.8);
        EXPECT_EQ(part.posterView()->bounds().size, (pf::Size{323, bounds})) << what;
        // An anchor 0.2 up from the bottom lies where the picture meets its reflection, so the
        // control's centre is that line and not the middle of its bounds.
        EXPECT_EQ(part.posterView()->anchorPoint(), (pf::Point{0.5, 0.2})) << what;
        // For style 0 the line is 600 + 520 = 1120 from the top, which puts the centre at y = 1246
        // - 1120 = 126.
        const double line = 600 + c.lineBelowHeader;
        // Snapped to whole pixels: within one of the line.
        EXPECT_NEAR(part.posterView()->center().y, height - line, 1) << what;
        EXPECT_NEAR(part.posterView()->center().x, 280, 1) << what;
        expectRect(fromTop(*part.copyrightView(), height), {119, line, 300, 30}, what + " copyright");
        expectRect(fromTop(*part.userRatingViews()[0], height), {119, line + 30, 100, 20}, what + " rating");
    }
    // No style or alignment is set here: the defaults must give the same bounds as style 0.
    Doubles reflected;
    reflected.part->posterView()->setReflectionAmount(0.2);
    reflected.layOut(Part::kLayoutFull, 0);
    EXPECT_EQ(reflected.part->posterView()->bounds().size, (pf::Size{323, 611}));
}

TEST_P(KRXItemDetailWithImageHeaderTest, TheBottomPartAndTheViewAddUpTheirParts) {
    auto bottom = pf::make<KRXItemDetailWithImageHeaderBottomPart>();
    EXPECT_EQ(bottom->sizeThatFits({1920, 1080}), (pf::Size{1920, 0})) << "no shelf, no band";
    auto divider = pf::make<Sized<GXControl>>(pf::Size{1920, 10});
    bottom->setDividerView(divider);
    bottom->setShelfView(pf::make<Sized<GXMediaShelfView>>(pf::Size{1920, 200}));
    // With a shelf the height is the shelf's 200 plus a band of 52 for the divider.
    EXPECT_EQ(bottom->sizeThatFits({1920, 1080}), (pf::Size{1920, 252}));
    bottom->setFrame({0, 0, 1920, 252});
    bottom->layoutSubcontrols();
    // The divider is 10 high, which leaves (52 - 10) / 2 = 21 on either side of it. The band
    // begins above the shelf at 252 - 52 = 200, so the divider sits at 221.
    EXPECT_EQ(divider->frame(), (pf::Rect{0, 252 - 52 + 21, 1920, 10})) << "centred in the band, 21 below it";
    EXPECT_EQ(bottom->shelfView()->frame(), (pf::Rect{0, 0, 1920, 200}));

    auto view = pf::make<KRXItemDetailWithImageHeaderView>();
    Part& top = *view->topPart();
    top.setImageHeaderView(pf::make<Sized<KRXImageHeaderView>>(pf::Size{1920, 600}));
    // This bottom part has a shelf but no divider, and the band of 52 is still counted: its height
    // is 252 again.
    view->bottomPart()->setShelfView(pf::make<Sized<GXMediaShelfView>>(pf::Size{1920, 200}));
    // Nothing is offered, so the width comes from the screen. The height is both parts plus 51
    // kept free at the bottom.
    const pf::Size size = view->sizeThatFits({0, 0});
    EXPECT_EQ(size, (pf::Size{1920, 1246 + 252 + 51}));
    view->setFrame({0, 0, size.width, size.height});
    view->layoutSubcontrols();
    // The top part is placed down from the upper edge and the bottom part directly beneath it. Of
    // 1549 that leaves the bottom part at 1549 - 1246 - 252 = 51.
    EXPECT_EQ(view->topPart()->frame(), (pf::Rect{0, size.height - 1246, 1920, 1246}));
    EXPECT_EQ(view->bottomPart()->frame(), (pf::Rect{0, size.height - 1246 - 252, 1920, 252}));
}

// The screen

namespace {

// The smallest table that has both a column title and a row. Its one cell is the text later looked
// for in what is read aloud.
constexpr const char* kFooter =
    "<table><columnDefinitions><columnDefinition width=\"100\"><title>Cast</title></columnDefinition>"
    "</columnDefinitions><rows><row><label>Someone</label></row></rows></table>";

}  // namespace

using KRXFeedItemDetailWithImageHeaderControllerTest = DetailScreenTest;
INSTANTIATE_TEST_SUITE_P(Sizes, KRXFeedItemDetailWithImageHeaderControllerTest, testing::ValuesIn(kBothSizes),
                         [](const auto& info) { return PrintToString(info); });

TEST_P(KRXFeedItemDetailWithImageHeaderControllerTest, AFullPageFillsTheViewInsideItsScrollControl) {
    // The factory picks the class from the element's name, and the cast yields null if it made
    // some other control, which the assertion below catches.
    auto screen = pf::dynamicCast<KRXFeedItemDetailWithImageHeaderController>(
        KRXFeedControlFactory::controlForFeedElement(*page(
            "<itemDetailWithImageHeader id=\"d\" posterAlignment=\"top\"><title>Film</title><subtitle>Sub</subtitle>"
            "<summary>\n  About it  \n</summary><footnote> (c) 1999 </footnote>"
            "<image style=\"sixteenByNinePoster\">http://127.0.0.1:9/p.png</image><rating system=\"mpaa\" name=\"R\"/>"
            "<header><simpleHeader><title>Not an image header</title></simpleHeader></header>" +
            std::string(kFooter) +
            "<labeledList><labelDefinitions><title>Year</title><title>Audio</title></labelDefinitions>"
            "<labelDescriptions><label>1999</label><moviePoster/><badgeLabel badge=\"dolbyDigital\">5.1</badgeLabel>"
            "</labelDescriptions></labeledList></itemDetailWithImageHeader>")));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->scrollControl());
    // While the page scrolls itself, its view is the scroll control and the detail is that
    // control's content.
    EXPECT_EQ(screen->view(), screen->scrollControl());
    KRXItemDetailWithImageHeaderView* view = screen->itemDetailView();
    ASSERT_EQ(screen->scrollControl()->content(), view);
    Part& top = *view->topPart();
    EXPECT_EQ(top.layoutStyle(), Part::kLayoutFull);
    // The style comes from the image element's own attribute, here the one for 16:9 posters.
    EXPECT_EQ(top.mainImageStyle(), 2);
    EXPECT_EQ(top.posterAlignment(), Part::kPosterAlignmentTop);
    // No image header: the default one stays, across the whole screen.
    EXPECT_NEAR(KRXNormToWidth(top.imageHeaderView()->preferredWidth()), GetParam().width, 0.01);
    EXPECT_TRUE(top.imageHeaderView()->shouldDisplayGradient());
    EXPECT_EQ(top.titleView()->title(), "Film");
    EXPECT_EQ(top.titleView()->rating(), "R");
    // The line breaks and spaces around the text in the page are trimmed off.
    EXPECT_EQ(top.summaryView()->text(), "About it");
    auto white = top.summaryView()->attributedString()->attributesAtIndex(0)[pf::kTextForegroundColorAttribute]
                     .objectValueAs<PFColor>();
    ASSERT_TRUE(white);
    // A sum of 4 over four channels that each reach at most 1 means opaque white.
    EXPECT_EQ(white->red() + white->green() + white->blue() + white->alpha(), 4);
    EXPECT_EQ(top.footnoteView()->text(), "(c) 1999");
    // The footnote's text also feeds the view under the poster, where its outer spaces are kept,
    // unlike in the footnote view.
    EXPECT_EQ(top.copyrightView()->text(), " (c) 1999 ");
    EXPECT_TRUE(top.posterView()->imageProxy());
    EXPECT_EQ(top.lines()->labels().count(), 2u);
    EXPECT_EQ(top.lines()->values().count(), 2u) << "the poster among the labels adds no line";
    // The screen is itself the table's data source. The cast turns its pointer into one to that
    // base, so that like is compared with like.
    EXPECT_EQ(top.tableView()->dataSource().get(), static_cast<GXTableViewDataSource*>(screen.get()));
    // With a single column, that column takes the whole width of the metadata.
    EXPECT_FLOAT_EQ(screen->tableViewWidthForColumn(*top.tableView(), 0), top.metadataWidth());

    // Read aloud: header, title and summary; the table as the screen's content.
    EXPECT_NE(view->accessibilityLabel().find("Film"), std::string::npos) << view->accessibilityLabel();
    EXPECT_NE(view->accessibilityLabel().find("About it"), std::string::npos) << view->accessibilityLabel();
    EXPECT_NE(view->accessibilityScreenContent().find("Someone"), std::string::npos)
        << view->accessibilityScreenContent();

    // Up: 1, 2 (lines), 3 (footnote), back to 0; the view's mode follows.
    std::vector<int32_t> modes;
    // This page has a summary, lines and a footnote, so no mode is skipped and the fourth press
    // wraps round to 0.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(screen->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteUpButton, 1)));
        modes.push_back(top.displayMode());
    }
    EXPECT_EQ(modes, (std::vector<int32_t>{1, 2, 3, 0}));
}

TEST_P(KRXFeedItemDetailWithImageHeaderControllerTest, ACompactPageSkipsTheLongSummaryAndAnEmptyFootnote) {
    auto screen = pf::dynamicCast<KRXFeedItemDetailWithImageHeaderController>(
        KRXFeedControlFactory::controlForFeedElement(*page(
            "<itemDetailWithImageHeader layout=\"compact\"><styles><color name=\"titleColor\">#FF0000</color>"
            "</styles><title>Film</title>"
            "<header><imageHeader><title>H</title></imageHeader></header></itemDetailWithImageHeader>")));
    ASSERT_TRUE(screen);
    Part& top = *screen->itemDetailView()->topPart();
    EXPECT_EQ(top.layoutStyle(), Part::kLayoutCompact);
    // The default header is recognised by two signs together, its full-screen preferred width and
    // its lack of overlays. The check fails just when both are still there, so either difference
    // proves the replacement.
    EXPECT_FALSE(top.imageHeaderView()->preferredWidth() == KRXNormFromWidth(1920, 2) &&
                 top.imageHeaderView()->overlays().empty())
        << "the page's image header replaced the default one";
    EXPECT_TRUE(top.titleView()->ratingSnapsToTitle());
    EXPECT_FALSE(top.titleView()->rightImageFollowsColor());
    ASSERT_TRUE(top.titleView()->titleColor());
    EXPECT_DOUBLE_EQ(top.titleView()->titleColor()->red(), 1);
    // The press is still reported as handled although there is no other mode to go to.
    EXPECT_TRUE(screen->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteUpButton, 1)));
    EXPECT_EQ(screen->displayMode(), 0) << "no mode 1 in the compact layout, no lines, no footnote";
}

TEST_P(KRXFeedItemDetailWithImageHeaderControllerTest, AnUpdateKeepsTheShelvesAndTheTopAlignment) {
    // Both pages use the same shelf with the same id, which lets the update recognise it and keep
    // the view.
    const std::string shelf = "<shelf id=\"s\"><sections><shelfSection><items><moviePoster id=\"p1\"/>"
                              "</items></shelfSection></sections></shelf>";
    auto screen = pf::dynamicCast<KRXFeedItemDetailWithImageHeaderController>(
        KRXFeedControlFactory::controlForFeedElement(*page(
            "<itemDetailWithImageHeader id=\"d\" posterAlignment=\"top\"><title>Old</title><centerShelf>" + shelf +
            "</centerShelf><bottomShelf>" + shelf + "</bottomShelf><divider><horizontalDivider/></divider>" +
            "</itemDetailWithImageHeader>")));
    ASSERT_TRUE(screen);
    Part& top = *screen->itemDetailView()->topPart();
    KRXItemDetailWithImageHeaderBottomPart& bottom = *screen->itemDetailView()->bottomPart();
    // The addresses are noted before the update: finding the same ones afterwards shows that the
    // shelves were updated in place and not rebuilt.
    GXMediaShelfView* centre = top.shelfView();
    GXMediaShelfView* lower = bottom.shelfView();
    ASSERT_TRUE(centre);
    ASSERT_TRUE(lower);
    EXPECT_TRUE(bottom.dividerView());

    // The second page leaves out both the alignment and the divider. The divider has to disappear,
    // while the alignment set by the first page stays.
    screen->updateWithFeedElement(*page("<itemDetailWithImageHeader id=\"d\"><title>New</title><centerShelf>" +
                                        shelf + "</centerShelf><bottomShelf>" + shelf +
                                        "</bottomShelf></itemDetailWithImageHeader>"));
    EXPECT_EQ(top.titleView()->title(), "New");
    EXPECT_EQ(top.shelfView(), centre);
    EXPECT_EQ(bottom.shelfView(), lower);
    EXPECT_FALSE(bottom.dividerView()) << "the page no longer has one";
    EXPECT_EQ(top.posterAlignment(), Part::kPosterAlignmentTop);
}

// Embedded in another scroller, the page hands the detail to that scroller and drops its own;
// moved on, it follows the new one; taken out, it lets go of the scroller and scrolls itself.
TEST_P(KRXFeedItemDetailWithImageHeaderControllerTest, AnotherScrollerTakesOverTheDetailUntilThePageLeavesIt) {
    auto screen = pf::dynamicCast<KRXFeedItemDetailWithImageHeaderController>(
        KRXFeedControlFactory::controlForFeedElement(
            *page("<itemDetailWithImageHeader><title>Film</title></itemDetailWithImageHeader>")));
    ASSERT_TRUE(screen);
    KRXItemDetailWithImageHeaderView* detail = screen->itemDetailView();
    // A reference of the test's own keeps the page's first scroll control alive, so that it can
    // still be examined after the page has let go of it.
    pf::Ref<GXScrollControl> own(screen->scrollControl());
    ASSERT_TRUE(own);

    auto first = GXScrollControl::scrollControl();
    first->setContent(screen);
    EXPECT_EQ(screen->scrollControl(), first.get());
    EXPECT_EQ(screen->view(), detail);
    // The detail moves from the inner scroll control to the page itself, so two scrollers are not
    // nested.
    EXPECT_EQ(detail->superview(), screen.get());
    EXPECT_EQ(own->content(), nullptr) << "the page's own scroll control gives the detail up";
    EXPECT_EQ(own->superview(), nullptr);
    // The new scroller's content changed its structure under it, so it has to lay out again.
    EXPECT_TRUE(first->layer()->needsLayout());

    auto second = GXScrollControl::scrollControl();
    // Moving on without clearing the first scroller: the page has to follow its new parent and not
    // stay tied to the old one.
    second->setContent(screen);
    EXPECT_EQ(screen->scrollControl(), second.get());
    EXPECT_EQ(screen->view(), detail);

    // The weak reference observes the scroller without keeping it alive. Its content is cleared
    // first, then the test's reference is dropped, so a scroller that is still there would have to
    // be held by the page.
    pf::Weak<GXScrollControl> host(second.get());
    second->setContent(nullptr);
    second = nullptr;
    EXPECT_TRUE(host.isNull()) << "the page holds the scroller it left no longer";
    ASSERT_TRUE(screen->scrollControl());
    // The page must not fall back to the first scroller it was in, which is still alive here.
    EXPECT_NE(screen->scrollControl(), first.get());
    EXPECT_EQ(screen->view(), screen->scrollControl());
    EXPECT_EQ(screen->scrollControl()->content(), detail) << "back in a scroll control of its own";

    // A plain parent is no scroller: the page keeps scrolling itself.
    GXScrollControl* current = screen->scrollControl();
    auto plain = GXControl::control();
    // Being given a parent is not enough to hand over the scrolling: both the scroll control and
    // the view have to be the same objects as before.
    plain->addSubview(screen);
    EXPECT_EQ(screen->scrollControl(), current);
    EXPECT_EQ(screen->view(), current);
}
