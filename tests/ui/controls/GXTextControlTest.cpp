/*
 * Checks how text controls draw, measure, shrink and follow a bound value. Two tests put controls
 * on screen and look at pixels or count draws; the others work on controls that are never shown.
 * The stored string matters throughout: some shrinks are seen only in the measured size, others
 * rewrite the string, and pointSizeOf() tells them apart by reading the font size back.
 */
#include "ui/controls/GXTextControl.h"

#include "platform/foundation/KeyValueObserving.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

namespace {

// Line break mode and alignment go in as plain numbers. The white text is what litPixels() can
// tell from the background.
pf::Value style(double pointSize, int64_t lineBreak, int64_t alignment = 0) {
    return pf::Value::dictionary({{GXFontNameKey, "HelveticaNeue"},
                                  {GXFontPointSizeKey, pointSize},
                                  {GXLineBreakModeKey, lineBreak},
                                  {GXTextAlignmentKey, alignment},
                                  {PFForegroundColorKey, pf::Value(PFColor::colorWithRGBA(1, 1, 1, 1))}});
}

// A text control that counts how often it is asked to draw again.
class CountingTextControl final : public GXTextControl {
public:
    int displays = 0;
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override {
        ++displays;
        GXTextControl::drawRect(rect, context);
    }
};

// Something a label can be bound to.
class Score final : public pf::Object, public pf::KeyValueObserving {
public:
    pf::Value valueForKey(const std::string& key) const override {
        return key == "value" ? _value : pf::Value();
    }
    void setValueForKey(const pf::Value& value, const std::string& key) override {
        // The assignment runs inside changeValueForKey() so that observers hear of it; setting
        // _value directly would leave a bound label showing the old text. Other keys are ignored.
        if (key == "value") changeValueForKey("value", [&] { _value = value; });
    }

private:
    pf::Value _value;
};

double pointSizeOf(const GXTextControl& control) {
    // Needs a control with some text: attributedString() can be null, and only the attributes at
    // index 0 are read.
    return control.attributedString()->attributesAtIndex(0)[GXFontPointSizeKey].doubleValue();
}

using GXTextControlScreen = vtest::UIHarnessTest;

// How many pixels of the frame are not the page's black.
// Pixels of the frame that are not the screen's background (its top-left pixel, where nothing is).
int litPixels(pf::Image& shot, const pf::Rect& frame) {
    // The alpha byte is masked off, so only colour counts. Callers pass ui().pixelFrame(), in
    // pixels of the shot, and must keep the frame inside the image, as nothing here clips it.
    const uint32_t background = shot.pixelAt(0, 0) & 0x00ffffff;
    int lit = 0;
    for (int y = int(frame.origin.y); y < int(frame.origin.y + frame.size.height); ++y)
        for (int x = int(frame.origin.x); x < int(frame.origin.x + frame.size.width); ++x)
            if ((shot.pixelAt(x, y) & 0x00ffffff) != background) ++lit;
    return lit;
}

}  // namespace

TEST_F(GXTextControlScreen, DrawsItsTextAndNothingWithoutText) {
    auto view = GXControl::control();
    auto label = pf::make<GXTextControl>();
    label->setTextWithAttributes("Hello world", style(30, 4));
    label->setFrame({100, 400, 400, 60});
    // Same size and style as the label but no text, so a single lit pixel would mean the control
    // paints something of its own.
    auto empty = pf::make<GXTextControl>();
    empty->setTextWithAttributes("", style(30, 4));
    empty->setFrame({100, 200, 400, 60});
    view->addSubview(label);
    view->addSubview(empty);
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();
    auto shot = ui().screenshot();
    EXPECT_GT(litPixels(*shot, ui().pixelFrame(*label)), 50);
    EXPECT_EQ(litPixels(*shot, ui().pixelFrame(*empty)), 0);
    EXPECT_EQ(empty->renderedSize(), pf::Size());
    EXPECT_EQ(empty->renderedSizeWithMaxSize({400, 60}), pf::Size());
    EXPECT_EQ(label->accessibilityLabel(), "Hello world");
    EXPECT_TRUE(label->isAccessibilityElement());
    label->setHidden(true);
    EXPECT_FALSE(label->isAccessibilityElement());
}

