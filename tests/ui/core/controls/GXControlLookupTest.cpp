/*
 * Checks how a phrase is matched to a labelled control and how the focus is then moved there. The
 * scoring tests come first because the subtree and proximity searches rank controls by those same
 * scores; the last test runs search and focus together in a live UI. Expectations compare a
 * control's name, while the search reads its accessibility label, so the two are set separately.
 * Tests that build a tree call ui() before making any control.
 */
#include "ui/core/controls/GXControlLookup.h"

#include "platform/base/Strings.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/controls/GXControl.h"

#include <gtest/gtest.h>

namespace {

// A control that takes the focus and records the focus moves its children ask of it directly.
class Box : public GXControl {
public:
    // While direct is off the request is declined and not recorded, so the list holds just the
    // requests this box accepted. Accepting also sets the focused control, which a box without
    // focus merely remembers.
    bool focusDirectlyOnControl(GXControl* control) override {
        if (!direct) return false;
        directly.push_back(control->name());
        setFocusedControl(control);
        return true;
    }
    bool isRandomNavigationCandidate() const override { return candidate; }
    bool direct = false;
    bool candidate = true;
    std::vector<std::string> directly;
};

// The candidate flag is not a parameter: it starts true and a test clears it afterwards. A box
// without a label scores 0 itself, but its children can still match.
pf::Ref<Box> box(const std::string& name, const std::string& label = {}, bool focusable = true) {
    auto made = pf::make<Box>();
    made->setName(name);
    made->setAccessibilityLabel(label);
    made->setAcceptsFocus(focusable);
    return made;
}

std::vector<std::string> words(const std::string& phrase) { return pf::split(phrase, " "); }

std::string nameOf(const GXControl* control) { return control ? control->name() : "none"; }

class GXControlLookupTest : public vtest::UIHarnessTest {};

}  // namespace

TEST_F(GXControlLookupTest, ScoresLabelsWordByWordAndByPrefix) {
    struct Case {
        const char* terms;
        const char* label;
        bool prefixWins;
        uint32_t score;
    };
    // Terms that begin the label's words in order, one for one, score 1000. Otherwise each term
    // found adds 5: "top mov" on "Top Rated Movies" finds words 0 and 2, so 5 + 5 = 10, while "mov
    // top" on "Top Movies" gives 5 + 1 = 6. With prefixWins a label that starts with the terms
    // scores 1000 and the rest here score 0. Twelve words are too many, but noise words are not
    // counted: a to k plus "the and" still scores 5.
    const Case cases[] = {
        {"top mov", "Top Movies", false, 1000},
        {"top mov", "Top Rated Movies", false, 10},
        {"top mov", "Top Movies", true, 1000},
        {"top mov", "Top Rated Movies", true, 0},
        {"top", "Top Rated Movies", true, 1000},
        {"top rated movies extra", "Top Rated Movies", true, 0},
        // Noise words leave the label only: "the" is looked for and not found.
        {"the movies", "Movies", false, 5},
        {"movies", "The Movies", false, 1000},
        {"the", "The", false, 1000},
        // A term found before the previous one's word adds 1.
        {"mov top", "Top Movies", false, 6},
        {"rated", "Top Rated Movies", false, 5},
        {"xyz", "Top Movies", false, 0},
        {"a", "a b c d e f g h i j k", false, 5},
        {"a", "a b c d e f g h i j k l", false, 0},
        {"a", "a b c d e f g h i j k the and", false, 5},
    };
    for (const Case& c : cases) {
        auto control = box("c", c.label);
        EXPECT_EQ(GXControlLookup::scoreOfOwnLabel(words(c.terms), *control, c.prefixWins), c.score)
            << "\"" << c.terms << "\" on \"" << c.label << "\"" << (c.prefixWins ? " with prefix wins" : "");
    }
    // Only a focusable navigation candidate with a label takes part.
    auto unfocusable = box("c", "Top Movies", false);
    auto excluded = box("c", "Top Movies");
    excluded->candidate = false;
    auto unlabelled = box("c");
    // Each of the three fails one condition alone, so a score above 0 points straight at the check
    // that stopped working.
    for (const auto& control : {unfocusable, excluded, unlabelled})
        EXPECT_EQ(GXControlLookup::scoreOfOwnLabel(words("top"), *control, false), 0u);
}

TEST_F(GXControlLookupTest, NoiseWordsAreTrimmedFromTheStartAndFilteredOut) {
    // Trimming ignores case but returns the remainder as written. It stops at the first other
    // word, so "beat the" keeps its ending, and a string made of noise words alone comes back
    // whole.
    const std::pair<const char*, const char*> cases[] = {
        {"the beatles", "beatles"}, {"The And Beatles", "Beatles"}, {"beatles", "beatles"},
        {"the and", "the and"},     {"", ""},                       {"an  the end", "end"},
        {"beat the", "beat the"},
    };
    for (const auto& [string, trimmed] : cases)
        EXPECT_EQ(GXControlLookup::substringStartingAtFirstNonNoiseWordFromString(string), trimmed) << string;
    EXPECT_EQ(GXControlLookup::labelNoiseWords(), (std::set<std::string>{"", "the", "and", "an"}));
    // The first argument holds the words to drop. Every occurrence goes, so both "a" entries
    // vanish, and the others keep their order.
    EXPECT_EQ(GXControlLookup::arrayByFilteringWordsInSet({"a", "b"}, {"a", "x", "b", "y", "a"}),
              (std::vector<std::string>{"x", "y"}));
}

