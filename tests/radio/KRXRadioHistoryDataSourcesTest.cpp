#include "radio/service/KRXRadioHistoryDataSource.h"
#include "radio/service/KRXRadioWishListDataSource.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataProperties.h"
#include "radio/service/KRXHistorySectionData.h"
#include "radio/service/KRXRadioHistoryControllerInterface.h"
#include "tests/radio/RadioUtilitesTestSupport.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/lists/GXMediaMenuView.h"

#include <gtest/gtest.h>

namespace {

using V = pf::Value;

// The history screen as its data sources see it: a real list view, and a count of the focus
// updates it was asked for.
class HistoryScreen final : public pf::Object, public KRXRadioHistoryControllerInterface {
public:
    // Hands out a bare pointer; the reference in `view` keeps the list view alive as long as the
    // screen.
    GXMediaMenuView* mediaMenuView() override { return view.get(); }
    void updateListFocusableState() override { ++focusUpdates; }

    pf::Ref<GXMediaMenuView> view = pf::make<GXMediaMenuView>();
    int focusUpdates = 0;

private:
    // Private, so the screen can't be a local object or be deleted directly; it goes when its last
    // reference does.
    ~HistoryScreen() override = default;
};

class KRXRadioHistoryDataSources : public radiotest::RadioUtilitesTest {
protected:
    void SetUp() override {
        radiotest::RadioUtilitesTest::SetUp();
        // A fatal assertion inside connect() only leaves connect(); this macro ends SetUp() as
        // well, and gtest then skips the test body.
        ASSERT_NO_FATAL_FAILURE(rig->connect());
    }
    // The count adds up over a test and is never cleared here, hence the expected 1, 2 and 3 in
    // the first test.
    size_t requests(const char* requestClass) const { return radiotest::requestsOf(requestClass).size(); }
    // A missing error control and an empty text both give "", so comparing with "" means that no
    // message is showing.
    std::string listMessage() const {
        GXTextControl* error = screen->view->listError();
        return error ? error->text() : std::string();
    }
    // The cast of a null preview is null too, so a list without any preview counts as showing no
    // icon.
    bool showsIcon() const { return dynamic_cast<GXImageControl*>(screen->view->preview()) != nullptr; }
    void post(V info) {
        // The notice is sent in the client's name, and the changes sit one level down, under the
        // data-info key of the user info.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            kKRXDataClientDataUpdateNotification, rig->client.get(), V::dictionary({{kKRXDataClientDataUpdateDataInfo, info}}));
    }
    // Takes a track off the wish list as the now-playing history does: the client's update query,
    // whose notice names the track.
    void removeFromWishList(const pf::Ref<KRXDataItem>& item) {
        // The item's own flag is cleared directly; the query below then carries the item as a
        // filter and the new value as an object of the query.
        item->setValueWithoutTransactionForProperty(false, kKRXDataPropertyInWishList);
        auto update = radiotest::makeQuery(kKRXRadioQueryTypeUpdate, {{kKRXDataPropertyDataItem, V(item)}});
        update->setObjectForKey(false, kKRXDataPropertyInWishList);
        bool done = false;
        rig->client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(update, 1, pf::DispatchQueue::main(),
                                                                                 [&done] { done = true; });
        // The handler runs on the main queue, so it can only come while the loop is spun here.
        ASSERT_TRUE(spinUntil([&] { return done; }));
        ASSERT_EQ(update->status(), kKRXDataQueryStatusFinished);
    }
    // A source that never began a query satisfies this as well, so it proves an answer only after
    // a load was started.
    template <typename Source> bool answered(const pf::Ref<Source>& source) {
        return spinUntil([&] { return !source->itemsQuery(); });
    }

