/*
 * Checks how the appliance and category providers filter, sort and index their data, when they
 * announce a change, and which controls and rows they make from it. The fixture puts a fake
 * manager and fake parental controls in place first; a test then fills them or calls
 * setCategories() and reads the result back by index, key or identifier. An appliance provider
 * takes its list when it is created and again on an access change or reloadAppliances(), so
 * changing the fakes alone doesn't alter it.
 */
#include "ui/controllers/browser/GXApplianceBrowserControlFactory.h"
#include "ui/controllers/browser/GXApplianceCategoryListProvider.h"
#include "ui/controllers/browser/GXApplianceCategoryProvider.h"
#include "ui/controllers/browser/GXApplianceProvider.h"

#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/FakeApplianceManager.h"
#include "tests/ui/lists/ProviderTestSupport.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

#include <map>

using namespace vtest;

namespace {

// Parental controls that hide the appliances named in `hidden`; installed for their lifetime.
class HidingParentalControls final : public GXParentalControlManagerInterface {
public:
    // The shared pointer isn't owning: the destructor sets it to null and doesn't restore an
    // earlier instance, so two of these must not overlap.
    HidingParentalControls() { setShared(this); }
    ~HidingParentalControls() override { setShared(nullptr); }
    bool accessControlEnabled() override { return true; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
    // Notes every question, then looks the mode up by appliance key alone. A key without an entry
    // gets 0, so a test lists just the appliances it wants to treat differently.
    int32_t accessModeForApplianceCategoryIdentifier(const std::string& key, const std::string& category) override {
        asked.push_back(key + "/" + category);
        auto it = modes.find(key);
        return it == modes.end() ? 0 : it->second;
    }
    void change() {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXParentalControlAppliancesAccessChanged,
                                                                            nullptr);
    }
    std::map<std::string, int32_t> modes;
    std::vector<std::string> asked;
};

// The display name lives in the info dictionary, so the dictionary is taken out, extended and set
// again. Key "A" gets the name "A name", which the control factory test expects as the control's
// text.
pf::Ref<GXApplianceInfo> info(const std::string& key, bool primary, float order) {
    auto made = pf::make<GXApplianceInfo>(key, std::nullopt, primary, order);
    pf::Value dictionary = made->info();
    dictionary.setObjectForKey(key + " name", "DVApplianceName");
    made->setInfo(dictionary);
    return made;
}

pf::Ref<GXApplianceCategory> category(const std::string& identifier, float order, bool isDefault = false) {
    auto made = GXApplianceCategory::categoryWithNameIdentifierPreferredOrder(identifier + " name", identifier, order);
    made->setIsDefaultCategory(isDefault);
    return made;
}

// Dereferences each hash unchecked, so it relies on the provider having a key for every index
// below dataCount().
std::vector<std::string> keysOf(const GXApplianceProvider& provider) {
    std::vector<std::string> keys;
    for (int32_t i = 0; i < provider.dataCount(); ++i) keys.push_back(*provider.hashForDataAtIndex(i));
    return keys;
}

// A template because the two category providers are separate types that both offer categories(). A
// category without an identifier shows up as "?" instead of breaking the comparison.
template <typename Provider> std::vector<std::string> identifiersOf(const Provider& provider) {
    std::vector<std::string> identifiers;
    for (const auto& c : provider.categories()) identifiers.push_back(c->identifier().value_or("?"));
    return identifiers;
}

// The fakes are members, so they are built before SetUp() runs and before a test body creates its
// provider. The tests here don't call ui() themselves, which is why SetUp() does.
class GXApplianceProviderTest : public UIHarnessTest {
protected:
    void SetUp() override { ui(); }
    FakeApplianceManager manager;
    HidingParentalControls parental;
};
using GXApplianceCategoryProviderTest = GXApplianceProviderTest;
using GXApplianceCategoryListProviderTest = GXApplianceProviderTest;
using GXApplianceBrowserControlFactoryTest = GXApplianceProviderTest;

}  // namespace

