/*
 * Gives list rows to two selection handlers and checks the effect and the handled result. The
 * show-all handler keeps a flag, flips it on each accepted row, rewrites the row's text and posts
 * the favourite with the new state. The extras handler asks the shared screens object for a page
 * and puts what it gets on the controller stack. Both find what they work on through the row's
 * object, so that must be set before the selection.
 */
#include "store/catalog/KRXMusicStoreExtrasSelectionHandler.h"
#include "store/catalog/KRXPodcastShowAllSelectionHandler.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "podcasts/subscriptions/KRXPodcastFavorite.h"
#include "podcasts/subscriptions/KRXPodcastMetadataBookmarkKey.h"
#include "store/catalog/KRXMusicStoreCatalogScreens.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class KRXPodcastShowAllSelectionHandlerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // Keeps the user info of each post in order, as the new state and the favourite travel
        // there.
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            KRXPodcastPageShowHiddenChangedNotification, nullptr, nullptr,
            [this](pf::Notification* notification) { posted.push_back(notification->userInfo()); });
    }
    void TearDown() override {
        // The block writes into this fixture, so it is removed before the rest is taken down.
        pf::NotificationCenter::defaultCenter()->removeObserver(_token.get());
        vtest::UIHarnessTest::TearDown();
    }
    std::vector<pf::Value> posted;
    pf::Ref<pf::Object> _token;
};

TEST_F(KRXPodcastShowAllSelectionHandlerTest, EachSelectFlipsTheRowTextAndAnnouncesTheNewState) {
    auto handler = pf::make<KRXPodcastShowAllSelectionHandler>();
    auto favorite = pf::make<KRXPodcastFavorite>();
    auto row = pf::make<GXMenuItem>();
    // The favourite is wrapped as an object value, which is the form in which the handler looks
    // for it on the row.
    row->setObject(pf::Value(pf::Ref<pf::Object>(favorite)));
    // The flag starts off, so three selections give states 1, 0 and 1. The third step shows that
    // the flip goes on working after a full round.
    struct Step {
        const char* text;
        int64_t state;
    } steps[] = {{"PodcastsShowUnplayed", 1}, {"PodcastsShowFeed", 0}, {"PodcastsShowUnplayed", 1}};
    for (const Step& step : steps) {
        // Emptied for each step, so a size of 1 means one post for this selection and not a
        // running total.
        posted.clear();
        ASSERT_TRUE(handler->handleSelectionForControl(*row));
        EXPECT_EQ(row->text(), step.text);
        EXPECT_EQ(handler->showUnplayedEpisodes(), step.state == 1);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0][KRXPodcastPageShowHiddenStateKey].intValue(), step.state);
        // Compares pointers: the post must carry the row's own favourite, not an equal one.
        EXPECT_EQ(posted[0][KRXPodcastFavoriteKey].objectValue().get(), favorite.get());
    }
}

TEST_F(KRXPodcastShowAllSelectionHandlerTest, RowsWithoutAPodcastFavoriteAreNotHandled) {
    auto handler = pf::make<KRXPodcastShowAllSelectionHandler>();
    auto plainRow = pf::make<GXMenuItem>();
    plainRow->setObject(pf::Value::dictionary({{"id", "1"}}));
    // This control does hold a podcast favourite but is no menu item, so there is no row text to
    // change. The row above is the opposite case: the right kind of control with a plain
    // dictionary.
    auto notARow = pf::make<GXControl>();
    notARow->setObject(pf::Value(pf::Ref<pf::Object>(pf::make<KRXPodcastFavorite>())));
    // The cast gives both entries of the braced list the same pointer type, without which the loop
    // would not compile.
    for (GXControl* control : {static_cast<GXControl*>(plainRow.get()), notARow.get()}) {
        EXPECT_FALSE(handler->handleSelectionForControl(*control));
    }
    // A refused control must leave the flag as it was, or the next accepted row would show the
    // wrong text.
    EXPECT_FALSE(handler->showUnplayedEpisodes());
    EXPECT_TRUE(posted.empty());
}

// The store's screens as far as extras go: an extras page for items that have "extras".
class ExtrasScreens final : public KRXMusicStoreCatalogScreens {
public:
    pf::Ref<pf::Object> controlForObjectMerchant(const pf::Value&, const pf::Ref<GXMerchant>&) override { return nullptr; }
    void processResponseDocument(const pf::Ref<KRXURLDocument>&) override {}
    void playStoreItem(const pf::Value&) override {}
    void playItem(const pf::Value&) override {}
    pf::Ref<GXController> extrasPageForStoreItemIgnoreParentalControls(const pf::Value& item, bool ignore) override {
        // Recorded before the decision, so requests that end without a page are listed too.
        asked.push_back(ignore);
        // A missing "extras" entry reads as false, so such an item gets no page.
        if (!item["extras"].boolValue()) return nullptr;
        return pf::make<GXController>();
    }
    std::vector<bool> asked;
};

class KRXMusicStoreExtrasSelectionHandlerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // A plain pointer to a fixture member, so TearDown has to clear it before the member is
        // destroyed.
        KRXMusicStoreCatalogScreens::setShared(&screens);
    }
    void TearDown() override {
        KRXMusicStoreCatalogScreens::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    ExtrasScreens screens;
};

TEST_F(KRXMusicStoreExtrasSelectionHandlerTest, AStoreItemPushesItsExtrasAndEverySelectionIsTaken) {
    auto handler = pf::make<KRXMusicStoreExtrasSelectionHandler>();
    struct Case {
        const char* name;
        pf::Value object;
        size_t pushed;
    } cases[] = {
        {"an item with extras", pf::Value::dictionary({{"extras", true}}), 1},
        {"an item without extras", pf::Value::dictionary({{"id", "2"}}), 0},
        {"no store item", pf::Value("text"), 0},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, because the page pushed by the first one stays on the stack.
        const size_t before = ui().stack().controllers().size();
        auto row = pf::make<GXMenuItem>();
        row->setObject(c.object);
        // True means that the selection was dealt with, not that a page opened: it also holds for
        // the two cases that push nothing.
        EXPECT_TRUE(handler->handleSelectionForControl(*row)) << c.name;
        // Lets the push finish before the stack is counted.
        ui().settle();
        EXPECT_EQ(ui().stack().controllers().size(), before + c.pushed) << c.name;
    }
    // Two entries for three cases: the plain text value is turned away before the screens are
    // asked.
    EXPECT_EQ(screens.asked, (std::vector<bool>{false, false})) << "parental controls are never skipped";
}

}  // namespace