TEST_F(GXTextControlScreen, AnEqualStringDoesNotDrawAgainButAResizeDoes) {
    auto view = GXControl::control();
    auto label = pf::make<CountingTextControl>();
    label->setTextWithAttributes("Same", style(30, 4));
    label->setFrame({100, 400, 400, 60});
    view->addSubview(label);
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();
    (void)ui().screenshot();
    int before = label->displays;
    // Without a first draw the equality below could hold as 0 == 0 and prove nothing.
    ASSERT_GT(before, 0);
    label->setTextWithAttributes("Same", style(30, 4));
    // The time step and the screenshot give a pending redraw its chance to run before the counts
    // are compared.
    ui().advance(0.1);
    (void)ui().screenshot();
    EXPECT_EQ(label->displays, before);
    label->setFrame({100, 400, 300, 60});
    ui().advance(0.1);
    (void)ui().screenshot();
    EXPECT_GT(label->displays, before);
}

TEST(GXTextControl, ShrinkBeforeTruncatingLowersOnlyATruncatedText) {
    const std::string longText = "A title far too long to stand on one line of this box";
    pf::Size box{200, 80};
    struct Case {
        int64_t lineBreak;
        float factor;
        bool shrinks;
    };
    for (auto c : {Case{4, 0.8f, true}, Case{0, 0.8f, false}, Case{2, 0.8f, false},
                   Case{4, 0.0f, false}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.lineBreak << " factor " << c.factor);
        auto label = pf::make<GXTextControl>();
        label->setTextWithAttributes(longText, style(30, c.lineBreak));
        label->setAdjustsFontSizeBeforeTruncating(true);
        // True only in the last case, where fitting to the width is on with a minimum factor of 0.
        // The other cases leave it off, so a shrink there comes from the setting above.
        label->setAdjustsFontSizeToFitWidth(c.factor == 0);
        label->setMinimumScaleFactor(c.factor);
        // Bounds and proposal are the same size, so the two measurements should differ only when
        // the text was shrunk for the second.
        label->setBounds({0, 0, box.width, box.height});
        pf::Size plain = label->renderedSize();
        pf::Size adjusted = label->renderedSizeWithMaxSize(box);
        if (c.shrinks)
            EXPECT_LT(adjusted.height, plain.height);
        else
            EXPECT_EQ(adjusted, plain);
    }
}

TEST(GXTextControl, ShrinkToFitFindsASizeThatFitsTheWidth) {
    auto label = pf::make<GXTextControl>();
    label->setTextWithAttributes("Wide enough to need shrinking", style(40, 2));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.25f);
    // An empty proposal sets no limit and gives the unshrunk width. Half of it calls for a factor
    // near 0.5, well above the minimum of 0.25.
    pf::Size natural = label->renderedSizeWithMaxSize({});
    pf::Size fitted = label->renderedSizeWithMaxSize({natural.width / 2, 0});
    EXPECT_LE(fitted.width, natural.width / 2 + 1);
    EXPECT_GT(fitted.width, 0);
    // The stored text keeps its size: the shrink lives only in what is measured and drawn.
    EXPECT_EQ(pointSizeOf(*label), 40);
}