TEST_F(GXApplianceProviderTest, ShowsThePrimaryUnhiddenAppliancesInTheirOrderKeyedByTheirKeys) {
    // C is not primary and drops out without a question to the parental controls. D is hidden by
    // mode 1, while A stays despite mode 2, so not every nonzero mode hides. B with order 1 then
    // comes before A with order 2.
    manager.arranged = {info("A", true, 2), info("C", false, 0), info("B", true, 1), info("D", true, 0)};
    parental.modes = {{"D", 1}, {"A", 2}};
    auto provider = GXApplianceProvider::provider();
    EXPECT_EQ(keysOf(*provider), (std::vector<std::string>{"B", "A"}));
    // The questions follow the manager's arrangement A, B, D and not the sorted order, and the
    // category part is empty because whole appliances are asked about.
    EXPECT_EQ(parental.asked, (std::vector<std::string>{"A/", "B/", "D/"}));
    EXPECT_EQ(provider->dataAtIndex(0).objectValue(), provider->applianceInfoAtIndex(0));
    EXPECT_EQ(provider->applianceInfoAtIndex(1)->key(), "A");
    // Two appliances are left, so 2 is the first index past the end. Indexes outside the range
    // give empty answers.
    for (int32_t outside : {-1, 2, 5}) {
        EXPECT_EQ(provider->applianceInfoAtIndex(outside), nullptr) << outside;
        EXPECT_TRUE(provider->dataAtIndex(outside).isNull()) << outside;
        EXPECT_EQ(provider->hashForDataAtIndex(outside), std::nullopt) << outside;
    }
    EXPECT_EQ(provider->applianceInfoIndexForKey("A"), 1);
    // The largest int32_t stands for not found. C is known to the manager but was filtered out,
    // and gets the same answer as Z, which doesn't exist.
    EXPECT_EQ(provider->applianceInfoIndexForKey("C"), 2147483647);
    EXPECT_EQ(provider->applianceInfoIndexForKey("Z"), 2147483647);
    EXPECT_TRUE(pf::dynamicCast<GXApplianceBrowserControlFactory>(provider->controlFactory().object()));
}

TEST_F(GXApplianceProviderTest, EqualOrdersKeepTheManagersArrangement) {
    // W moves to the front with order 0. X, Y and Z tie at 1 and must stay as arranged, which a
    // sort that isn't stable wouldn't guarantee.
    manager.arranged = {info("X", true, 1), info("Y", true, 1), info("W", true, 0), info("Z", true, 1)};
    EXPECT_EQ(keysOf(*GXApplianceProvider::provider()), (std::vector<std::string>{"W", "X", "Y", "Z"}));
}

TEST_F(GXApplianceProviderTest, AnAccessChangeReloadsAndPostsOnceEvenWhenNothingIsLeft) {
    manager.arranged = {info("A", true, 1), info("B", true, 2)};
    auto provider = GXApplianceProvider::provider();
    NoticeRecorder changes(GXProviderDataSetChangedNotification, provider.get());
    // The mode changes after the provider has built its list, so A can only disappear through the
    // reload that the notification sets off.
    parental.modes = {{"A", 1}};
    parental.change();
    EXPECT_EQ(keysOf(*provider), (std::vector<std::string>{"B"}));
    EXPECT_EQ(changes.count(), 1u);

    // A stale list would keep offering appliances that are gone.
    manager.arranged.clear();
    parental.change();
    EXPECT_EQ(provider->dataCount(), 0);
    EXPECT_EQ(changes.count(), 2u);

    // A direct reload posts the same notice as an access change, which makes it the third.
    manager.arranged = {info("C", true, 1)};
    provider->reloadAppliances();
    EXPECT_EQ(keysOf(*provider), (std::vector<std::string>{"C"}));
    EXPECT_EQ(changes.count(), 3u);
}

TEST_F(GXApplianceProviderTest, AGoneProviderHearsNoMoreChanges) {
    manager.arranged = {info("A", true, 1)};
    pf::Weak<GXApplianceProvider> weak;
    {
        auto provider = GXApplianceProvider::provider();
        weak = provider;
    }
    // The weak reference shows that nothing, the notification centre included, kept the provider
    // alive after its scope.
    EXPECT_FALSE(weak.strongRef());
    // Creating the provider already asked about A. With that record cleared, any new entry would
    // have to come from a reload after its end.
    parental.asked.clear();
    parental.change();
    EXPECT_TRUE(parental.asked.empty());
}

TEST_F(GXApplianceCategoryProviderTest, SortsPostsAndFindsCategories) {
    auto provider = pf::make<GXApplianceCategoryProvider>();
    NoticeRecorder changes(GXProviderDataSetChangedNotification, provider.get());
    // The orders give a, b, d, c, with a staying before b at the tie of 1. Both b and d are marked
    // as default; the answer is b's index 1, the first of them in sorted order.
    provider->setCategories({category("c", 3), category("a", 1), category("b", 1, true), category("d", 2, true)});
    EXPECT_EQ(changes.count(), 1u);
    EXPECT_EQ(identifiersOf(*provider), (std::vector<std::string>{"a", "b", "d", "c"}));
    EXPECT_EQ(provider->dataCount(), 4);
    EXPECT_EQ(provider->hashForDataAtIndex(2), "d");
    EXPECT_EQ(provider->dataAtIndex(3).objectValue(), provider->categories()[3]);
    EXPECT_TRUE(provider->dataAtIndex(4).isNull());
    EXPECT_EQ(provider->defaultCategoryIndex(), 1);
    EXPECT_EQ(provider->categoryIndexForIdentifier("c"), 3);
    EXPECT_EQ(provider->categoryIndexForIdentifier("z"), 2147483647);
    EXPECT_TRUE(provider->controlFactory());
}

