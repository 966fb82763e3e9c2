// The favourite actions of item pages: the add-to-favourites row, the wish-list button, the
// wish-list selection handler and the dialog for a saved item the store no longer offers, over the
// real favourites manager signed in to the stand-in store.
#include "podcasts/favorites/KRXAddToFavoritesButtonControl.h"
#include "podcasts/favorites/KRXAddToFavoritesMenuItem.h"
#include "podcasts/favorites/KRXFavoriteUnavailableController.h"
#include "podcasts/favorites/KRXInternetRadioFavorite.h"
#include "podcasts/favorites/KRXWishListFavorite.h"
#include "podcasts/favorites/KRXWishListSelectionHandler.h"
#include "tests/podcastscreens/PodcastScreensTestSupport.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"
#include "platform/graphics/AttributedString.h"

namespace {

// Starts each test signed in and with the favourites running.
class KRXFavoriteActionsTest : public podtest::PodcastScreensTest {
protected:
    void SetUp() override {
        PodcastScreensTest::SetUp();
        signIn();
        startFavorites();
    }
    pf::Ref<KRXWishListFavorite> movie(const std::string& id) {
        return KRXWishListFavorite::initWithCatalogItem(catalogItem("movie", id, "Movie " + id));
    }
    // A button without a subtitle gives an empty string, so a missing title shows up as a failed
    // comparison and not as a crash.
    static std::string subtitleOf(const GXButtonControl& button) {
        return button.subtitle() ? button.subtitle()->string() : "";
    }
};

// The row's text names what the next select will do and not the present state, so it reads
// "RemoveFromFavorites" once the item is saved. Two selects bring it back to where it began.
TEST_F(KRXFavoriteActionsTest, TheFavouritesRowTogglesItsFavouriteOnSelect) {
    auto row = pf::make<KRXAddToFavoritesMenuItem>();
    // The item has never been saved, so the lookup must make a new record; the last argument asks
    // for that.
    auto favorite = KRXStoreFavorite::lookupStoreFavoriteFromKRXFeedDictionaryInitIfNotFound(
        pf::Value::dictionary({{"type", "album"}, {"item-id", "700"}, {"title", "Album"}}), true);
    ASSERT_TRUE(favorite);
    row->setFavorite(favorite);
    EXPECT_EQ(row->text(), "AddToFavorites");

    struct Step {
        bool savedAfter;
        const char* text;
    };
    for (const Step& step : {Step{true, "RemoveFromFavorites"}, Step{false, "AddToFavorites"}}) {
        auto select = GXEvent::eventWithActionValue(kGXRemotePlayPauseSelectButton, 1);
        EXPECT_TRUE(row->gxEventAction(*select));
        // Asks the manager and not the row, so the text and the saved state are checked
        // independently.
        EXPECT_EQ(favorites->favoriteExistsForItemID("700"), step.savedAfter);
        EXPECT_EQ(row->text(), step.text);
    }
    // One sound with number 1 for each of the two selects, for adding and removing alike.
    EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{1, 1}));
}

// The visible subtitle and the spoken label come from different keys and must change together,
// otherwise the screen reader would announce the opposite of what the button does.
TEST_F(KRXFavoriteActionsTest, TheWishListButtonTogglesItsEntryAndTellsTheScreenReader) {
    auto button = pf::make<KRXAddToFavoritesButtonControl>();
    auto entry = movie("900");
    button->setFavorite(entry);
    EXPECT_EQ(subtitleOf(*button), "WishlistAddButtonTitle");
    EXPECT_EQ(button->accessibilityLabel(), "AddToWishlist");
    struct Step {
        bool saved;
        const char* subtitle;
        const char* label;
    };
    for (const Step& step : {Step{true, "WishlistRemoveButtonTitle", "RemoveFromWishlist"},
                             Step{false, "WishlistAddButtonTitle", "AddToWishlist"}}) {
        auto select = GXEvent::eventWithActionValue(kGXRemotePlayPauseSelectButton, 1);
        EXPECT_TRUE(button->gxEventAction(*select));
        // The entry itself is asked, since it is the record that gets saved and removed through
        // the button.
        EXPECT_EQ(entry->isSaved(), step.saved);
        EXPECT_EQ(subtitleOf(*button), step.subtitle);
        EXPECT_EQ(button->accessibilityLabel(), step.label);
    }
    // Other buttons go to the button itself, which does not toggle.
    auto left = GXEvent::eventWithActionValue(kGXRemoteLeftButton, 1);
    (void)button->gxEventAction(*left);
    // The loop left the entry unsaved, so a stray toggle would show here as saved.
    EXPECT_FALSE(entry->isSaved());
}

