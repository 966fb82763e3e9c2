/*
 * Checks the accessibility layer: joining labels, mapping trait names to bits, deciding which
 * controls are hidden, posting focus-context notices and passing field texts to the reader. Small
 * helpers feed it or record what comes out: a control with given traits, a reader that logs its
 * calls and an observer that collects notices. The screen-reader switch and the shared reader are
 * global, so the tests that set them also put them back.
 */
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/accessibility/GXAccessibilityObject.h"
#include "ui/core/accessibility/GXSayline.h"

#include "platform/base/Value.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXAccessibilityTraits.h"
#include "ui/core/controls/GXControl.h"

#include <gtest/gtest.h>

namespace {

// A control that describes itself with the traits it is given.
class Traited final : public GXControl {
public:
    explicit Traited(std::vector<std::string> traits) : _traits(std::move(traits)) {}
    // Supplies names only; the base class's accessibilityTraits() turns them into the bits the
    // test compares.
    std::vector<std::string> accessibilityTraitsList() const override { return _traits; }

private:
    std::vector<std::string> _traits;
};

// The reader as the shell installs it; records what it is told of fields.
class RecordingSayline final : public GXSayline {
public:
    void setInitialTextForControl(const std::string& text, GXControl* control) override {
        // The control may be null here, in which case only the text is recorded. textChanged below
        // uses the control's name without such a check.
        told.push_back("initial " + text + (control ? " " + control->name() : ""));
    }
    void textChanged(GXControl* control) override { told.push_back("changed " + control->name()); }
    std::vector<std::string> told;
};

// Records the focus-context notices and whether each was cache-only.
struct Notices {
    // The block captures this, so the object must stay where it was built: a copy or move would
    // leave the observer writing to the old address.
    Notices() {
        token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXAXFocusContextDidChangeNotification, nullptr, nullptr, [this](pf::Notification* n) {
                seen.push_back({n->object(), n->userInfo()[GXAXFocusContextCacheOnlyKey].boolValue()});
            });
    }
    // Runs even when an ASSERT ends the test early, so no observer is left pointing at a dead
    // object and the reader is off for the next test.
    ~Notices() {
        pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        GXAXSetScreenReaderEnabled(false);
    }
    pf::Ref<pf::Object> token;
    // Holds plain pointers, used only to compare identity, so the controls must outlive the
    // comparison.
    std::vector<std::pair<pf::Object*, bool>> seen;
};

pf::Ref<GXControl> named(const std::string& name, const std::string& label = "") {
    auto control = GXControl::control();
    control->setName(name);
    control->setAccessibilityLabel(label);
    return control;
}

}  // namespace

TEST(GXAX, JoiningSkipsEmptyAndSilentElements) {
    // A plain object has no label to offer, so it must leave no gap or extra comma in the joined
    // text.
    auto silent = pf::make<pf::Object>();
    pf::Value mixed = pf::Value::array({"A", "", pf::Value(silent), pf::Value(pf::Ref<pf::Object>(named("c", "C"))), "B"});
    EXPECT_EQ(GXAXJoinLabelsInValueArray(mixed), "A, C, B");
    EXPECT_EQ(GXAXJoinLabelsInValueArray(pf::Value::array()), "");
    // Counted lists: a missing argument is an empty one.
    EXPECT_EQ(GXAXJoinLabels({"Title", "", "3 of 5"}), "Title, 3 of 5");
    EXPECT_EQ(GXAXJoinLabels({"", "X"}), "X");
    EXPECT_EQ(GXAXJoinLabels({""}), "");
}

TEST(GXAX, TraitsMapToThePlatformBits) {
    EXPECT_EQ(pf::make<Traited>(std::vector<std::string>{"Button", "Selected"})->accessibilityTraits(),
              kKRXAccessibilityTraitButton | kKRXAccessibilityTraitSelected);
    // An unknown name adds no bit and raises no error.
    EXPECT_EQ(pf::make<Traited>(std::vector<std::string>{"Morphic"})->accessibilityTraits(), 0u);
    EXPECT_EQ(GXAXTraitBitForString("TextField"), 0x40000u);
    EXPECT_EQ(GXAXTraitBitForString("HasTextCursorTrait"), 0x200000u);
    EXPECT_EQ(GXAXTraitBitForString("KeyboardDeleteKey"), 0u);
    // The named bits are distinct powers of two below the framework's own.
    uint64_t seen = 0;
    for (const char* trait : {"Dimmed", "Button", "KeyboardKey", "Selected", "Adjustable", "Image", "StaticText", "Updates"}) {
        uint64_t bit = GXAXTraitBitForString(trait);
        // Clearing the lowest set bit with bit & (bit - 1) leaves 0 only for a power of two: 8 & 7
        // is 0, but 12 & 11 is 8. Zero would pass that test too, hence the separate check of bit
        // first.
        EXPECT_TRUE(bit && (bit & (bit - 1)) == 0 && bit < 0x40000) << trait;
        // Collects the bits met so far, so two names that share one are caught at the second.
        EXPECT_FALSE(seen & bit) << trait;
        seen |= bit;
    }
}

