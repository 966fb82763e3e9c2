// The cloud photo actions (menu items handed to the selection handler) against a data client whose
// queries the test answers, and the shared album and like texts, in the shipped texts.
#include "photos/KRXHalvernSelectionHandler.h"
#include "photos/KRXHalvernUtils.h"

#include "photos/KRXHalvernDataClient.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataQuery.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/photos/CloudRootScreens.h"
#include "tests/photos/HalvernTestSupport.h"
#include "tests/photos/HeldQueriesClient.h"
#include "tests/photos/ShippedStrings.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <gtest/gtest.h>

namespace {

using phototest::HeldQueriesClient;
using Handler = KRXHalvernSelectionHandler;

// Fixture for the whole file. Each test sends a menu item through the real selection handler and
// then reads what came out: queries kept by the client, notifications gathered in results, or
// changed settings. No query is answered until a test calls answer, so the state between request
// and reply can be checked.
class KRXHalvernActionsTest : public ShippedStringsTest {
protected:
    // The two data objects are built on the client, which is how the handler finds where to send a
    // change. Album S is of the subscribed type, and its ID is the S that the screen saver test
    // later reads back.
    void SetUp() override {
        loadShippedStrings();
        // A raw pointer to a member of this fixture goes into a shared slot, so TearDown has to
        // reset the slot before the fixture is destroyed.
        KRXScreenSaverArchiverInterface::setShared(&archiver);
        client = pf::make<HeldQueriesClient>("cloud photos", kKRXDataClientTypeCloudPhotos);
        client->connect();
        photo = phototest::dataObject<KRXDataItem>(client, {{kKRXDataPropertyID, pf::Value("p1")}});
        album = phototest::cloudCollection(client, "S", kKRXDataPropertyFotorillSubscribedCollectionType);
        // The block captures this and writes to results. It has to be unregistered in TearDown, or
        // a later notification would write into a destroyed fixture.
        observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            Handler::kMembershipQueryResultsNotification, nullptr, nullptr,
            [this](pf::Notification* notification) { results.push_back(notification->userInfo()); });
    }
    void TearDown() override {
        pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
        KRXScreenSaverArchiverInterface::setShared(nullptr);
        client->forgetQueries();
        ShippedStringsTest::TearDown();
    }
    // Builds a fresh control from an identifier and a target, as a menu would, and returns the
    // handler's own answer. That answer is not plain success: ShowInAlbum returns false after
    // doing its work, and a declined screen saver question returns true.
    bool handle(const char* identifier, const pf::Value& target) {
        auto item = GXMenuItem::control();
        item->setIdentifier(identifier);
        item->setObject(target);
        return Handler::selectionHandler()->handleSelectionForControl(*item);
    }
    // The one target of a query's assets filter.
    static pf::Ref<pf::Object> target(const KRXDataQuery& query) {
        // A filter with no target or with several gives null, which can't equal the item a test
        // expects, so the comparison also proves that exactly one asset is addressed.
        auto targets = query.filterValueForProperty(kKRXDataPropertyAssets).arrayValue();
        return targets.size() == 1 ? targets[0].objectValueAs<pf::Object>() : nullptr;
    }
    // Reads the choice back from the settings rather than from the archiver, so it shows what was
    // really stored.
    pf::Value screenSaverID() {
        return KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive().objectForKey("id");
    }

    phototest::IDArchiver archiver;
    pf::Ref<HeldQueriesClient> client;
    pf::Ref<KRXDataItem> photo;
    pf::Ref<KRXDataCollection> album;
    pf::Ref<pf::Object> observer;
    // The userInfo of each membership notification, in order of arrival. A successful change adds
    // a null value, so the size counts announcements, not failures.
    std::vector<pf::Value> results;
};

