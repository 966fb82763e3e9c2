/*
 * Tests the Up Next screen by asking its list methods directly, pressing remote keys at it and
 * choosing entries of its context menu. The first song of a track list plays and the screen lists
 * the rest: section 0 is for the clear row, section 1 for the queued songs and section 2 for the
 * songs playback goes back to. Changes made through the screen are checked in the play queue, by
 * the order of the songs and the queue length.
 */
#include "musicmenus/MusicUpNextController.h"

#include "tests/musicmenus/support/MusicMenusFixture.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/lists/GXModalMenuItem.h"

#include <gtest/gtest.h>

namespace {

using Ids = std::vector<std::string>;

class MusicUpNextControllerTest : public musictest::MusicMenusTest {
protected:
    pf::Ref<MusicUpNextController> show() {
        auto screen = pf::make<MusicUpNextController>();
        ui().pushController(screen);
        ui().settle();
        return screen;
    }
    static GXListView& listOf(MusicUpNextController& screen) { return *screen.mediaMenuView()->list(); }
    // Each section as its header's label and the names of its rows ("clear" for the clear row).
    static std::vector<std::string> sections(MusicUpNextController& screen) {
        // Works from the screen's answers rather than from drawn rows, taking a missing count as
        // 0. A header adds its label and a colon before the row names, as in 2 Queued Songs:bc.
        GXListView& list = listOf(screen);
        std::vector<std::string> out;
        for (int32_t section = 0; section < screen.numberOfSectionsInList(list).value_or(0); ++section) {
            std::string text;
            if (auto header = screen.listSectionHeaderForSection(list, section); header && *header)
                text = dynamic_cast<GXHorizontalDividerControl&>(**header).label() + ":";
            for (int32_t row = 0; row < screen.listNumberOfRowsInSection(list, section).value_or(0); ++row) {
                auto path = pf::IndexPath::make(section, row);
                // Named by position without asking for the control, so a section 0 without rows
                // stays an empty string.
                if (section == 0) {
                    text += "clear";
                    continue;
                }
                auto control = screen.listMenuItemForRowAtIndexPath(list, *path).value_or(nullptr);
                auto* item = dynamic_cast<GXMenuItem*>(control.get());
                // Outside edit mode a song row is a modal item around the menu item, and while
                // being moved it is a plain menu item, so both shapes are tried before falling
                // back to a question mark.
                if (auto* modal = dynamic_cast<GXModalMenuItem*>(control.get())) item = modal->menuItem();
                text += item ? item->text() : "?";
            }
            out.push_back(text);
        }
        return out;
    }
    static void select(MusicUpNextController& screen, int32_t section, int32_t row) {
        listOf(screen).selectRowAtIndexPath(*pf::IndexPath::make(section, row));
    }
    static void press(MusicUpNextController& screen, int32_t action) {
        pf::Ref<GXEvent> event = GXEvent::eventWithActionValue(action, 1);
        screen.gxEventAction(*event);
    }
    uint32_t queueLength() { return players.list ? players.list->queueLength() : 0; }
    bool onTop(const GXController& screen) { return ui().stack().peekController() == &screen; }
};

}  // namespace