// The handler needs two things before it acts: a wish-list record as the control's object, and a
// control it can relabel. The test breaks one condition at a time and expects false with nothing
// changed.
TEST_F(KRXFavoriteActionsTest, TheWishListHandlerTogglesRowsAndButtonsAndRefusesOtherControls) {
    auto handler = pf::make<KRXWishListSelectionHandler>();
    EXPECT_FALSE(handler->implementsHandlePlayForControl());

    // Not a wish-list record: nothing happens.
    auto stranger = pf::make<GXMenuItem>();
    // A favourite, but of the store kind, so the handler must look at the class of the record and
    // not only at whether there is one.
    stranger->setObject(pf::Value(pf::Ref<pf::Object>(KRXStoreFavorite::initWithCatalogItem(catalogItem("tv-season", "41")))));
    stranger->setText("untouched");
    EXPECT_FALSE(handler->handleSelectionForControl(*stranger));
    EXPECT_EQ(stranger->text(), "untouched");
    // The refusal is silent as well: no sound is played for a selection that did nothing.
    EXPECT_TRUE(ui().soundsPlayed().empty());

    auto row = pf::make<GXMenuItem>();
    auto rowEntry = movie("901");
    row->setObject(pf::Value(pf::Ref<pf::Object>(rowEntry)));
    auto button = pf::make<GXButtonControl>();
    auto buttonEntry = movie("902");
    button->setObject(pf::Value(pf::Ref<pf::Object>(buttonEntry)));
    struct Step {
        bool saved;
        const char* rowText;
        const char* subtitle;
    };
    // A row shows the new state in its text and a button in its subtitle. The keys differ in more
    // than the control: rows use "WishList", buttons "Wishlist", and a key spelled the other way
    // would not match.
    for (const Step& step : {Step{true, "WishListRemove", "WishlistRemoveButtonTitle"},
                             Step{false, "WishListAdd", "WishlistAddButtonTitle"}}) {
        EXPECT_TRUE(handler->handleSelectionForControl(*row));
        EXPECT_EQ(rowEntry->isSaved(), step.saved);
        EXPECT_EQ(row->text(), step.rowText);
        EXPECT_TRUE(handler->handleSelectionForControl(*button));
        EXPECT_EQ(buttonEntry->isSaved(), step.saved);
        EXPECT_EQ(subtitleOf(*button), step.subtitle);
    }

    // A wish-list record on a control that is neither a row nor a button is left alone.
    auto plain = pf::make<GXControl>();
    // The record is a valid wish-list entry this time, so only the kind of control can cause the
    // refusal.
    plain->setObject(pf::Value(pf::Ref<pf::Object>(movie("903"))));
    EXPECT_FALSE(handler->handleSelectionForControl(*plain));
    // The control is checked before the record is touched, so the entry must not have been saved.
    EXPECT_FALSE(favorites->favoriteExistsForItemID("903"));
}