// Runs each action three times: with a proper target, with no target, and with a target that lacks
// a client. Only the first may leave a query behind.
TEST_F(KRXHalvernActionsTest, ChangesGoToTheItemsClientAsOneQueryEach) {
    struct Row {
        const char* identifier;
        bool onAlbum;
        // The two delete rows expect 14 and carry no property. The five rows that change a
        // property expect 15 and name the property with its new value.
        int32_t queryType;
        const char* key;  // what the query carries, when anything
        pf::Value value;
    } rows[] = {
        {Handler::kDeletePhoto, false, 14, nullptr, {}},
        {Handler::kDeleteFotorill, true, 14, nullptr, {}},
        {Handler::kLike, false, 15, kKRXDataPropertyLiked, pf::Value(true)},
        {Handler::kRemoveLike, false, 15, kKRXDataPropertyLiked, pf::Value(false)},
        {Handler::kAcceptInvitation, true, 15, kKRXDataPropertyFotorillCollectionType,
         pf::Value(kKRXDataPropertyFotorillSubscribedCollectionType)},
        {Handler::kRejectInvitation, true, 15, kKRXDataPropertyFotorillCollectionType,
         pf::Value(kKRXDataPropertyFotorillRejectedCollectionType)},
        {Handler::kUnsubscribeFotorill, true, 15, kKRXDataPropertyFotorillCollectionType,
         pf::Value(kKRXDataPropertyFotorillUnsubscribedCollectionType)},
    };
    for (const Row& row : rows) {
        // Starts each row with an empty list, so the size of one below counts this row's query
        // alone.
        client->forgetQueries();
        // Both branches are converted to the base reference because the conditional operator needs
        // a common type for album and photo.
        pf::Ref<KRXDataObject> item = row.onAlbum ? pf::Ref<KRXDataObject>(album) : pf::Ref<KRXDataObject>(photo);
        EXPECT_TRUE(handle(row.identifier, phototest::object(item))) << row.identifier;
        // Has to be an ASSERT: the next line indexes the list and would read past its end if
        // nothing had been sent.
        ASSERT_EQ(1u, client->queries.size()) << row.identifier;
        const KRXDataQuery& query = *client->queries[0];
        EXPECT_EQ(row.queryType, query.queryType()) << row.identifier;
        EXPECT_EQ(pf::Ref<pf::Object>(item), target(query)) << row.identifier;
        if (row.key) {
            EXPECT_EQ(row.value, query.objectForKey(row.key)) << row.identifier;
        }

        // Without an object, or with one that has no data client, nothing is sent.
        client->forgetQueries();
        EXPECT_FALSE(handle(row.identifier, pf::Value())) << row.identifier;
        // The collection is made with a null client reference. The handler must notice this and
        // return false instead of calling through it.
        auto orphan = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>());
        EXPECT_FALSE(handle(row.identifier, phototest::object(orphan))) << row.identifier;
        EXPECT_TRUE(client->queries.empty()) << row.identifier;
    }
    // The target is valid in both calls, so the refusal can only come from the identifier: one is
    // unknown, the other is written all in lower case.
    EXPECT_FALSE(handle("KRXHalvernActionItemSomethingElse", phototest::object(album)));
    EXPECT_FALSE(handle("krxhalvernactionitemlike", phototest::object(photo)));
    EXPECT_TRUE(client->queries.empty());
}

TEST_F(KRXHalvernActionsTest, MembershipResultsAreAnnouncedWithTheErrorOfAFailure) {
    ASSERT_TRUE(handle(Handler::kAcceptInvitation, phototest::object(album)));
    // The notification belongs to the reply, not to the request, so the query has to be answered
    // before anything can appear in results.
    client->answer(client->queries.back(), {});
    ui().settle();
    ASSERT_EQ(1u, results.size());
    EXPECT_TRUE(results[0].isNull());

    ASSERT_TRUE(handle(Handler::kRejectInvitation, phototest::object(album)));
    // The error is put on the query before it is answered, because the outcome is judged when the
    // answer arrives.
    client->queries.back()->setError(pf::Error::withDescription("test", 5, "No network"));
    client->answer(client->queries.back(), {});
    ui().settle();
    ASSERT_EQ(2u, results.size());
    auto error = results[1].objectForKey("error").objectValueAs<pf::Error>();
    ASSERT_TRUE(error);
    EXPECT_EQ("No network", error->localizedDescription());
    // A failure also names the collection type that was asked for, so an observer can tell which
    // change did not go through.
    EXPECT_EQ(pf::Value(kKRXDataPropertyFotorillRejectedCollectionType), results[1].objectForKey("updatedZFCollectionType"));
}