TEST(GXAX, HiddenAncestorsHideButOnlyTheOwnFlagSilencesANotice) {
    Notices notices;
    auto parent = named("parent");
    auto child = named("child");
    parent->addSubview(child);
    parent->setHidden(true);
    EXPECT_TRUE(child->accessibilityElementIsHidden());
    EXPECT_FALSE(named("alone")->accessibilityElementIsHidden());

    GXAXPostFocusContextChange(child.get());
    EXPECT_TRUE(notices.seen.empty()) << "the reader is off";
    GXAXSetScreenReaderEnabled(true);
    EXPECT_TRUE(GXAXIsScreenReaderEnabled());
    // Four posts follow with the reader on, and two arrive. The child gets through although its
    // parent is hidden; nullptr and the parent, whose own flag is set, are dropped.
    GXAXPostFocusContextChange(child.get());
    GXAXPostFocusContextChangeCacheOnly(child.get());
    GXAXPostFocusContextChange(nullptr);
    GXAXPostFocusContextChange(parent.get());
    // An ASSERT, because the lines below index the first two entries.
    ASSERT_EQ(notices.seen.size(), 2u);
    EXPECT_EQ(notices.seen[0], std::make_pair(static_cast<pf::Object*>(child.get()), false));
    EXPECT_EQ(notices.seen[1], std::make_pair(static_cast<pf::Object*>(child.get()), true));

    child->setAlpha(0);
    // The parent is shown again so that the child's zero alpha is the only reason left for it to
    // count as hidden.
    parent->setHidden(false);
    EXPECT_TRUE(child->accessibilityElementIsHidden()) << "fully transparent";
}

TEST(GXAX, ControlsAnswerTheirGeometryTreeAndDefaults) {
    auto root = named("root", "Root");
    auto a = named("a", "A");
    auto b = named("b", "B");
    root->addSubview(a);
    a->addSubview(b);
    EXPECT_EQ(b->accessibilityFrame(), pf::Rect()) << "in no window";
    EXPECT_TRUE(b->accessibilityIsDescendant(root.get()));
    // A control counts as its own descendant, and the ancestor search below likewise starts at the
    // control itself.
    EXPECT_TRUE(b->accessibilityIsDescendant(b.get()));
    EXPECT_FALSE(a->accessibilityIsDescendant(b.get()));
    EXPECT_EQ(b->accessibilityAncestor<GXControl>(), b.get());
    EXPECT_EQ(b->accessibilityAncestor<Traited>(), nullptr);

    std::string tree = root->_axSubviews();
    // The listing leaves out the root it was asked of, and goes four spaces deeper per level.
    EXPECT_EQ(tree, a->description() + " (A)\n    " + b->description() + " (B)\n");
    // Going upwards, the control itself is included: three lines for b, a and root, by class and
    // not by name.
    EXPECT_EQ(b->_axSuperviews(), "GXControl\nGXControl\nGXControl\n");

    EXPECT_EQ(a->accessibilityControls().count(), 1);
    EXPECT_TRUE(a->accessibilityOutputsRange());
    a->setAccessibilityOutputsRangeForChildren(false);
    EXPECT_FALSE(a->accessibilityOutputsRangeForChildren());
    EXPECT_FALSE(a->accessibilityOutputsLanguageNameIfCannotSpeakLanguage());
    a->setAccessibilityOutputsLanguageNameIfCannotSpeakLanguage(true);
    EXPECT_TRUE(a->accessibilityOutputsLanguageNameIfCannotSpeakLanguage());
    EXPECT_FLOAT_EQ(a->accessibilityDelayForScreenContent(), 0.5f);
    EXPECT_EQ(GXAXLabelForValue(pf::Value("text")), "text");
    EXPECT_EQ(GXAXLabelForValue(pf::Value(pf::Ref<pf::Object>(a))), "A");
    // Strings stand for themselves and objects give their label, but a number yields an empty text
    // and is not converted.
    EXPECT_EQ(GXAXLabelForValue(pf::Value(42)), "");
}

TEST(GXAX, FieldTextsReachTheReader) {
    auto sayline = pf::make<RecordingSayline>();
    GXSayline::setShared(sayline);
    auto field = named("field");
    // The test does not switch the screen reader on, so field texts reach the shared reader
    // without that flag being set here.
    GXAXSetInitialText(field.get(), "Hello");
    GXAXTextChanged(field.get());
    EXPECT_EQ(sayline->told, (std::vector<std::string>{"initial Hello field", "changed field"}));
    // Takes the recorder out of the global slot, so that later tests do not report to it.
    GXSayline::setShared(nullptr);
}