TEST_F(KRXFavoriteActionsTest, TheUnavailableDialogSaysWhatTheRecordIs) {
    auto radio = pf::make<KRXInternetRadioFavorite>();
    radio->setItemID("Jazz-Station");
    // Makes a store favourite with nothing but an ID and a type, as the dialog's text depends on
    // no more than that.
    auto store = [](int32_t type) {
        auto favorite = pf::make<KRXStoreFavorite>();
        favorite->setItemID("s" + std::to_string(type));
        favorite->setItemType(type);
        return pf::Ref<KRXFavorite>(favorite);
    };
    struct Case {
        const char* name;
        pf::Ref<KRXFavorite> record;
        const char* title;
        const char* keep;
        const char* removeOption;
        // nullptr means the dialog has no explanation for this kind of record.
        const char* info;
    };
    // The wish list has its own title and options; the rest share the favourites' wording and
    // differ only in the explanation. Seasons and episodes share one text, for television as for
    // podcasts. A song and a plain record have none.
    const Case cases[] = {
        {"wish list", movie("904"), "WishListUnavailableTitle", "KeepInWishList", "RemoveFromWishList", "WishListMovieUnavailable"},
        {"tv season", store(4), "FavoriteUnavailableTitle", "KeepInFavorites", "RemoveFromFavorites", "FavoriteTVShowUnavailable"},
        {"tv episode", store(5), "FavoriteUnavailableTitle", "KeepInFavorites", "RemoveFromFavorites", "FavoriteTVShowUnavailable"},
        {"podcast", store(6), "FavoriteUnavailableTitle", "KeepInFavorites", "RemoveFromFavorites", "FavoritePodcastUnavailable"},
        {"podcast episode", store(7), "FavoriteUnavailableTitle", "KeepInFavorites", "RemoveFromFavorites", "FavoritePodcastUnavailable"},
        {"song", store(9), "FavoriteUnavailableTitle", "KeepInFavorites", "RemoveFromFavorites", nullptr},
        {"radio", radio, "FavoriteUnavailableTitle", "KeepInFavorites", "RemoveFromFavorites", "FavoriteInternetRadioStationUnavailable"},
        {"plain record", pf::make<KRXFavorite>(), "FavoriteUnavailableTitle", "KeepInFavorites", "RemoveFromFavorites", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = pf::make<KRXFavoriteUnavailableController>(c.record);
        EXPECT_EQ(dialog->title(), c.title);
        // The order is part of the behaviour: keeping is option 0 and removing is option 1, and
        // the next test selects by these numbers.
        EXPECT_EQ(dialog->options(), (std::vector<std::string>{c.keep, c.removeOption}));
        EXPECT_EQ(dialog->headerWidthFactor(), 2.0f);
        const auto info = KRXFavoriteUnavailableController::infoTextKeyForFavorite(*c.record);
        EXPECT_EQ(info.value_or(""), c.info ? c.info : "");
        // Without a text the info control must be absent altogether, not present and empty.
        EXPECT_EQ(dialog->primaryInfoTextControl() != nullptr, c.info != nullptr);
    }
}

// Acting on the record and leaving the screen are separate steps. The choice always takes effect,
// but the dialog leaves the stack only when it is on top; with another screen over it, it stays
// and so does that screen.
TEST_F(KRXFavoriteActionsTest, TheUnavailableDialogKeepsOrRemovesAndLeavesOnlyFromTheTop) {
    struct Case {
        const char* name;
        int64_t option;
        bool screenOnTop;
        bool savedAfter;
        bool dialogStays;
    };
    const Case cases[] = {
        {"keep", 0, false, true, false},
        {"remove", 1, false, false, false},
        {"keep under another screen", 0, true, true, true},
        {"remove under another screen", 1, true, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new ID per case, "950" to "953", so an entry kept by one case is not already saved in
        // the next.
        auto entry = movie("95" + std::to_string(n++));
        entry->save();
        ASSERT_TRUE(entry->isSaved());
        auto base = pf::make<GXController>();
        ui().pushController(base);
        auto dialog = pf::make<KRXFavoriteUnavailableController>(entry);
        ui().pushController(dialog);
        ui().settle();
        pf::Ref<GXController> cover;
        if (c.screenOnTop) {
            cover = pf::make<GXController>();
            ui().pushController(cover);
            ui().settle();
        }
        // The selection is set first because the handler is called directly, without an event, and
        // reads the chosen option from the list.
        dialog->list()->setSelection(int32_t(c.option));
        (void)dialog->_itemSelected(*dialog->list());
        ui().settle();
        EXPECT_EQ(entry->isSaved(), c.savedAfter);
        // A controller that has left the stack has no stack pointer any more, which tells whether
        // the dialog is gone.
        EXPECT_EQ(dialog->stack() != nullptr, c.dialogStays);
        if (cover) {
            EXPECT_EQ(ui().stack().peekController(), cover.get());
        }
        // Clears what the case left, from the top down. The cover may be null and the dialog may
        // have gone already, so both are checked first.
        for (auto& screen : std::vector<pf::Ref<GXController>>{cover, dialog, base})
            if (screen && screen->stack()) ui().stack().removeController(screen);
        ui().settle();
    }
}

}  // namespace