TEST_F(KRXHalvernActionsTest, UnsubscribingWithConfirmationAsksFirst) {
    for (bool confirm : {false, true}) {
        client->forgetQueries();
        // The key presses are handed over before the handler is called, since handle returns only
        // once the question has been decided.
        whileModal([&] {
            EXPECT_NE(std::string::npos, ui().dump().find(pf::format(localizedStoreString("FotorillUnsubscribeAlertMessage"), "Album S")));
            // The confirming button has the focus at first: Select alone agrees, while Down and
            // then Select declines. Declining makes handle return false and sends no query.
            if (!confirm) ui().press(kGXRemoteDownButton);
            ui().press(kGXRemoteSelectButton);
        });
        EXPECT_EQ(confirm, handle(Handler::kUnsubscribeFotorillWithUserConfirmation, phototest::object(album))) << confirm;
        ASSERT_EQ(confirm ? 1u : 0u, client->queries.size()) << confirm;
        if (confirm) {
            EXPECT_EQ(pf::Value(kKRXDataPropertyFotorillUnsubscribedCollectionType),
                      client->queries[0]->objectForKey(kKRXDataPropertyFotorillCollectionType));
        }
    }
}

TEST_F(KRXHalvernActionsTest, UsingACollectionAsScreenSaverAsksOnlyWhenTold) {
    EXPECT_TRUE(handle(Handler::kUseForScreensaver, phototest::object(album)));
    EXPECT_EQ(pf::Value("S"), screenSaverID());

    // Has another ID than the album already stored, so a changed setting can be told from an
    // untouched one.
    auto other = phototest::cloudCollection(client, "A", kKRXDataPropertyFotorillSharedCollectionType);
    whileModal([&] {
        ui().press(kGXRemoteDownButton);  // "No"
        ui().press(kGXRemoteSelectButton);
    });
    // Declining still returns true here, unlike the unsubscribe question. Only the stored ID,
    // still S, shows that the answer was respected.
    EXPECT_TRUE(handle(Handler::kUseForScreensaverWithUserConfirmation, phototest::object(other)));
    EXPECT_EQ(pf::Value("S"), screenSaverID());
    whileModal([&] { ui().press(kGXRemoteSelectButton); });
    EXPECT_TRUE(handle(Handler::kUseForScreensaverWithUserConfirmation, phototest::object(other)));
    EXPECT_EQ(pf::Value("A"), screenSaverID());
    // Nothing to use: nothing happens, and the menu may go.
    EXPECT_TRUE(handle(Handler::kUseForScreensaver, pf::Value()));
    EXPECT_EQ(pf::Value("A"), screenSaverID());
}

TEST_F(KRXHalvernActionsTest, ShowInAlbumAnnouncesThePhotoAndKeepsTheMenu) {
    pf::Ref<pf::Object> shown;
    // The block captures a local by reference, so the observer is removed within this test, before
    // shown goes out of scope.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        Handler::kShowInAlbumNotification, nullptr, nullptr,
        [&](pf::Notification* notification) { shown = pf::Ref<pf::Object>(notification->object()); });
    // False is the expected result even though the notification is posted: it keeps the menu open.
    // There is no settling before shown is read, so the notification must arrive during the call.
    EXPECT_FALSE(handle(Handler::kShowInAlbum, phototest::object(photo)));
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    EXPECT_EQ(pf::Ref<pf::Object>(photo), shown);
}

TEST_F(KRXHalvernActionsTest, SigningOutRemovesTheAccountAndTurnsBothFeaturesOff) {
    vtest::CloudAccountManager accounts;
    vtest::signInCloudAccount(accounts, "123", "http://127.0.0.1:9/");
    auto settings = KRXSettingsFacade::sharedInstance();
    // Both features are switched on first, so that finding them off afterwards proves that signing
    // out did it.
    settings->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeaturePersonalStream, true);
    settings->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeatureSharedAlbums, true);
    // Signing out works without a target, unlike the actions that change a photo or an album.
    EXPECT_TRUE(handle(Handler::kSignOut, pf::Value()));
    EXPECT_FALSE(accounts.currentAccount());
    EXPECT_FALSE(settings->isParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeaturePersonalStream));
    EXPECT_FALSE(settings->isParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeatureSharedAlbums));
}