TEST_F(MusicUpNextControllerTest, QueuedSongsComeUnderTheirHeaderBeforeTheSongsPlaybackGoesBackTo) {
    struct Case {
        const char* what;
        uint32_t queued;
        std::vector<std::string> sections;
    };
    // With a playing, bcdef is listed and queued says where it is cut: 2 gives bc and def. With 0
    // the first two sections remain but are empty; with 5 the third is gone altogether.
    const Case cases[] = {
        {"two queued", 2, {"clear", "2 Queued Songs:bc", "Back to Night:def"}},
        {"one queued", 1, {"clear", "1 Queued Song:b", "Back to Night:cdef"}},
        {"nothing queued: no clear row, no headers", 0, {"", "", "bcdef"}},
        {"everything queued: no back-to section", 5, {"clear", "5 Queued Songs:bcdef"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trackList("abcdef", c.queued);
        auto screen = show();
        EXPECT_EQ(sections(*screen), c.sections);
        ui().stack().popController();
        ui().settle();
    }
    // A track list without a name has no text behind its back-to header.
    trackList("abc", 1, "");
    auto screen = show();
    // The colon shows that the header is still there with an empty label; without a header this
    // would read c.
    EXPECT_EQ(sections(*screen)[2], ":c");
}

TEST_F(MusicUpNextControllerTest, EditModeMovesTheSelectedSong) {
    struct Case {
        const char* what;
        int32_t section, row;
        int32_t action;
        int32_t sound;
        const char* upNext;  // afterwards
        uint32_t queued;
        int32_t selectedSection, selectedRow;
    };
    // "a" plays; "bc" queued; "def" to go back to.
    const Case cases[] = {
        {"up on the first queued song", 1, 0, kGXRemoteUpButton, 18, "bcdef", 2, 1, 0},
        {"up on a queued song", 1, 1, kGXRemoteUpButton, 1, "cbdef", 2, 1, 0},
        {"down on a queued song", 1, 0, kGXRemoteTouchDown, 1, "cbdef", 2, 1, 1},
        {"up on the first back-to song joins the queue", 2, 0, kGXRemoteTouchUp, 1, "bcdef", 3, 1, 2},
        {"down on the last queued song leaves the queue", 1, 1, kGXRemoteDownButton, 1, "bcdef", 1, 2, 0},
        {"up on a back-to song", 2, 1, kGXRemoteUpButton, 1, "bcedf", 2, 2, 0},
        {"down on the last song", 2, 2, kGXRemoteDownButton, 1, "bcdef", 2, 2, 2},
        {"the clear row", 0, 0, kGXRemoteDownButton, 18, "bcdef", 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trackList("abcdef", 2);
        auto screen = show();
        select(*screen, c.section, c.row);
        screen->_enterEditMode();
        // Dropping the records after the setup leaves only the sound of the key press to compare.
        ui().clearRecords();
        press(*screen, c.action);
        EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{c.sound}));
        EXPECT_EQ(upNextNames(), c.upNext);
        EXPECT_EQ(queueLength(), c.queued);
        // The selection has to follow the moved song, or the next press would move another one.
        pf::Ref<pf::IndexPath> selected = listOf(*screen).selectedIndexPath();
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->section(), c.selectedSection);
        EXPECT_EQ(selected->row(), c.selectedRow);
        EXPECT_TRUE(screen->editMode());
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(MusicUpNextControllerTest, TheMovingRowShowsTheDragBarAndSelectOrLeftEndTheEditMode) {
    for (int32_t key : {kGXRemotePlayPauseSelectButton, kGXRemoteLeftButton}) {
        SCOPED_TRACE(key);
        trackList("abc", 1);
        auto screen = show();
        select(*screen, 1, 0);
        // The same row is fetched before and after entering edit mode, because its control changes
        // from the modal item to a plain one with the drag bar.
        auto plain = screen->listMenuItemForRowAtIndexPath(listOf(*screen), *pf::IndexPath::make(1, 0)).value_or(nullptr);
        EXPECT_TRUE(dynamic_cast<GXModalMenuItem*>(plain.get())) << "outside edit mode a song row has its handle";
        screen->_enterEditMode();
        auto moving = screen->listMenuItemForRowAtIndexPath(listOf(*screen), *pf::IndexPath::make(1, 0)).value_or(nullptr);
        auto* row = dynamic_cast<GXMenuItem*>(moving.get());
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->accessories().count(kGXMenuItemAccessoryDragBar));
        ui().clearRecords();
        press(*screen, key);
        EXPECT_FALSE(screen->editMode());
        EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{1}));
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(MusicUpNextControllerTest, TheContextMenuMixesQueueActionsWithTheSongsEntries) {
    struct Case {
        const char* what;
        int32_t section, row;
        Ids expected;
    };
    // Removing is offered for queued songs only and adding to the queue for back-to songs only.
    // Play next is left out for the first queued song, which is next already.
    const Case cases[] = {
        {"the first queued song: no play next", 1, 0,
         {"StartMerrow", "_removeCurrentSelection", "_playCurrentSelectionNow", "_purge", "BrowseArtist",
          "BrowseAlbum"}},
        {"a later queued song", 1, 1,
         {"StartMerrow", "_removeCurrentSelection", "_playCurrentSelectionNow", "_playCurrentSelectionNext", "_purge",
          "BrowseArtist", "BrowseAlbum"}},
        {"a back-to song", 2, 0,
         {"StartMerrow", "_playCurrentSelectionNow", "_playCurrentSelectionNext", "_addCurrentSelectionToQueue",
          "_purge", "BrowseArtist", "BrowseAlbum"}},
        {"the clear row", 0, 0, {"none"}},
    };
    trackList("abcd", 2);
    auto screen = show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select(*screen, c.section, c.row);
        auto providers = screen->providersForContextMenu();
        // An empty provider list is passed on as a null menu, which ids() reports as none.
        EXPECT_EQ(ids(providers.empty() ? nullptr : providers[0]), c.expected);
    }
    // Row 0 of section 2 is d. It already follows b and c, so adding it to the queue keeps the
    // order and only takes the length from 2 to 3.
    select(*screen, 2, 0);
    auto providers = screen->providersForContextMenu();
    ASSERT_TRUE(choose(providers[0], "_addCurrentSelectionToQueue"));
    EXPECT_EQ(upNextNames(), "bcd");
    EXPECT_EQ(queueLength(), 3u);
}

