/*
 * Pins how metadata is picked, placed and worded, from a single label-and-value row through the
 * stack of rows to the whole control with title, summary and badges. Fixed-size controls take the
 * place of text where exact positions are checked, so those numbers do not depend on fonts.
 * Setters feed the content in, and layoutSubcontrols() has to run before frames are read. The y
 * axis points up, so the first row has the largest origin.
 */
#include "ui/controls/GXMetadataControl.h"

#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXLikesBadgeMakerInterface.h"
#include "ui/controls/GXMetadataLineLayer.h"
#include "ui/controls/GXMetadataLinesLayer.h"
#include "ui/controls/GXTextControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A control that always asks for the size it was made with.
class FixedSizeControl final : public GXControl {
public:
    explicit FixedSizeControl(pf::Size size) : _size(size) {}
    pf::Size sizeThatFits(pf::Size) const override { return _size; }

private:
    pf::Size _size;
};

pf::Value fixed(double width, double height) {
    return pf::Value(pf::make<FixedSizeControl>(pf::Size{width, height}));
}

// Records each badge it is asked for and hands out a fixed-size one.
class RecordingBadgeMaker final : public GXLikesBadgeMakerInterface {
public:
    // Reads the shared maker before replacing it, and the destructor puts that one back, so a
    // test's maker is the shared one no longer than its scope lasts.
    RecordingBadgeMaker() : _previous(shared()) { setShared(this); }
    ~RecordingBadgeMaker() override { setShared(_previous); }
    pf::Ref<GXControl> badgeWithLikes(int64_t likes, int64_t dislikes) override {
        asked.push_back({likes, dislikes});
        return pf::make<FixedSizeControl>(pf::Size{60, 20});
    }
    std::vector<std::pair<int64_t, int64_t>> asked;

private:
    GXLikesBadgeMakerInterface* _previous;
};

pf::Ref<KRXImage> picture(int width, int height) {
    std::vector<uint32_t> pixels(size_t(width) * height, 0xff808080);
    return KRXImage::imageWithCGImageRefPreserveAlpha(
        pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

// Gives a placeholder word for a value that is not text, so a comparison fails with a readable
// message instead of a null access.
std::string valueText(const GXMetadataLineLayer& row) {
    auto* text = dynamic_cast<GXTextControl*>(row.value());
    return text ? text->text() : std::string("<control>");
}

bool isZero(const pf::Rect& rect) {
    return rect.origin.x == 0 && rect.origin.y == 0 && rect.size.width == 0 &&
           rect.size.height == 0;
}

class GXMetadataTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { ui(); }
};

}  // namespace

TEST_F(GXMetadataTest, LinesShowOnlyValuesThatFitAndSayAnything) {
    auto lines = pf::make<GXMetadataLinesLayer>();
    pf::Value values = pf::Value::array({"A", "", "B", "C"});
    // The empty entries are null labels, one for each of the four values, because the two arrays
    // are read in pairs.
    pf::Value labels = pf::Value::array({{}, {}, {}, {}});
    // The line height is only known once rows are built; a tall build measures it.
    lines->setMetadataWithLabelsFrameWidthMaxHeight(values, labels, 300, 1000);
    float line = lines->lineHeight();
    ASSERT_GT(line, 0);

    // Room for two and a half lines: "A" takes the first, the empty string takes none, "B" takes
    // the second, and "C" would need a third.
    lines->setMetadataWithLabelsFrameWidthMaxHeight(values, labels, 300, 2.5f * line);
    ASSERT_EQ(lines->lineLayers().size(), 2u);
    EXPECT_EQ(valueText(*lines->lineLayers()[0]), "A");
    EXPECT_EQ(valueText(*lines->lineLayers()[1]), "B");
    // A null label gives the value alone.
    EXPECT_EQ(lines->lineLayers()[0]->label(), nullptr);
    EXPECT_EQ(lines->lineLayers()[0]->subviews().size(), 1u);
    EXPECT_DOUBLE_EQ(lines->sizeThatFits({}).height, 2.0 * line);

    // Less than one line of room leaves no row, and a negative height is treated alike.
    lines->setMetadataWithLabelsFrameWidthMaxHeight(values, labels, 300, 0.9f * line);
    EXPECT_TRUE(lines->lineLayers().empty());
    lines->setMetadataWithLabelsFrameWidthMaxHeight(values, labels, 300, -5);
    EXPECT_TRUE(lines->lineLayers().empty());
}