TEST(GXTextControl, StepwiseShrinksStopAtOnePoint) {
    auto label = pf::make<GXTextControl>();
    label->setTextWithAttributes("Never fits", style(12, 2));
    // Unlike the measuring calls, this one rewrites the stored string. The text cannot fit a width
    // of 1, so the steps end at 1 point.
    label->_shrinkTextToFitInBounds({1, 0});
    EXPECT_EQ(pointSizeOf(*label), 1);

    auto title = pf::make<GXTextControl>();
    title->setTextWithAttributes("Short", style(30, 0));
    title->_shrinkTextToFitInBounds({1000, 0});
    EXPECT_EQ(pointSizeOf(*title), 30);  // already narrower

    auto twoLines = pf::make<GXTextControl>();
    twoLines->setTextWithAttributes("one two three four five six seven eight nine ten", style(30, 0));
    pf::Size natural = twoLines->renderedSizeWithMaxSize({});
    pf::Size box{natural.width / 4, 0};
    twoLines->_shrinkTextToTwoLines(box);
    EXPECT_LT(pointSizeOf(*twoLines), 30);
    // Measured again at the reduced size: without a limit the text is one line high, so 2.1 times
    // that allows two lines and a little slack.
    EXPECT_LE(twoLines->renderedSizeWithMaxSize(box).height,
              2.1 * twoLines->renderedSizeWithMaxSize({}).height);
}

TEST(GXTextControl, ABoundValueShowsInTheExistingStyle) {
    auto score = pf::make<Score>();
    // This label has no text and so no style to lend to the value; it stays without a string.
    auto empty = pf::make<GXTextControl>();
    empty->bindValueBindingToObjectWithKeyPath(*score, "value");
    auto label = pf::make<GXTextControl>();
    label->setTextWithAttributes("0", style(25, 4));
    label->bindValueBindingToObjectWithKeyPath(*score, "value");

    score->setValueForKey(pf::Value(int64_t(42)), "value");
    EXPECT_EQ(label->text(), "42");
    EXPECT_EQ(pointSizeOf(*label), 25);
    EXPECT_EQ(empty->attributedString(), nullptr);

    score->setValueForKey(pf::Value("Forty"), "value");
    EXPECT_EQ(label->text(), "Forty");
    // An array is not shown as text, so the label is emptied rather than left at "Forty".
    score->setValueForKey(pf::Value::array({1}), "value");
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(GXTextControl::ValueBinding(), "ValueBinding");
}

TEST(GXAlignmentAdjustingTextControl, CentresOneLineAndLeftAlignsAWrappedText) {
    struct Case {
        const char* text;
        int64_t alignment;
    };
    for (auto c : {Case{"Short", 2}, Case{"A much longer text that wraps onto more lines", 0}}) {
        SCOPED_TRACE(c.text);
        auto label = pf::make<GXAlignmentAdjustingTextControl>();
        // Alignment starts at 1, which neither case expects, and is still 1 before layout. The
        // change must therefore come from layoutSubcontrols(), once the width of 200 shows whether
        // the text wraps.
        label->setTextWithAttributes(c.text, style(30, 0, 1));
        EXPECT_EQ(label->attributedString()->attributesAtIndex(0)[GXTextAlignmentKey].intValue(), 1);
        label->setFrame({0, 0, 200, 200});
        label->layoutSubcontrols();
        EXPECT_EQ(label->attributedString()->attributesAtIndex(0)[GXTextAlignmentKey].intValue(),
                  c.alignment);
    }
}

TEST(GXStrokeAndFillTextControl, MeasuresTheOutlineWithinTheProposal) {
    auto label = pf::make<GXStrokeAndFillTextControl>();
    EXPECT_EQ(label->sizeThatFits({500, 500}), pf::Size());
    auto text = pf::AttributedString::withString("12:34", style(20, 2));
    label->setAttributedString(text);
    label->setStrokeWidth(10);
    pf::Size natural = typographicBounds(*text);
    // A stroke width of 10 on a 20 point font adds 2 to each dimension, which matches 10 percent
    // of the font size. The next check shows the result held to a smaller proposal.
    EXPECT_EQ(label->sizeThatFits({500, 500}), pf::Size(natural.width + 2, natural.height + 2));
    EXPECT_EQ(label->sizeThatFits({10, 5}), pf::Size(10, 5));
}