TEST_F(KRXHalvernActionsTest, LikeTitlesCountTheUsersOwnLikeApartFromTheNames) {
    const std::vector<std::string> three{"Ann", "Ben", "Cal"};
    struct Row {
        bool liked;
        // The total number of likes, including the user's own when liked is true. The text is
        // chosen from the likes of others: with liked and n = 2 there is one other, hence the
        // OneMore text, although three names are listed.
        int64_t n;
        std::vector<std::string> names;
        const char* key;
        std::string first;
        // Either the last name or a remaining count. The count is n, less one for the user's own
        // like, less the listed names: 6 - 1 - 3 = 2. It isn't clamped, so n = 2 with three names
        // gives 2 - 1 - 3 = -2. When the names cover all the other likes, as for n = 4, Cal is
        // split off instead.
        pf::Value second;
    } rows[] = {
        {true, 1, {}, "FotorillYouLikeTitle", "", pf::Value(int64_t(0))},
        {true, 2, three, "FotorillYouAndOneMoreLikeTitle", "Ann, Ben, Cal", pf::Value(int64_t(-2))},
        {true, 4, three, "FotorillYouAndOthersLikeTitle", "Ann, Ben", pf::Value("Cal")},
        {true, 6, three, "FotorillYouOthersAndMoreLikeTitle", "Ann, Ben, Cal", pf::Value(int64_t(2))},
        {false, 0, {}, "FotorillLikeTitle", "", pf::Value(int64_t(0))},
        {false, 1, {"Ann"}, "FotorillLikeAndOneLikeTitle", "Ann", pf::Value(int64_t(0))},
        {false, 3, three, "FotorillLikeAndOthersLikeTitle", "Ann, Ben", pf::Value("Cal")},
        {false, 5, three, "FotorillLikeAndOthersWithMoreLikeTitle", "Ann, Ben, Cal", pf::Value(int64_t(2))},
    };
    for (const Row& row : rows) {
        pf::Value users = pf::Value::array();
        for (const auto& name : row.names) users.append(pf::Value::dictionary({{kKRXDataPropertyFullName, name}}));
        auto liked = phototest::dataObject<KRXDataItem>(client, {{kKRXDataPropertyLiked, pf::Value(row.liked)},
                                                                 {kKRXDataPropertyLikesCount, pf::Value(row.n)},
                                                                 {kKRXDataPropertyUsersWhoLikeThisItem, users}});
        const std::string format = localizedStoreString(row.key);
        // A missing text would come back as its own key. Without this check, both sides of the
        // comparison below could be that key and the row would pass without testing anything.
        ASSERT_NE(row.key, format) << "no shipped text for " << row.key;
        // The kind of second decides the argument type given to the format, string or integer, so
        // the conversion matches the placeholder.
        const std::string expected = row.second.isString() ? pf::format(format, row.first, row.second.stringValue())
                                                           : pf::format(format, row.first, row.second.intValue());
        EXPECT_EQ(expected, KRXHalvernUtils::likeButtonTitleForItem(liked.get())) << row.key << " n=" << row.n;
    }
}

