/*
 * Checks the music details control: its text rows hang below one another at fixed gaps, its rating
 * badge is created and removed on demand, and its song title scrolls while the control is active
 * and scrolling is allowed. Each test builds its own control after starting the harness.
 */
#include "ui/controls/GXDetailedMusicMetadataControl.h"

#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXTextControl.h"

#include <gtest/gtest.h>

#include <cmath>

using GXDetailedMusicMetadataTest = vtest::UIHarnessTest;

TEST_F(GXDetailedMusicMetadataTest, RowsStackUnderTheTitleAtFixedGaps) {
    ui();
    auto control = pf::make<GXDetailedMusicMetadataControl>();
    control->setSongTitle("Song");
    control->setSongArtist("Artist");
    control->setAlbumTitle("Album");
    control->setTrackInfo("Track 3 of 12");
    control->setDuration("3:12");
    control->setReleaseDate("2009");
    control->setPrice("0.99");
    control->setFrame({0, 0, 400, 200});
    control->layoutSubcontrols();

    GXControl* rows[] = {control->songTitle(), control->songArtist(), control->albumTitle(),
                         control->trackInfo(), control->duration(),   control->releaseDate(),
                         control->price()};
    // Entry i - 1 is the gap between row i - 1 and row i, so there is one gap fewer than rows.
    const double gaps[] = {1, 1.5, 17, 4.5, 4.5, 4.5};
    for (GXControl* row : rows) EXPECT_DOUBLE_EQ(row->frame().origin.x, 5);
    for (size_t i = 1; i < std::size(rows); ++i) {
        pf::Rect above = rows[i - 1]->frame(), own = rows[i]->frame();
        EXPECT_GT(own.size.height, 0) << "row " << i;
        // Each row is placed from the already rounded origin of the row above, and rounded down
        // again. With a row above at 150, a height of 20 and a gap of 1.5, the origin is
        // floor(128.5) = 128.
        EXPECT_DOUBLE_EQ(own.origin.y, std::floor(above.origin.y - own.size.height - gaps[i - 1]))
            << "row " << i;
    }
}

TEST_F(GXDetailedMusicMetadataTest, RatingBadgeComesAndGoes) {
    ui();
    auto control = pf::make<GXDetailedMusicMetadataControl>();
    std::string rating = "PG";
    control->setRating(&rating);
    // The reference keeps the first badge alive after the control lets go of it. That allows its
    // superview to be checked, and a new badge cannot turn up at the same address in the last
    // comparison.
    pf::Ref<GXImageControl> first(control->ratingImage());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->superview(), control.get());
    control->setRating(nullptr);
    EXPECT_EQ(control->ratingImage(), nullptr);
    EXPECT_EQ(first->superview(), nullptr);
    control->setRating(&rating);
    ASSERT_NE(control->ratingImage(), nullptr);
    EXPECT_NE(control->ratingImage(), first.get());
}

TEST_F(GXDetailedMusicMetadataTest, TitleScrollsOnlyWhileActiveAndAllowed) {
    ui();
    auto control = pf::make<GXDetailedMusicMetadataControl>();
    control->controlWasActivated();
    EXPECT_TRUE(control->songTitle()->autoScrolls());
    control->controlWasDeactivated();
    EXPECT_FALSE(control->songTitle()->autoScrolls());
    control->setScrollingAllowed(false);
    control->controlWasActivated();
    EXPECT_FALSE(control->songTitle()->autoScrolls());
    // The control is still active from the call above, so allowing scrolling starts it at once,
    // without another activation.
    control->setScrollingAllowed(true);
    EXPECT_TRUE(control->songTitle()->autoScrolls());
}