TEST_F(GXMetadataTest, BlankLabelRowHangsUnderThePreviousWithoutSpacing) {
    auto lines = pf::make<GXMetadataLinesLayer>();
    lines->setExtraLineHeight(4);
    lines->setDelimeterDisabled(true);
    lines->setMetadataWithLabels(pf::Value::array({fixed(40, 30), fixed(40, 30), fixed(40, 30)}),
                                 pf::Value::array({{}, " ", {}}));
    lines->setFrame({0, 0, 300, 100});
    lines->layoutSubcontrols();
    ASSERT_EQ(lines->lineLayers().size(), 3u);
    // Counted down from the top at 100: 100 - 4 - 30 = 66, then 66 - 30 = 36 without the extra 4
    // because of the blank label, then 36 - 4 - 30 = 2.
    const double expected[] = {66, 36, 2};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(lines->lineLayers()[i]->frame().origin.y, expected[i]) << "row " << i;
        EXPECT_DOUBLE_EQ(lines->lineLayers()[i]->frame().size.height, 30) << "row " << i;
    }
    // The delimiter is off: the blank label is only the blank.
    auto* blank = dynamic_cast<GXTextControl*>(lines->lineLayers()[1]->label());
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->text(), " ");
}

TEST_F(GXMetadataTest, TextLabelsGetTheSeparatorUnlessItIsDisabled) {
    for (bool disabled : {false, true}) {
        auto lines = pf::make<GXMetadataLinesLayer>();
        lines->setDelimeterDisabled(disabled);
        lines->setMetadataWithLabelsFrameWidthMaxHeight(pf::Value::array({"2009"}),
                                                        pf::Value::array({"Year"}), 300, 500);
        ASSERT_EQ(lines->lineLayers().size(), 1u);
        auto* label = dynamic_cast<GXTextControl*>(lines->lineLayers()[0]->label());
        ASSERT_NE(label, nullptr);
        // The harness answers every string lookup with its key.
        EXPECT_EQ(label->text(), disabled ? "Year" : "YearMetadataLabelSeparator");
        // Label and value are joined with a comma for accessibility, so the disabled case reads
        // "Year, 2009".
        EXPECT_EQ(lines->accessibilityLabel(), label->text() + ", 2009");
    }
}

TEST_F(GXMetadataTest, LineRowRightAlignsItsLabelAndFollowsWithTheValue) {
    auto row = pf::make<GXMetadataLineLayer>(pf::make<FixedSizeControl>(pf::Size{50, 20}),
                                             pf::make<FixedSizeControl>(pf::Size{100, 30}));
    row->setMaxLabelWidth(80);
    row->setFrame({0, 0, 600, 30});
    row->layoutSubcontrols();
    // The label ends at the maximum label width, 30 + 50 = 80, and hangs from the top of the row,
    // 30 - 20 = 10. The value starts 8 further on, at 88.
    EXPECT_EQ(row->label()->frame(), pf::Rect(30, 10, 50, 20));
    EXPECT_EQ(row->value()->frame(), pf::Rect(88, 0, 100, 30));
    // The natural width is 50 + 100, without the gap of 8 or the space to the left of the label;
    // the height is that of the taller control.
    EXPECT_EQ(row->sizeThatFits({600, 30}), pf::Size(150, 30));

    // Without a value the row still has a value control, while a missing label leaves nothing
    // behind, hence the single subview.
    auto alone = pf::make<GXMetadataLineLayer>(nullptr, nullptr);
    EXPECT_NE(alone->value(), nullptr);
    EXPECT_EQ(alone->subviews().size(), 1u);
}

TEST_F(GXMetadataTest, SummaryOfExactlyTheCutLengthEndsWithAnEllipsis) {
    struct Case { size_t length; std::string expected; };
    const Case cases[] = {
        {255, std::string(254, 'a') + "\xE2\x80\xA6"},
        {254, std::string(254, 'a')},
        {256, std::string(256, 'a')},
    };
    auto control = pf::make<GXMetadataControl>();
    for (const auto& c : cases) {
        control->setSummary(std::string(c.length, 'a'));
        EXPECT_EQ(control->summaryLayer()->text(), c.expected) << c.length;
    }
    // Named, decimal and hexadecimal entities are decoded, both numeric forms giving the same two
    // UTF-8 bytes, and the tab turns into a space.
    control->setSummary("Tom &amp; Jerry\t&#233;t&#xE9;");
    EXPECT_EQ(control->summaryLayer()->text(), "Tom & Jerry \xC3\xA9t\xC3\xA9");
}