TEST_F(MusicUpNextControllerTest, QueueActionsOnTheSelectedSong) {
    struct Case {
        const char* what;
        int32_t section, row;
        const char* identifier;
        const char* upNext;
        uint32_t queued;
    };
    // "a" plays; "bc" queued; "de" to go back to.
    const Case cases[] = {
        {"play a back-to song next", 2, 1, "_playCurrentSelectionNext", "ebcd", 3},
        {"remove a queued song", 1, 1, "_removeCurrentSelection", "bde", 1},
        {"clear the queue", 1, 0, "_purge", "de", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trackList("abcde", 2);
        auto screen = show();
        select(*screen, c.section, c.row);
        auto providers = screen->providersForContextMenu();
        ASSERT_FALSE(providers.empty());
        ASSERT_TRUE(choose(providers[0], c.identifier));
        EXPECT_EQ(upNextNames(), c.upNext);
        EXPECT_EQ(queueLength(), c.queued);
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(MusicUpNextControllerTest, TheScreenRemovesItselfOnlyWhenOnTop) {
    // Removing the last listed song takes the screen away.
    trackList("ab", 1);
    // As a is playing, b is the only song listed, and removing it leaves nothing to show.
    auto screen = show();
    select(*screen, 1, 0);
    ASSERT_TRUE(choose(screen->providersForContextMenu()[0], "_removeCurrentSelection"));
    ui().settle();
    EXPECT_FALSE(onTop(*screen));
    EXPECT_EQ(ui().controllerStack().size(), 1u);

    // Opened with nothing to list, it goes at once.
    players.list = nullptr;
    screen = show();
    ui().advance(0.01);
    ui().settle();
    EXPECT_EQ(ui().controllerStack().size(), 1u);

    // A screen pushed over it stays where it is when the list empties under it.
    trackList("ab", 1);
    screen = show();
    auto over = pf::make<GXController>();
    ui().pushController(over);
    ui().settle();
    // Purging drops b, the one song listed, while the other screen covers this one.
    KRXPlayQueue::purge();
    KRXPlayQueue::removeQueuedAssetAtIndex(0);
    ui().settle();
    EXPECT_TRUE(onTop(*over));
    // The root, the emptied Up Next screen and the one over it: the emptied screen stays in the
    // stack instead of being pulled from under the other.
    EXPECT_EQ(ui().controllerStack().size(), 3u);
}