TEST_F(GXApplianceCategoryProviderTest, EmptyListsAndListsWithoutADefaultAnswerZeroAndNotFound) {
    auto provider = pf::make<GXApplianceCategoryProvider>();
    auto list = pf::make<GXApplianceCategoryListProvider>();
    // Index 0 also comes back for an empty list, so a caller can't take it as proof that a
    // category exists there.
    EXPECT_EQ(provider->defaultCategoryIndex(), 0);
    EXPECT_EQ(list->defaultCategoryIndex(), 0);
    EXPECT_EQ(provider->categoryIndexForIdentifier("a"), 2147483647);
    EXPECT_EQ(list->categoryIndexForIdentifier("a"), 2147483647);
    provider->setCategories({category("x", 2), category("y", 1)});
    list->setCategories({category("x", 2), category("y", 1)});
    EXPECT_EQ(provider->defaultCategoryIndex(), 0);
    EXPECT_EQ(list->defaultCategoryIndex(), 0);
    EXPECT_EQ(list->categoryIndexForIdentifier("x"), 1);
}

TEST_F(GXApplianceCategoryListProviderTest, ServesOneSectionOfMarginlessRowsWithItsAttributes) {
    auto provider = pf::make<GXApplianceCategoryListProvider>();
    NoticeRecorder changes(GXProviderDataSetChangedNotification, provider.get());
    provider->setCategories({category("second", 2), category("first", 1)});
    // Unlike GXApplianceCategoryProvider, the list provider sorts its categories without posting a
    // change, so whoever sets them can't count on a notice to refresh the list.
    EXPECT_EQ(changes.count(), 0u);
    EXPECT_EQ(identifiersOf(*provider), (std::vector<std::string>{"first", "second"}));
    pf::Value attributes = GXTextAttributesForFontStyle(31, 2, nullptr, 0, 3);
    provider->setTextAttributes(attributes);

    auto list = pf::make<GXListView>();
    EXPECT_EQ(provider->numberOfSectionsInList(*list), 1);
    EXPECT_EQ(provider->listNumberOfRowsInSection(*list, 0), 2);
    EXPECT_EQ(provider->listNumberOfRowsInSection(*list, 1), 0);
    auto header = provider->listSectionHeaderForSection(*list, 0);
    // The optional holds a value, but that value is a null header; this differs from an empty
    // optional, which the row lookup gives past the end.
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(*header, nullptr);

    // Section 0, row 1 is "second", since sorting moved "first" ahead of it.
    auto row = provider->listMenuItemForRowAtIndexPath(*list, *pf::IndexPath::make(0, 1));
    ASSERT_TRUE(row.has_value());
    auto item = pf::dynamicCast<GXMenuItem>(*row);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), "second name");
    EXPECT_EQ(item->textAttributes()[GXFontPointSizeKey].doubleValue(), 31);
    EXPECT_EQ(item->leftMargin(), 0);
    EXPECT_EQ(item->rightMargin(), 0);
    // Asking twice for the same row makes two items, so items can't be compared by identity across
    // calls.
    EXPECT_NE(provider->listMenuItemForRowAtIndexPath(*list, *pf::IndexPath::make(0, 1)), row);
    EXPECT_FALSE(provider->listMenuItemForRowAtIndexPath(*list, *pf::IndexPath::make(0, 2)).has_value());
}

TEST_F(GXApplianceBrowserControlFactoryTest, MakesATextControlForAppliancesAndCategoriesOnly) {
    auto factory = GXApplianceBrowserControlFactory::factory();
    struct Case {
        pf::Value datum;
        const char* text;
        double pointSize;
        bool focusable;
    };
    // Appliances and categories differ in size and focus: an appliance name is 28 points and takes
    // no focus, a category name is 25 points and does.
    for (const Case& c : {Case{pf::Value(info("A", true, 1)), "A name", 28, false},
                          Case{pf::Value(category("movies", 1)), "movies name", 25, true}}) {
        // A control that could be reused is offered on purpose; the factory must still return a
        // different one.
        auto current = GXTextControl::textControl();
        auto control = pf::dynamicCast<GXTextControl>(factory->controlForData(c.datum, current.get(), nullptr));
        ASSERT_TRUE(control) << c.text;
        EXPECT_NE(control, current);
        EXPECT_EQ(control->text(), c.text);
        EXPECT_EQ(control->acceptsFocus(), c.focusable) << c.text;
        const pf::Value& attributes = control->attributedString()->attributesAtIndex(0);
        EXPECT_EQ(attributes[GXFontPointSizeKey].doubleValue(), c.pointSize);
        EXPECT_EQ(attributes[GXFontNameKey].stringValue(), GXFontNameForStyle(0));
        EXPECT_EQ(attributes[GXTextAlignmentKey].intValue(), kGXStoredTextAlignmentCenter);
        EXPECT_EQ(attributes[GXLineBreakModeKey].intValue(), kGXStoredLineBreakTruncateTail);
    }
    // A datum of another kind, null included, yields no control.
    for (const pf::Value& other : {pf::Value("Movies"), pf::Value(), pf::Value(int64_t(3))})
        EXPECT_EQ(factory->controlForData(other, nullptr, nullptr), nullptr);
}
