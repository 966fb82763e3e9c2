/*
 * Checks the store that remembers, by owner key, which menu item was selected, through its static
 * save, read and clear calls. The first test follows a single entry through saving, refused saves,
 * replacement and clearing. The second switches the store off and on around the same calls to tell
 * hidden entries from lost ones. All cases share one process-wide instance, so the fixture resets
 * it on both sides of each test.
 */
#include "ui/lists/GXMenuSavedState.h"

#include <gtest/gtest.h>

namespace {

// The store lives for the process; every case starts and ends with it empty and enabled.
class GXMenuSavedStateTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        auto store = GXMenuSavedState::sharedInstance();
        // Both steps are needed: purging alone would leave a store disabled by an earlier test
        // switched off, and its saves would be ignored. Purging works in either state, so their
        // order is free.
        store->setEnabled(true);
        store->purge();
    }
};

TEST_F(GXMenuSavedStateTest, SavesReplaceAndIncompleteSavesLeaveTheEntry) {
    GXMenuSavedState::saveSelection("movie-7", 3, "Movies");
    pf::Value entry = GXMenuSavedState::selectionInfoForOwnerKey("Movies");
    EXPECT_EQ(entry[GXMenuSavedStateSelection].stringValue(), "movie-7");
    EXPECT_EQ(entry[GXMenuSavedStateSelectionIndex].intValue(), 3);
    EXPECT_TRUE(entry[GXMenuSavedStateDateKey].isDate());
    // Without metadata the key is absent altogether, not present with a null value, while the date
    // is added by the store itself.
    EXPECT_EQ(entry.dictionaryValue().count(GXMenuSavedStateMetadata), 0u);

    // Nothing identifies the item, the owner or the position: the earlier entry stays.
    GXMenuSavedState::saveSelection("", 5, "Movies");
    GXMenuSavedState::saveSelection("movie-9", std::nullopt, "Movies");
    GXMenuSavedState::saveSelectionAtIndexPath("movie-9", nullptr, "Movies");
    GXMenuSavedState::saveSelection("movie-9", 5, "");
    // Four refused saves in a row, each lacking one thing, and the first selection is still there:
    // a refusal neither clears nor partly overwrites an entry.
    EXPECT_EQ(GXMenuSavedState::selectionInfoForOwnerKey("Movies")[GXMenuSavedStateSelection]
                  .stringValue(),
              "movie-7");
    EXPECT_TRUE(GXMenuSavedState::selectionInfoForOwnerKey("").isNull());

    // A save by index path replaces the save by index whole.
    GXMenuSavedState::saveSelectionAtIndexPath("movie-9", pf::IndexPath::make(1, 2), "Movies",
                                    pf::Value::dictionary({{"page", 2}}));
    entry = GXMenuSavedState::selectionInfoForOwnerKey("Movies");
    // The old index has to vanish. Were the new save merged into the entry, a reader would find
    // index 3 beside a path that points elsewhere.
    EXPECT_EQ(entry.dictionaryValue().count(GXMenuSavedStateSelectionIndex), 0u);
    auto path = entry[GXMenuSavedStateSelectionIndexPath].objectValueAs<pf::IndexPath>();
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->isEqual(*pf::IndexPath::make(1, 2)));
    EXPECT_EQ(entry[GXMenuSavedStateMetadata]["page"].intValue(), 2);

    GXMenuSavedState::clearSavedSelectionForOwnerKey("Movies");
    // An empty owner key is accepted and ignored here, as it is when reading.
    GXMenuSavedState::clearSavedSelectionForOwnerKey("");
    EXPECT_TRUE(GXMenuSavedState::selectionInfoForOwnerKey("Movies").isNull());
}

TEST_F(GXMenuSavedStateTest, DisablingHidesEntriesAndPurgeEmptiesEvenThen) {
    auto store = GXMenuSavedState::sharedInstance();
    // Saved while the store is enabled, so this is the entry that must survive being switched off.
    GXMenuSavedState::saveSelection("a", 0, "Shows");
    store->setEnabled(false);
    // While disabled, saving and clearing do nothing and reading answers null; the checks after
    // enabling tell this apart from a real loss.
    GXMenuSavedState::saveSelection("b", 1, "Music");
    GXMenuSavedState::clearSavedSelectionForOwnerKey("Shows");
    EXPECT_TRUE(GXMenuSavedState::selectionInfoForOwnerKey("Shows").isNull());

    store->setEnabled(true);
    EXPECT_EQ(GXMenuSavedState::selectionInfoForOwnerKey("Shows")[GXMenuSavedStateSelection]
                  .stringValue(),
              "a");
    // The save made while disabled was dropped, not put off until the store was enabled again.
    EXPECT_TRUE(GXMenuSavedState::selectionInfoForOwnerKey("Music").isNull());

    // Purging is the exception to the disabled state: the entry is really gone afterwards, not
    // just hidden.
    store->setEnabled(false);
    store->purge();
    store->setEnabled(true);
    EXPECT_TRUE(GXMenuSavedState::selectionInfoForOwnerKey("Shows").isNull());
}

}  // namespace