TEST_F(GXMetadataTest, NothingShowsWhenTheTitleIsEmptyOrTooTall) {
    auto control = pf::make<GXMetadataControl>();
    control->setTitle("Title");
    control->setSummary("A summary of the film.");
    control->setMetadataWithLabels(pf::Value::array({"2009"}), pf::Value::array({"Year"}));
    control->setFrame({0, 0, 800, 400});
    // Taken while the frame has room for everything, to be compared again after the frame has
    // shrunk.
    const double total = control->renderedSize().height;
    ASSERT_GT(total, 0);
    const double titleHeight = control->titleLayer()->sizeThatFits({}).height;

    // Hidden means a frame with zero origin and size for the direct subviews, which may stay in
    // the tree, while the metadata rows are dropped altogether.
    auto expectAllZero = [&](const char* why) {
        for (const auto& child : control->subviews())
            EXPECT_TRUE(isZero(child->frame())) << why << ": " << child->description();
        EXPECT_TRUE(control->metadataLinesLayer()->lineLayers().empty()) << why;
    };
    // Too tall: a smaller frame changes no content, so the earlier total stands.
    control->setFrame({0, 0, 800, titleHeight - 1});
    control->layoutSubcontrols();
    expectAllZero("too tall");
    EXPECT_DOUBLE_EQ(control->renderedSize().height, total);

    // The room is given back first, so that the empty title alone explains what follows.
    control->setFrame({0, 0, 800, 400});
    control->setTitle("");
    control->layoutSubcontrols();
    expectAllZero("empty");
}

TEST_F(GXMetadataTest, ATitleAloneNeedsTwiceItsHeight) {
    auto control = pf::make<GXMetadataControl>();
    control->setTitle("Only a title");
    control->setFrame({0, 0, 800, 400});
    double natural = control->titleLayer()->sizeThatFits({}).height;
    ASSERT_GT(natural, 0);
    // With nothing else to show, the title's own height is counted twice: a title 30 high would
    // render as 60.
    EXPECT_DOUBLE_EQ(control->renderedSize().height, 2 * natural);
}

TEST_F(GXMetadataTest, MetadataOfUnequalLengthsKeepsTheEarlierLines) {
    auto control = pf::make<GXMetadataControl>();
    control->setTitle("Title");
    control->setFrame({0, 0, 800, 600});
    control->setMetadataWithLabels(pf::Value::array({"2009", "Drama"}),
                                   pf::Value::array({"Year", "Genre"}));
    control->layoutSubcontrols();
    ASSERT_EQ(control->metadataLinesLayer()->lineLayers().size(), 2u);
    // Two values against one label: the whole call is ignored, so the second row keeps "Drama"
    // instead of showing "Comedy".
    control->setMetadataWithLabels(pf::Value::array({"2010", "Comedy"}), pf::Value::array({"Year"}));
    control->layoutSubcontrols();
    ASSERT_EQ(control->metadataLinesLayer()->lineLayers().size(), 2u);
    EXPECT_EQ(valueText(*control->metadataLinesLayer()->lineLayers()[1]), "Drama");
}

TEST_F(GXMetadataTest, LikesBadgeIsMadeOnlyForCountsAndGivesWayToOtherBadges) {
    // Has to be installed before the counts are set, since the control asks the shared maker at
    // that moment.
    RecordingBadgeMaker maker;
    auto control = pf::make<GXMetadataControl>();
    control->setTitle("Title");
    control->setFrame({0, 0, 800, 400});

    control->setNumberOfLikesNumberOfDislikes(0, 0);
    EXPECT_TRUE(maker.asked.empty());
    EXPECT_EQ(control->likesRatingLayer(), nullptr);

    // A single dislike is enough for a badge, which is asked for once and before any layout.
    control->setNumberOfLikesNumberOfDislikes(0, 1);
    ASSERT_EQ(maker.asked.size(), 1u);
    EXPECT_EQ(maker.asked[0], std::make_pair(int64_t(0), int64_t(1)));
    ASSERT_NE(control->likesRatingLayer(), nullptr);
    EXPECT_EQ(control->likesRatingLayer()->superview(), control.get());
    control->layoutSubcontrols();
    EXPECT_EQ(control->likesRatingLayer()->frame().size, pf::Size(60, 20));

    // A rating badge or a top-right image takes the place: the likes badge gets no size.
    control->setRatingImage(picture(40, 20));
    control->layoutSubcontrols();
    EXPECT_EQ(control->likesRatingLayer()->frame().size, pf::Size(0, 0));
    // The rating is taken away before the other image is set, so that the image alone must
    // displace the likes badge. The badge keeps its layer and gets an empty size.
    control->setRatingImage(nullptr);
    control->setTopRightImage(picture(49, 49));
    control->layoutSubcontrols();
    EXPECT_EQ(control->likesRatingLayer()->frame().size, pf::Size(0, 0));

    // Held: the control lets go of the layer it no longer shows.
    pf::Ref old(control->likesRatingLayer());
    control->setNumberOfLikesNumberOfDislikes(0, 0);
    EXPECT_EQ(control->likesRatingLayer(), nullptr);
    EXPECT_EQ(old->superview(), nullptr);
}
