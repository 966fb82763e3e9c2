/*
 * Checks that media files made on the spot expose their alternative tracks as selection groups and
 * their chapters as timed metadata groups. Each test writes a file, loads the asset's keys
 * asynchronously while the main loop runs, and reads the values once the completion handler has
 * fired. The first test goes on to a player item and follows how its selection changes as options
 * are chosen, cleared and left to the item. The second compares an MP4's chapters with a table of
 * titles and times.
 */
#include "platform/media/PFAsset.h"
#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFPlayer.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFURLAsset.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"

#include <gtest/gtest.h>

TEST(MediaSelection, AFilesTracksBecomeAudibleAndLegibleOptionsAndItsChaptersGroupsByLocale) {
    vtest::TestRoot root;
    std::string path = vtest::TestMedia::mkvWithChoices(root.path(), "choices.mkv");
    ASSERT_FALSE(path.empty());
    auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(path));
    bool done = false;
    // The values are read after the handler has run; until then the main loop has to turn, as
    // loading is asynchronous.
    asset->loadValuesAsynchronouslyForKeysCompletionHandler(
        {"availableMediaCharacteristicsWithMediaSelectionOptions", "availableChapterLocales"}, [&] { done = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return done; }));
    EXPECT_EQ(asset->availableMediaCharacteristicsWithMediaSelectionOptions(),
              pf::Value::array({PFMediaCharacteristicAudible, PFMediaCharacteristicLegible}));

    auto audible = asset->mediaSelectionGroupForMediaCharacteristic(PFMediaCharacteristicAudible);
    ASSERT_TRUE(audible);
    // An assertion and not an expectation, because the lines below index both options.
    ASSERT_EQ(audible->options().size(), 2u);
    EXPECT_EQ(audible->options()[0]->languageCode(), "en");
    EXPECT_EQ(audible->options()[1]->languageCode(), "fr");
    // Filtering by locale keeps the French option and drops the English one, so one of the two
    // remains.
    EXPECT_EQ(PFMediaSelectionGroup::mediaSelectionOptionsFromArrayWithLocale(audible->options(), "fr").size(), 1u);
    auto legible = asset->mediaSelectionGroupForMediaCharacteristic(PFMediaCharacteristicLegible);
    ASSERT_TRUE(legible);
    // Subtitles may be switched off, which is why choosing nullptr works for this group further
    // down and is ignored for the audible one.
    EXPECT_TRUE(legible->allowsEmptySelection());
    EXPECT_EQ(legible->options().size(), 1u);

    // The chapters carry no language, and "und" is the standard code for an undetermined one.
    EXPECT_EQ(asset->availableChapterLocales(), pf::Value::array({"und"}));
    auto chapters = asset->chapterMetadataGroupsWithTitleLocaleContainingItemsWithCommonKeys("und", {PFMetadataCommonKeyTitle});
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[1]->items()[0]->stringValue(), "Second");
    EXPECT_NEAR(chapters[1]->timeRange().start.seconds(), 1.0, 0.01);
    // A locale the file has no chapters in gives an empty list, not the chapters of another
    // locale.
    EXPECT_TRUE(asset->chapterMetadataGroupsWithTitleLocaleContainingItemsWithCommonKeys("fr", {}).empty());

    // The item follows the choice, and falls back to the group's default when told to choose.
    auto item = PFPlayerItem::playerItemWithAsset(asset);
    auto player = PFPlayer::playerWithPlayerItem(item);
    // Waiting for any status but unknown also ends on a failure, so the next assertion can print
    // the item's error at once.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return item->status() != PFPlayerItemStatusUnknown; }));
    ASSERT_EQ(item->status(), PFPlayerItemStatusReadyToPlay) << (item->error() ? item->error()->description() : "");
    // Before any choice is made the item already reports the group's default option.
    EXPECT_EQ(item->selectedMediaOptionInMediaSelectionGroup(audible.get()).get(), audible->defaultOption());
    item->selectMediaOptionInMediaSelectionGroup(audible->options()[1], audible.get());
    EXPECT_EQ(item->selectedMediaOptionInMediaSelectionGroup(audible.get()), audible->options()[1]);
    item->selectMediaOptionInMediaSelectionGroup(nullptr, audible.get());  // audio cannot be "none"
    EXPECT_EQ(item->selectedMediaOptionInMediaSelectionGroup(audible.get()), audible->options()[1]);
    item->selectMediaOptionInMediaSelectionGroup(nullptr, legible.get());
    EXPECT_EQ(item->selectedMediaOptionInMediaSelectionGroup(legible.get()), nullptr);
    // Undoes the explicit choice of the second option, so the default has to come back.
    item->selectMediaOptionAutomaticallyInMediaSelectionGroup(audible.get());
    EXPECT_EQ(item->selectedMediaOptionInMediaSelectionGroup(audible.get()).get(), audible->defaultOption());
}

TEST(MediaSelection, AnMP4sChaptersAreReadWithTheirTitlesAndTimes) {
    vtest::TestRoot root;
    std::string path = vtest::TestMedia::mp4WithChapters(root.path(), "chapters.mp4");
    ASSERT_FALSE(path.empty());
    auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(path));
    bool done = false;
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"availableChapterLocales"}, [&] { done = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return done; }));
    EXPECT_EQ(asset->availableChapterLocales(), pf::Value::array({"und"}));
    auto chapters = asset->chapterMetadataGroupsWithTitleLocaleContainingItemsWithCommonKeys("und", {PFMetadataCommonKeyTitle});
    ASSERT_EQ(chapters.size(), 2u);
    // The second chapter starts where the first ends, at 0 + 1.2, and both together fill the two
    // seconds of 1.2 + 0.8.
    struct {
        const char* title;
        double start, length;
    } expected[] = {{"Intro", 0, 1.2}, {"Main part", 1.2, 0.8}};
    // The loop indexes the table by chapter, which the size assertion above keeps within its two
    // entries.
    for (size_t i = 0; i < chapters.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        ASSERT_EQ(chapters[i]->items().size(), 1u);
        EXPECT_EQ(chapters[i]->items()[0]->stringValue(), expected[i].title);
        EXPECT_NEAR(chapters[i]->timeRange().start.seconds(), expected[i].start, 0.001);
        EXPECT_NEAR(chapters[i]->timeRange().duration.seconds(), expected[i].length, 0.001);
    }
}