TEST_F(GXControlLookupTest, TheSubtreeSearchTakesTheFirstCompleteMatchElseTheFirstBestScore) {
    ui();
    auto root = box("root", "one two three four five six seven eight nine ten eleven twelve");
    auto partialA = box("partialA", "Top Rated Movies");
    auto partialB = box("partialB", "Top Rated Movies");
    auto inner = box("inner", "Rated", false);
    auto complete = box("complete", "Top Movies");
    root->addSubview(partialA);
    root->addSubview(partialB);
    partialB->addSubview(inner);
    // Starts at a value none of these searches produces, so the 0 below proves the score was
    // written even though nothing matched.
    uint32_t score = 7;
    // The twelve-word label is never matched; its subcontrols are.
    EXPECT_EQ(nameOf(GXControlLookup::controlWithAccessibilityName(words("one"), root.get(), score, false, false)),
              "none");
    EXPECT_EQ(score, 0u);
    // Both partial labels score 10 and the first one met is kept, so an equal score must not
    // replace the best so far.
    EXPECT_EQ(nameOf(GXControlLookup::controlWithAccessibilityName(words("top mov"), root.get(), score, false, false)),
              "partialA");
    EXPECT_EQ(score, 10u);
    // The complete match sits in the second branch, after partialA has already scored 10: a
    // partial score must not end the search.
    partialB->addSubview(complete);
    EXPECT_EQ(nameOf(GXControlLookup::controlWithAccessibilityName(words("top mov"), root.get(), score, false, false)),
              "complete");
    EXPECT_EQ(score, 1000u);
    score = 7;
    EXPECT_EQ(GXControlLookup::controlWithAccessibilityName(words("top"), nullptr, score, false, false), nullptr);
    EXPECT_EQ(score, 7u) << "no control leaves the score alone";
}

TEST_F(GXControlLookupTest, WithProximityASiblingsCompleteMatchBeatsThePartialParent) {
    ui();
    auto grandparent = box("grandparent");
    auto parent = box("parent", "Top Rated Movies");
    auto focused = box("focused", "News");
    auto sibling = box("sibling", "Top Movies");
    auto far = box("far", "Top Rated Movies");
    grandparent->addSubview(parent);
    grandparent->addSubview(far);
    parent->addSubview(focused);
    parent->addSubview(sibling);
    // Here focused scores 0, parent 10 and sibling 1000, so the walk up from the focus has to try
    // the siblings before settling for the parent.
    EXPECT_EQ(nameOf(GXControlLookup::controlWithName(words("top mov"), false, true, focused.get(), nullptr)),
              "sibling");
    // Of equal partial scores the parent, searched before its own siblings, wins.
    parent->setControls({focused});
    EXPECT_EQ(nameOf(GXControlLookup::controlWithName(words("top mov"), false, true, focused.get(), nullptr)),
              "parent");
    // The focused control's own subtree is searched first.
    auto child = box("child", "Top Rated");
    focused->addSubview(child);
    EXPECT_EQ(nameOf(GXControlLookup::controlWithName(words("top"), false, true, focused.get(), nullptr)), "child");
    // Without proximity the search runs down from grandparent instead: parent and far both score
    // 10 and parent is met first, while child gets 5 for "top" alone.
    EXPECT_EQ(nameOf(GXControlLookup::controlWithName(words("top mov"), false, false, nullptr, grandparent.get())),
              "parent");
}

TEST_F(GXControlLookupTest, FocusingSetsEveryLevelWhoseParentTakesTheFocus) {
    ui();
    auto top = box("top");
    auto group = box("group");
    auto first = box("first", "First");
    auto second = box("second", "Second");
    auto plain = box("plain", "", false);
    auto list = box("list");
    auto row = box("row", "Row");
    list->direct = true;
    top->addSubview(group);
    group->addSubview(first);
    group->addSubview(second);
    top->addSubview(plain);
    plain->addSubview(list);
    list->addSubview(row);
    auto screen = pf::make<GXViewController>();
    screen->setView(top);
    ui().pushController(screen);
    ui().settle();
    ASSERT_EQ(nameOf(ui().focusedControl()), "first");

    // The group declines the direct request, since its direct flag is off, yet the focus must
    // still reach its child.
    EXPECT_TRUE(GXControlLookup::focusControl(second.get()));
    ui().settle();
    EXPECT_EQ(nameOf(ui().focusedControl()), "second");

    // The list's parent takes no focus: the list is asked to move to its row, and the levels
    // above the plain control keep their focus.
    EXPECT_TRUE(GXControlLookup::focusControl(row.get()));
    ui().settle();
    EXPECT_EQ(list->directly, (std::vector<std::string>{"row"}));
    EXPECT_EQ(nameOf(ui().focusedControl()), "second");
    EXPECT_FALSE(GXControlLookup::focusControl(plain.get()));
    EXPECT_FALSE(GXControlLookup::focusControl(nullptr));

    // The whole road: a phrase focuses the control it names, nearest the focus first.
    EXPECT_TRUE(GXControlLookup::findAndSelectControlWithAccessibilityTag("fir", ui().focusedControl()));
    ui().settle();
    EXPECT_EQ(nameOf(ui().focusedControl()), "first");
    // A phrase that matches nothing returns false and leaves the focus where it was.
    EXPECT_FALSE(GXControlLookup::findAndSelectControlWithAccessibilityTag("nothing here", ui().focusedControl()));
    EXPECT_EQ(nameOf(ui().focusedControl()), "first");
}