TEST_F(KRXHalvernActionsTest, AlbumTextsFollowTheKindAndTheSubscribers) {
    const pf::Value created(pf::Date::dateWithTimeIntervalSince1970(1400000000.0));
    auto dated = phototest::dataObject<KRXDataItem>(client, {{kKRXDataPropertyDateCreated, created}});
    auto undated = phototest::dataObject<KRXDataItem>(client, {});
    // Subscribers are plain strings, whereas the users who like an item are dictionaries with a
    // full name.
    auto subscribers = [](std::vector<std::string> names) {
        pf::Value list = pf::Value::array();
        for (auto& name : names) list.append(name);
        return list;
    };
    auto text = [](const char* key, auto... values) { return pf::format(localizedStoreString(key), values...); };
    struct Row {
        const char* type;
        // Shared albums name the first subscriber and count the rest, so three names give Ann and
        // 2. Subscribed albums name the owner and leave one subscriber out of the count, so four
        // names give Owen and 3, and a single one gives the owner alone.
        pf::Value subscribers;
        // The other kinds depend on this item: with a creation date the text shows date and time,
        // without a date there is no text, and without an item the message about an empty album
        // appears.
        pf::Value primary;
        // No value means that no text is returned at all, which is different from an empty string.
        std::optional<std::string> expected;
    } rows[] = {
        {kKRXDataPropertyFotorillSharedCollectionType, {}, {}, text("FotorillNoSubscriberDescription")},
        {kKRXDataPropertyFotorillSharedCollectionType, subscribers({"Ann"}), {}, text("FotorillSingleSubscriberDescription", "Ann", int64_t(0))},
        {kKRXDataPropertyFotorillSharedCollectionType, subscribers({"Ann", "Ben"}), {},
         text("FotorillMultipleSubscribersDescriptionSingular", "Ann", "Ben")},
        {kKRXDataPropertyFotorillSharedCollectionType, subscribers({"Ann", "Ben", "Cal"}), {},
         text("FotorillMultipleSubscribersDescriptionPlural", "Ann", int64_t(2))},
        {kKRXDataPropertyFotorillSubscribedCollectionType, subscribers({"Ann"}), {}, text("FotorillSubscribedDescriptionFormat", "Owen")},
        {kKRXDataPropertyFotorillSubscribedCollectionType, subscribers({"Ann", "Ben"}), {},
         text("FotorillSubscribedDescriptionOneOtherFormat", "Owen")},
        {kKRXDataPropertyFotorillSubscribedCollectionType, subscribers({"Ann", "Ben", "Cal", "Dee"}), {},
         text("FotorillSubscribedDescriptionNOthersFormat", "Owen", int64_t(3))},
        {kKRXDataPropertyFotorillLegacyCollectionType, {}, phototest::object(dated),
         text("FotorillDateFormat", stringForGeneralDisplay(created.dateValue()), stringForDisplayingTime12H(created.dateValue()))},
        {kKRXDataPropertyFotorillRecentsCollectionType, {}, phototest::object(undated), std::nullopt},
        {kKRXDataPropertyFotorillLegacyCollectionType, {}, {}, localizedStoreString("NoPhotosInAlbumMessage")},
        {kKRXDataPropertyFotorillInvitationCollectionType, {}, {}, localizedStoreString("NoPhotosInAlbumMessage")},
    };
    for (const Row& row : rows) {
        // The owner's name is set on every collection, so the rows for other kinds also show that
        // it stays out of their texts.
        auto collection = phototest::cloudCollection(client, "x", row.type, 0,
                                                     {{kKRXDataPropertyFotorillSubscribers, row.subscribers},
                                                      {kKRXDataPropertyCollectionPrimaryItem, row.primary},
                                                      {kKRXDataPropertyFullName, pf::Value("Owen")}});
        EXPECT_EQ(row.expected, KRXHalvernUtils::detailedTextForStream(collection.get()))
            << row.type << " " << row.subscribers.count();
    }
}

TEST_F(KRXHalvernActionsTest, TheCommentsHintIsShownAsOftenAsTheCounterAllows) {
    // Sets the starting value explicitly. From 2, the first two calls return true and use the
    // counter up; the fourth call shows that it stays exhausted and neither wraps nor refills.
    KRXHalvernUtils::setCommentsScreenTransitionInstructionsDisplayCount(2);
    EXPECT_TRUE(KRXHalvernUtils::decrementCommentsScreenTransitionInstructionsDisplayCount());
    EXPECT_TRUE(KRXHalvernUtils::decrementCommentsScreenTransitionInstructionsDisplayCount());
    EXPECT_FALSE(KRXHalvernUtils::decrementCommentsScreenTransitionInstructionsDisplayCount());
    EXPECT_FALSE(KRXHalvernUtils::decrementCommentsScreenTransitionInstructionsDisplayCount());
}

}  // namespace