    // The sources get only a weak reference to the screen; this one keeps it alive for the whole
    // test.
    pf::Ref<HistoryScreen> screen = pf::make<HistoryScreen>();
};

TEST_F(KRXRadioHistoryDataSources, TheHistoryLoadsOnceWithASpinnerAndAgainOnlyWhenStale) {
    auto history = pf::make<KRXRadioHistoryDataSource>(rig->client, pf::IWeak<KRXRadioHistoryControllerInterface>(screen));
    history->setActive(true);
    // Read before the loop is spun, while the first query is still open.
    EXPECT_TRUE(screen->view->showListSpinner());
    ASSERT_TRUE(answered(history));
    EXPECT_FALSE(screen->view->showListSpinner());
    ASSERT_EQ(history->historySectionData().size(), 1u);
    EXPECT_EQ(history->historySectionData()[0]->name(), std::optional<std::string>("Today"));
    // The fixture's ad is unknown to the ad stand-in and left out by the client.
    EXPECT_EQ(history->historySectionData()[0]->tracks().count(), 1u);
    // One load asks for one focus update. The counter is never reset, so this has to be read
    // before the second visit.
    EXPECT_EQ(screen->focusUpdates, 1);
    EXPECT_EQ(requests("RadioGetHistoryRequest"), 1u);

    // Leaving marks the data stale: coming back asks again, without the spinner.
    history->setActive(false);
    history->setActive(true);
    EXPECT_FALSE(screen->view->showListSpinner());
    ASSERT_TRUE(answered(history));
    EXPECT_EQ(requests("RadioGetHistoryRequest"), 2u);

    // A changed wish list while the tab is away makes the next visit ask again; other notices not.
    history->setActive(false);
    post(V::dictionary({{kKRXDataClientDataStationsChanged, true}}));
    post(V::dictionary({{kKRXDataClientDataWishListChanged, true}}));
    // While inactive the source starts nothing on a notice; the request comes with the next
    // setActive(true).
    EXPECT_FALSE(history->itemsQuery());
    history->setActive(true);
    ASSERT_TRUE(answered(history));
    EXPECT_EQ(requests("RadioGetHistoryRequest"), 3u);
    // While shown, a change asks at once.
    post(V::dictionary({{kKRXDataClientDataHistoryChanged, true}}));
    // Read straight after posting, with no spin between: the notice has to be handled, and the
    // query begun, within the post itself.
    EXPECT_TRUE(history->itemsQuery());
    ASSERT_TRUE(answered(history));
}

TEST_F(KRXRadioHistoryDataSources, EmptyListsShowTheIconAndTheirMessage) {
    // The lists are emptied before a source becomes active, since the service answers from this
    // fixture.
    pf::RadioServiceStandIn::shared().editFixture([](V& fixture) {
        fixture.setObjectForKey(V::array(), "history");
        fixture.setObjectForKey(V::array(), "wishList");
    });
    auto history = pf::make<KRXRadioHistoryDataSource>(rig->client, pf::IWeak<KRXRadioHistoryControllerInterface>(screen));
    history->setActive(true);
    ASSERT_TRUE(answered(history));
    EXPECT_TRUE(showsIcon());
    EXPECT_EQ(listMessage(), "RadioHistoryNoRecentItems");
    // The wish list below uses the same view, so the history's message must be gone before the
    // next one can be told apart from it.
    history->setActive(false);
    EXPECT_EQ(listMessage(), "") << "leaving the tab takes the message away";

    auto wishList = pf::make<KRXRadioWishListDataSource>(rig->client, pf::IWeak<KRXRadioHistoryControllerInterface>(screen));
    wishList->setActive(true);
    ASSERT_TRUE(answered(wishList));
    // An empty wish list leaves no section data at all, rather than one section without tracks.
    EXPECT_FALSE(wishList->wishListSectionData());
    EXPECT_EQ(listMessage(), "RadioHistoryNoWishListItems");
}

TEST_F(KRXRadioHistoryDataSources, TheWishListAsksAtEachVisitAndTakesRemovalsOutInPlace) {
    auto wishList = pf::make<KRXRadioWishListDataSource>(rig->client, pf::IWeak<KRXRadioHistoryControllerInterface>(screen));
    wishList->setActive(true);
    EXPECT_TRUE(screen->view->showListSpinner());
    ASSERT_TRUE(answered(wishList));
    ASSERT_TRUE(wishList->wishListSectionData());
    auto section = (*wishList->wishListSectionData())[0];
    // The wish list is a single section without a name, unlike the history's "Today".
    EXPECT_FALSE(section->name());
    ASSERT_EQ(section->tracks().count(), 1u);
    wishList->setActive(false);
    wishList->setActive(true);
    EXPECT_FALSE(screen->view->showListSpinner()) << "the spinner shows the first time only";
    ASSERT_TRUE(answered(wishList));
    // Two visits make two requests although nothing changed between them.
    EXPECT_EQ(requests("RadioGetWishListRequest"), 2u);

    // A removal of a track not on the list changes nothing and asks nothing.
    ASSERT_NO_FATAL_FAILURE(removeFromWishList(track(4242)));
    // The helper returns only after the update has finished, so a reload caused by the removal
    // would be seen here.
    EXPECT_FALSE(wishList->itemsQuery());
    EXPECT_EQ((*wishList->wishListSectionData())[0]->tracks().count(), 1u);

    // Removing the last one shows the empty view, still without a query.
    auto listed = (*wishList->wishListSectionData())[0]->tracks()[size_t(0)].objectValueAs<KRXDataItem>();
    ASSERT_TRUE(listed);
    // Earlier loads have already raised the counter, so the removal is measured as a difference of
    // exactly one.
    int focusBefore = screen->focusUpdates;
    ASSERT_NO_FATAL_FAILURE(removeFromWishList(listed));
    EXPECT_FALSE(wishList->itemsQuery());
    EXPECT_FALSE(wishList->wishListSectionData());
    EXPECT_EQ(listMessage(), "RadioHistoryNoWishListItems");
    EXPECT_EQ(screen->focusUpdates, focusBefore + 1);
    // Still the two requests of the two visits: the removal was applied to the sections already
    // held.
    EXPECT_EQ(requests("RadioGetWishListRequest"), 2u);

    // Any other wish-list change asks again while shown.
    post(V::dictionary({{kKRXDataClientDataWishListChanged, true}}));
    // This notice says only that the list changed and names no track, so there is nothing to take
    // out in place and the source has to ask.
    EXPECT_TRUE(wishList->itemsQuery());
    ASSERT_TRUE(answered(wishList));
}

}  // namespace
