// The batch browser screen over a data client whose queries the test answers, in the shipped texts.
#include "photos/KRXHalvernPhotoBatchBrowserController.h"

#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "photos/KRXFullScreenPhotoBrowserController.h"
#include "photos/KRXPhotoBatchBrowserView.h"
#include "photos/KRXPhotoBatchDescriptionView.h"
#include "photos/KRXPhotoBatchView.h"
#include "photos/KRXPhotoCommentCountBadgeView.h"
#include "photos/KRXPhotoMetadataCommentView.h"
#include "photos/KRXPhotoMetadataViewConfigurator.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/photos/HalvernTestSupport.h"
#include "tests/photos/HeldQueriesClient.h"
#include "tests/photos/PlaceholderPictures.h"
#include "tests/photos/ShippedStrings.h"
#include "tests/support/TestImages.h"
#include "tests/support/ui/GallerySheet.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using phototest::HeldQueriesClient;
using Controller = KRXHalvernPhotoBatchBrowserController;
using Results = KRXHalvernPhotoBrowserTemplate::Results;

// The ID albumWith gives its collections and the default parent of a Spec. photo() names this
// album "Trip" and any other "Beach", so changing the album ID alone makes a photo come from
// elsewhere.
constexpr const char* kAlbum = "album-7";

// Archives a cloud photo collection as its identifier, as the screen saver's archiver names one.
class ArchiverDouble final : public KRXScreenSaverArchiverInterface {
public:
    // The cast yields null both for no collection and for an object of another kind; either is
    // archived as "other" without an ID.
    pf::Value archiveForCollectionCustomKeys(pf::Object* collection, const pf::Value&) override {
        auto* shown = dynamic_cast<KRXDataCollection*>(collection);
        if (!shown) return pf::Value::dictionary({{"type", "other"}});
        return pf::Value::dictionary(
            {{"type", KRXScreenSaverArchiverTypeHalvern}, {"id", shown->valueForProperty(kKRXDataPropertyID)}});
    }
    std::string screenSaverTypeFromArchive(const pf::Value& archive) override {
        return archive.objectForKey("type").stringValue();
    }
    // An archive of type "other" holds no ID, so the answer is nullopt rather than an empty string
    // that could be mistaken for one.
    std::optional<std::string> screenSaverCollectionIDFromArchive(const pf::Value& archive) override {
        const pf::Value& id = archive.objectForKey("id");
        return id.isString() ? std::optional<std::string>(id.stringValue()) : std::nullopt;
    }
    pf::Ref<KRXDataQuery> newItemsQueryForCollection(const pf::Value&) override { return nullptr; }
};

// Day 0 is the start of 2014 in UTC and a larger number is later. Negative numbers work too:
// day(-20000) falls before 1970, since day 0 is itself only 16071 days after it.
pf::Value day(int n) { return pf::Value(pf::Date::dateWithTimeIntervalSince1970(1388534400.0 + 86400.0 * n)); }

// Text, author and date are the same for every comment, so only the ID and the type can influence
// a count; what comes after the last read one follows from the place in the list, not from the
// date.
pf::Value comment(const std::string& id, const char* type) {
    return pf::Value::dictionary({{kKRXDataPropertyDescription, "Lovely"},
                                  {kKRXDataPropertyFullName, "Cy Young"},
                                  {kKRXDataPropertyFotorillCommentType, type},
                                  {kKRXDataPropertyID, id},
                                  {kKRXDataPropertyDateCreated, day(0)}});
}
const char* const kLike = kKRXDataPropertyFotorillLikeCommentType;
const char* const kRegular = kKRXDataPropertyFotorillRegularCommentType;
const char* const kCaption = kKRXDataPropertyFotorillCaptionCommentType;

std::vector<std::string> ids(const Results& photos) {
    std::vector<std::string> list;
    for (const auto& photo : photos) list.push_back(photo->valueForProperty(kKRXDataPropertyID).stringValue());
    return list;
}
// Each value must hold a KRXDataItem: a failed cast would give a null reference, which the other
// overload dereferences.
std::vector<std::string> ids(const std::vector<pf::Value>& photos) {
    Results items;
    for (const auto& value : photos) items.push_back(value.objectValueAs<KRXDataItem>());
    return ids(items);
}
std::vector<std::string> batchIDs(const std::vector<pf::Ref<KRXHalvernPhotoBatch>>& batches) {
    std::vector<std::string> list;
    for (const auto& batch : batches) list.push_back(batch->ID);
    return list;
}
std::vector<std::string> texts(const GXPhotoBrowserHeaderControl::Buttons& buttons) {
    std::vector<std::string> list;
    for (const auto& button : buttons) list.push_back(button->text());
    return list;
}

// Drives the screen by hand over a client whose queries stay open until a test answers them.
// pushAndLoad shows the screen and answers its first fetch; reloadWith posts a change of the
// album's photos and answers the fetch that follows; postPhotoChange hands over one changed photo
// without answering anything. Each of these settles the interface before it returns, so a test can
// read the screen's state at once. Photos and albums are built anew on each call, which means that
// two objects with the same ID stand for an old and a new copy of one thing.
class KRXHalvernPhotoBatchBrowserTest : public ShippedStringsTest {
protected:
    void SetUp() override {
        loadShippedStrings();
        KRXScreenSaverArchiverInterface::setShared(&archiver);
        library = pf::make<HeldQueriesClient>("cloud photos", kKRXDataClientTypeCloudPhotos);
        library->connect();
    }
    // The archiver is a member of this fixture and is shared by address, so the shared pointer is
    // cleared before the object goes away.
    void TearDown() override {
        KRXScreenSaverArchiverInterface::setShared(nullptr);
        library->forgetQueries();
        ShippedStringsTest::TearDown();
    }

    // Describes a photo by the properties it should have. A member left null is not set on the
    // photo at all, so a test can tell a missing property from one that is false or zero.
    struct Spec {
        explicit Spec(std::string id, std::optional<std::string> batch = std::nullopt, pf::Value created = {})
            : id(std::move(id)), batch(std::move(batch)), created(std::move(created)) {}
        std::string id;
        std::optional<std::string> batch;
        pf::Value created;  // the batch's creation value
        bool video = false;
        pf::Value comments;
        // The ID of the last comment read, not a date; comments behind it in the list count as
        // unread.
        pf::Value lastRead;
        // Held as a value rather than a bool or a number, as is the count below, so that a test
        // can also deliver the wrong type, such as the text "yes" or "2".
        pf::Value fresh;       // the new-content flag
        pf::Value total;       // the comment count
        std::string album = kAlbum;
        pf::Size size{1500, 1000};
    };
    pf::Ref<KRXDataItem> photo(const Spec& spec) {
        auto made = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(library));
        auto set = [&](pf::Value value, const char* property) {
            if (!value.isNull()) made->setValueWithoutTransactionForProperty(std::move(value), property);
        };
        set(pf::Value(spec.id), kKRXDataPropertyID);
        // Without a batch the property stays unset, which leads to the shared "defaultID" batch;
        // an empty string would be a batch ID of its own.
        if (spec.batch) set(pf::Value(*spec.batch), kKRXDataPropertyFotorillBatchID);
        set(spec.created, kKRXDataPropertyFotorillBatchCreationDate);
        set(pf::Value(pf::Ref<pf::Object>(spec.video ? kKRXDataTypeVideoClip : kKRXDataTypePhoto)), kKRXDataPropertyMediaType);
        set(pf::Value(spec.album), kKRXDataPropertyParentContainerID);
        set(pf::Value(spec.album == kAlbum ? "Trip" : "Beach"), kKRXDataPropertyCollectionName);
        set(spec.comments, kKRXDataPropertyComments);
        set(spec.lastRead, kKRXDataPropertyLastAccessedItem);
        set(spec.fresh, kKRXDataPropertyHasNewContent);
        set(spec.total, kKRXDataPropertyTotalCommentCount);
        set(pf::valueWithSize(spec.size), kKRXDataPropertyAssetImageSize);
        return made;
    }
    // Short form for a plain photo: the last argument is a day number for day(), not a timestamp.
    pf::Ref<KRXDataItem> photo(const std::string& id, const std::string& batch, int date) {
        return photo(Spec{id, batch, day(date)});
    }
    // Each call makes a new collection with the same ID, as a service does when it delivers a
    // fresh copy. Without a type the property stays unset and the collection counts as a plain
    // album.
    pf::Ref<KRXDataCollection> albumWith(const Results& photos, const char* type = nullptr) {
        auto made = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(library));
        made->setValueWithoutTransactionForProperty(pf::Value(kAlbum), kKRXDataPropertyID);
        made->setValueWithoutTransactionForProperty(pf::Value("Trip"), kKRXDataPropertyName);
        made->setValueWithoutTransactionForProperty(pf::Value(int64_t(photos.size())), kKRXDataPropertyCollectionCount);
        if (type) made->setValueWithoutTransactionForProperty(pf::Value(type), kKRXDataPropertyFotorillCollectionType);
        pf::Value::Array items;
        for (const auto& p : photos) items.emplace_back(pf::Ref<pf::Object>(p));
        made->setValueWithoutTransactionForProperty(pf::Value(items), kKRXDataPropertyCollectionMediaItems);
        return made;
    }
    // Over a root screen labelled as the cloud photo root screen, loaded with the album's photos.
    void pushAndLoad(const Results& photos, const char* type = nullptr) {
        album = albumWith(photos, type);
        // Only the first call in a test pushes the root. A test that removes its screen and loads
        // another one goes back to this root, so the stack does not grow with each load.
        if (ui().stack().count() == 0) {
            auto rootScreen = pf::make<GXViewController>();
            rootScreen->addLabel(Controller::kRootControllerLabel);
            ui().pushController(rootScreen);
        }
        screen = Controller::controllerForCollectionDataClient(album, library);
        ui().pushController(screen);
        // Gives the screen the chance to send its fetch, without which the assertion in
        // answerLatest would find no query to answer.
        ui().runUntilIdle();
        answerLatest(photos, type);
    }
    void answerLatest(const Results& photos, const char* type = nullptr) {
        auto fetches = library->queriesOfType(kKRXDataQueryTypeCollections);
        // A failed assertion leaves only this helper, not the test that called it, so the checks
        // that follow in the test still run.
        ASSERT_FALSE(fetches.empty());
        // Answers the newest fetch, since after a reload the list may still hold older ones.
        library->answer(fetches.back(), {pf::Value(pf::Ref<pf::Object>(albumWith(photos, type)))});
        ui().settle();
    }
    // The album's photos changed and the service delivers the new copy.
    void reloadWith(const Results& photos) {
        postChange(pf::Value::dictionary(
            {{kKRXDataPropertyID, kAlbum},
             {kKRXDataPropertyDataClientDataUpdateChangedProperties, pf::Value::array({kKRXDataPropertyCollectionMediaItems})}}));
        answerLatest(photos);
    }
    void postChange(pf::Value changed, pf::Value deleted = {}) {
        // The user info is nested: the part for changed or deleted data sits in a dictionary under
        // the data info key. A null argument leaves its part out, so a plain deletion carries no
        // empty change.
        pf::Value info = pf::Value::dictionary();
        if (!changed.isNull()) info.setObjectForKey(changed, kKRXDataPropertyDataClientDataUpdateDataChanged);
        if (!deleted.isNull()) info.setObjectForKey(deleted, kKRXDataPropertyDataClientDataUpdateDataDeleted);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            kKRXDataClientDataUpdateNotification, library.get(), pf::Value::dictionary({{kKRXDataClientDataUpdateDataInfo, info}}));
        ui().settle();
    }
    // One photo of the album changed.
    void postPhotoChange(const pf::Ref<KRXDataItem>& item, std::vector<std::string> properties) {
        // The notification carries the new copy of the photo beside the names of the changed
        // properties, so the screen can patch itself without a fetch.
        pf::Value names = pf::Value::array();
        for (const auto& name : properties) names.append(name);
        postChange(pf::Value::dictionary({{kKRXDataPropertyParentContainerID, kAlbum},
                                          {kKRXDataPropertyID, item->valueForProperty(kKRXDataPropertyID)},
                                          {kKRXDataPropertyDataClientDataUpdateChangedProperties, names},
                                          {kKRXDataPropertyDataItem, pf::Value(pf::Ref<pf::Object>(item))}}));
    }
    // The selection as (batch, photo) IDs.
    std::pair<std::string, std::string> selection() {
        const int32_t b = screen->selectedBatchIndex();
        // The sign is tested before the conversion, because a negative index turned into size_t
        // would become huge. No selected batch gives two empty strings; a batch without a selected
        // photo gives its ID and an empty string.
        if (b < 0 || size_t(b) >= screen->photoBatches().size()) return {"", ""};
        const auto& batch = screen->photoBatches()[size_t(b)];
        const int32_t p = batch->selectedIndex;
        return {batch->ID, p >= 0 && size_t(p) < batch->photos.size()
                               ? batch->photos[size_t(p)]->valueForProperty(kKRXDataPropertyID).stringValue()
                               : ""};
    }
    KRXPhotoBatchDescriptionView* caption(uint32_t batch) {
        // The view is kept in a member because the caller gets a bare pointer into it. The next
        // call replaces the member, so a caption must be read before another one is asked for.
        made = screen->carouselViewItemAtIndex(*screen->photoBatchBrowserView()->carousel(), batch);
        auto* view = dynamic_cast<KRXPhotoBatchView*>(made.get());
        return view ? dynamic_cast<KRXPhotoBatchDescriptionView*>(view->descriptionView()) : nullptr;
    }
    GXPhotoBrowserHeaderControl::Buttons buttons() { return screen->photoBatchBrowserView()->header()->buttons(); }
    // Needs at least one controller on the stack, as back() of an empty list is undefined.
    pf::Ref<GXController> top() { return ui().stack().controllers().back(); }

    ArchiverDouble archiver;
    pf::Ref<HeldQueriesClient> library;
    pf::Ref<KRXDataCollection> album;
    pf::Ref<Controller> screen;
    pf::Ref<GXControl> made;
};

}  // namespace

TEST_F(KRXHalvernPhotoBatchBrowserTest, BatchesGroupByIDAndSortLatestFirst) {
    struct Case {
        const char* name;
        Results photos;
        std::vector<std::string> batches;
        std::vector<std::string> order;  // the photos as the screen keeps them
    };
    const std::string thisWeek = "KRXDataPropertyLegacyFotorillThisWeekBatchID";
    const std::string lastWeek = "KRXDataPropertyLegacyFotorillLastWeekBatchID";
    const std::string earlier = "KRXDataPropertyLegacyFotorillEarlierBatchID";
    // Like an item of the personal stream, it has its batch ID as its creation value: a text where
    // other photos have a date.
    auto legacy = [&](const std::string& id, const std::string& batch) { return photo(Spec{id, batch, pf::Value(batch)}); };
    // In the second case batch A holds a1 of day 5 and then a2 of day 1. The last photo counts, so
    // A is dated day 1 and falls behind B of day 3, while a1 still comes before a2 inside it. In
    // the fifth case even a date before 1970 ranks ahead of a text, so the two kinds are never
    // compared by value.
    const Case cases[] = {
        {"interleaved",
         {photo("b1", "B", 1), photo("a1", "A", 3), photo("c1", "C", 2), photo("a2", "A", 3), photo("b2", "B", 1),
          photo("c2", "C", 2)},
         {"A", "C", "B"},
         {"a1", "a2", "c1", "c2", "b1", "b2"}},
        {"the last photo dates its batch",
         {photo("a1", "A", 5), photo("b1", "B", 3), photo("a2", "A", 1)},
         {"B", "A"},
         {"b1", "a1", "a2"}},
        {"no batch ID: one batch at the distant past",
         {photo(Spec{"x1"}), photo("a1", "A", 1), photo(Spec{"x2"})},
         {"A", "defaultID"},
         {"a1", "x1", "x2"}},
        {"the personal stream's batches by age",
         {legacy("p1", earlier), legacy("p2", thisWeek), legacy("p3", lastWeek), legacy("p4", thisWeek)},
         {thisWeek, lastWeek, earlier},
         {"p2", "p4", "p3", "p1"}},
        {"dated batches before texts",
         {legacy("p1", thisWeek), photo("a1", "A", -20000)},
         {"A", thisWeek},
         {"a1", "p1"}},
        {"none", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.batches, batchIDs(Controller::_batchesForPhotos(c.photos)));
        // The controller is not pushed, so no screen or fetch takes part. The expected order is
        // the batches laid end to end, each keeping the order in which its photos were delivered.
        auto strip = Controller::controllerForCollectionDataClient(albumWith(c.photos), library);
        EXPECT_EQ(c.order, ids(strip->_sortedResultForResult(c.photos)));
    }
    // A batch without a date is at the distant past; one with a description keeps the first photo's.
    auto batches = Controller::_batchesForPhotos({photo(Spec{"x1", "X"})});
    // This photo has a batch ID but no date, unlike the ones in the table that have neither, so
    // the distant past does not depend on the default batch.
    EXPECT_EQ(pf::Value(pf::Date::distantPast()), batches[0]->modifiedDate);
}

TEST_F(KRXHalvernPhotoBatchBrowserTest, ShowsTheCollectionAndItsBatches) {
    // Delivered as a1, b1, a2 but kept as a1, a2, b1; the photo indexes further down count in the
    // second order.
    pushAndLoad({photo("a1", "A", 3), photo("b1", "B", 1), photo("a2", "A", 3)});
    ASSERT_EQ(screen->photoBatchBrowserView(), screen->view());
    GXPhotoBrowserHeaderControl* header = screen->photoBatchBrowserView()->header();
    EXPECT_TRUE(header->acceptsFocus());
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), batchIDs(screen->photoBatches()));
    EXPECT_EQ(2u, screen->numberOfItemsForCarouselView(*screen->photoBatchBrowserView()->carousel()));
    EXPECT_EQ(0, screen->selectedBatchIndex());
    EXPECT_EQ(0, screen->photoBatchBrowserView()->carousel()->selectedIndex());
    // The header: slideshow and screen saver for a plain album.
    EXPECT_EQ((std::vector<std::string>{GXPhotoBrowserBannerButton::slideshowButton()->text(),
                                         "Use as Screen Saver"}),
              texts(buttons()));
    EXPECT_EQ(KRXFullScreenPhotoBrowserTypeSwitchable, screen->_fullScreenControllerType());

    // The carousel's selection and the screen's are one.
    ui().press(kGXRemoteRightButton);
    // One press of the button reaches batch B, although A holds two photos.
    ui().settle();
    EXPECT_EQ(1, screen->selectedBatchIndex());
    // Now the other way round: the screen is told and the carousel has to follow.
    screen->setSelectedBatchIndex(0);
    ui().settle();
    EXPECT_EQ(0, screen->photoBatchBrowserView()->carousel()->selectedIndex());

    // The focus follows a photo the template names.
    screen->_focusPhotoAtIndex(1);
    // Index 1 is a2, the second photo in the sorted order; by the order of delivery it would have
    // been b1. Index 2 runs past the two photos of A and so lands on the first one of B.
    EXPECT_EQ((std::pair<std::string, std::string>{"A", "a2"}), selection());
    screen->_focusPhotoAtIndex(2);
    EXPECT_EQ((std::pair<std::string, std::string>{"B", "b1"}), selection());
}

TEST_F(KRXHalvernPhotoBatchBrowserTest, SelectionCarriesOverReloads) {
    // Each call makes a new object, so a selection can only be carried over by ID. The days 3, 2
    // and 1 fix the batch order A, B, C whatever photos are left out.
    auto a = [&](int i) { return photo("a" + std::to_string(i), "A", 3); };
    auto b = [&](int i) { return photo("b" + std::to_string(i), "B", 2); };
    auto c = [&](int i) { return photo("c" + std::to_string(i), "C", 1); };
    pushAndLoad({a(1), a(2), a(3), b(1), b(2), c(1)});
    using Sel = std::pair<std::string, std::string>;

    // The selected photo moved within its batch: followed.
    screen->_focusPhotoAtIndex(1);  // a2
    // a2 moves from index 1 to 0; had the index been kept, the selection would now be a1.
    reloadWith({a(2), a(1), a(3), b(1), b(2), c(1)});
    EXPECT_EQ(Sel("A", "a2"), selection());
    EXPECT_EQ(0, screen->selectedBatchIndex());

    // Gone: the same place in the batch, or its last photo past the end.
    screen->_focusPhotoAtIndex(1);  // a1 at 1
    // Without a1 the batch is a2, a3, so the old index 1 now points at a3.
    reloadWith({a(2), a(3), b(1), b(2), c(1)});
    EXPECT_EQ(Sel("A", "a3"), selection());
    // Only a2 is left, index 1 is past the end, and the selection falls back to index 0.
    reloadWith({a(2), b(1), b(2), c(1)});
    EXPECT_EQ(Sel("A", "a2"), selection());

    // The selected batch gone: the same batch index, or the last batch's last photo past the end.
    screen->setSelectedBatchIndex(0);
    // A is gone and B moves up to index 0. Only the batch is checked, not which of its photos is
    // selected.
    reloadWith({b(1), b(2), c(1)});
    EXPECT_EQ(0, screen->selectedBatchIndex());
    EXPECT_EQ("B", selection().first);
    screen->setSelectedBatchIndex(1);  // C
    // Index 1 no longer exists, and the selection takes the last photo, b2, rather than the first
    // one of the remaining batch.
    reloadWith({b(1), b(2)});
    EXPECT_EQ(Sel("B", "b2"), selection());

    // An initial selection wins once, at index 0 of its batch list.
    screen->setInitialSelection(c(1));
    reloadWith({b(1), b(2), c(1)});
    EXPECT_EQ(Sel("C", "c1"), selection());
    // Once used it is cleared; otherwise each later reload would pull the selection back to c1.
    EXPECT_EQ(nullptr, screen->initialSelection());

    // Nothing left: no selection.
    reloadWith({});
    EXPECT_EQ(Controller::kNotFound, screen->selectedBatchIndex());
}

TEST_F(KRXHalvernPhotoBatchBrowserTest, CaptionsCountPhotosVideosOrItems) {
    struct Case {
        const char* name;
        std::vector<bool> videos;
        std::string count;
    };
    // The word depends on the whole batch: one video among two photos is enough to make "3 Items".
    // One and several have texts of their own.
    const Case cases[] = {
        {"one photo", {false}, "1 Photo"},
        {"photos", {false, false, false, false}, "4 Photos"},
        {"one video", {true}, "1 Video"},
        {"videos", {true, true}, "2 Videos"},
        {"mixed", {false, true, false}, "3 Items"},
    };
    Results photos;
    int n = 0;
    for (size_t k = 0; k < std::size(cases); ++k)
        for (bool video : cases[k].videos) {
            // Row k becomes batch "Bk" on day 10 - k, so the latest-first order is the order of
            // the table and caption(k) belongs to row k. The running number keeps the photo IDs
            // distinct across batches.
            Spec spec{"p" + std::to_string(n++), "B" + std::to_string(k), day(10 - int(k))};
            spec.video = video;
            photos.push_back(photo(spec));
        }
    pushAndLoad(photos);
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        KRXPhotoBatchDescriptionView* line = caption(uint32_t(k));
        ASSERT_NE(nullptr, line);
        ASSERT_NE(nullptr, line->dimmedTitle());
        EXPECT_EQ(localizedStoreString("PhotoBatchDescriptionSeparator") + cases[k].count, line->dimmedTitle()->string());
    }
}

TEST_F(KRXHalvernPhotoBatchBrowserTest, CaptionsNameTheDescriptionOrTheDayAndTheOtherAlbum) {
    const std::string sep = "  ·  ";
    // The days 9, 8 and 7 put the first three batches in a known order; behind them come the
    // undated one at the distant past and last the one whose date is a text.
    Spec described{"d1", "D", day(9)};
    auto withDescription = photo(described);
    withDescription->setValueWithoutTransactionForProperty(pf::Value("Birthday"), kKRXDataPropertyFotorillBatchDescription);
    Spec elsewhere{"e1", "E", day(8)};
    elsewhere.album = "album-9";
    Spec undated{"u1", "U"};
    // The creation value is the batch ID itself, as in the personal stream.
    Spec legacy{"l1", "KRXDataPropertyLegacyFotorillThisWeekBatchID",
                pf::Value("KRXDataPropertyLegacyFotorillThisWeekBatchID")};
    pushAndLoad({withDescription, photo(elsewhere), photo(Spec{"h1", "H", day(7)}), photo(undated), photo(legacy)});
    ASSERT_EQ((std::vector<std::string>{"D", "E", "H", "U", "KRXDataPropertyLegacyFotorillThisWeekBatchID"}),
              batchIDs(screen->photoBatches()));

    KRXPhotoBatchDescriptionView* line = caption(0);
    // The description takes the place of the day although the batch has a date as well.
    EXPECT_EQ("Birthday", line->boldTitle()->string());
    EXPECT_EQ(sep + "1 Photo", line->dimmedTitle()->string());
    EXPECT_EQ(pf::Point(0, 0), line->anchorPoint());
    EXPECT_FALSE(line->actions().objectForKey("opacity").isNull());

    line = caption(1);  // from another album: its name before the count
    // A position of 0 means that the title begins with the day's text; what may follow it is left
    // open.
    EXPECT_EQ(0u, line->boldTitle()->string().find(line->dayText(day(8).dateValue())));
    EXPECT_EQ(sep + "Beach, 1 Photo", line->dimmedTitle()->string());
    line = caption(2);  // this album: the count alone
    EXPECT_EQ(sep + "1 Photo", line->dimmedTitle()->string());
    line = caption(3);  // at the distant past: still a date
    ASSERT_NE(nullptr, line->boldTitle());
    // A missing date is shown as the distant past, so a title exists here, unlike in the batch
    // that follows.
    EXPECT_EQ(0u, line->boldTitle()->string().find(line->dayText(pf::Date::distantPast())));
    line = caption(4);  // a text standing for a date is never shown as one
    EXPECT_EQ(nullptr, line->boldTitle());
    EXPECT_EQ("1 Photo", line->dimmedTitle()->string()) << "no separator without a date";
}

TEST_F(KRXHalvernPhotoBatchBrowserTest, PhotoControlsCarryTheirBadgesAndOpenTheFullScreenBrowser) {
    Spec unread{"n1", "A", day(3)};
    unread.total = pf::Value(int64_t(2));
    unread.fresh = pf::Value(true);
    Spec read{"r1", "A", day(3)};
    read.total = pf::Value(int64_t(1));
    read.fresh = pf::Value("yes");  // not a number: false
    Spec wrongCount{"w1", "A", day(3)};
    // A count given as text is not taken for a number, so this photo must get no comment badge at
    // all.
    wrongCount.total = pf::Value("2");
    Spec video{"v1", "A", day(3)};
    video.video = true;
    pushAndLoad({photo(unread), photo(read), photo(wrongCount), photo(video)});
    made = screen->carouselViewItemAtIndex(*screen->photoBatchBrowserView()->carousel(), 0);
    auto* batch = dynamic_cast<KRXPhotoBatchView*>(made.get());
    ASSERT_NE(nullptr, batch);
    EXPECT_EQ(4u, batch->items().size());
    EXPECT_EQ(pf::Size(1500, 1000).width, 1500);

    struct Case {
        size_t index;
        int32_t commentStyle;  // -1: no comment badge
        bool playMark;
    };
    // The indexes follow the delivery, since all four photos share one batch and one day. The flag
    // "yes" leaves photo 1 with the read style, and the video has no count, hence only the play
    // mark.
    const Case cases[] = {{0, KRXPhotoCommentCountBadgeView::kCommentStyleUnread, false},
                          {1, KRXPhotoCommentCountBadgeView::kCommentStyleRead, false},
                          {2, -1, false},
                          {3, -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // A new view for each row: it has no photo views to look at until it has a frame, its
        // blocks are activated and it is laid out, which is why the size is asserted before the
        // index is used.
        pf::Ref<GXControl> control = screen->carouselViewItemAtIndex(*screen->photoBatchBrowserView()->carousel(), 0);
        auto* view = static_cast<KRXPhotoBatchView*>(control.get());
        view->setFrame({0, 0, 1700, 580});
        view->activateBlocksInRect({0, 0, 1700, 580});
        view->layoutSubcontrols();
        ASSERT_GT(view->photoViews().size(), c.index);
        auto* poster = dynamic_cast<GXPosterControl*>(view->photoViews()[c.index].get());
        ASSERT_NE(nullptr, poster);
        // The poster must carry the very object the screen holds, not a copy with the same ID.
        EXPECT_EQ(screen->resultData()[c.index], poster->object().objectValueAs<KRXDataItem>());
        EXPECT_EQ(poster->accessibilityHint(), "FotorillSmallToFullScreenPhotoHint") << "what the reader says to do with it";
        // The comment badge sits at position 1 and the play mark at position 0, so a photo has
        // room for both.
        auto* badge = dynamic_cast<KRXPhotoCommentCountBadgeView*>(poster->badgeAtPosition(1));
        if (c.commentStyle < 0) {
            EXPECT_EQ(nullptr, badge);
        } else {
            ASSERT_NE(nullptr, badge);
            EXPECT_EQ(c.commentStyle, badge->commentStyle());
        }
        EXPECT_EQ(c.playMark, poster->badgeAtPosition(0) != nullptr);
    }

    // Select on the focused photo opens the full-screen browser on all photos, with sound 1.
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    auto browser = screen->fullScreenController();
    ASSERT_NE(nullptr, browser);
    EXPECT_EQ(browser, top());
    EXPECT_EQ(KRXFullScreenPhotoBrowserTypeSwitchable, browser->type());
    EXPECT_EQ(4u, browser->photos().size());
    EXPECT_EQ(std::vector<int32_t>{1}, ui().soundsPlayed());
}

TEST_F(KRXHalvernPhotoBatchBrowserTest, NewCommentsCountRegularCommentsAfterTheLastRead) {
    struct Case {
        const char* name;
        pf::Value comments;
        pf::Value lastRead;
        uint32_t unread;
    };
    // In the first case the last read comment is the like c1, and the two regular ones behind it
    // count. In the second nothing is read, and of three comments only the regular one counts. An
    // ID that is not in the list hides nothing: both comments count as unread.
    const Case cases[] = {
        {"read up to the like",
         pf::Value::array({comment("c1", kLike), comment("c2", kRegular), comment("c3", kRegular)}), pf::Value("c1"), 2},
        {"nothing read: regular ones only",
         pf::Value::array({comment("c1", kRegular), comment("c2", kLike), comment("c3", kCaption)}), pf::Value(), 1},
        {"the last read not found: all regular ones",
         pf::Value::array({comment("c1", kRegular), comment("c2", kRegular)}), pf::Value("gone"), 2},
        {"two, the first read", pf::Value::array({comment("c1", kRegular), comment("c2", kRegular)}), pf::Value("c1"), 1},
        {"all read", pf::Value::array({comment("c1", kRegular), comment("c2", kRegular)}), pf::Value("c2"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spec spec{"p1", "A", day(1)};
        spec.comments = c.comments;
        spec.lastRead = c.lastRead;
        spec.fresh = pf::Value(true);
        auto strip = Controller::controllerForCollectionDataClient(albumWith({}), library);
        // p2 has no new-content flag and must be left out. p1 has it in every case and is listed
        // even where all its comments are read, so the flag picks the photos while the comments
        // only make up the total.
        strip->setResultData({photo(spec), photo(Spec{"p2", "A", day(1)})});
        // Starts at a number that no case expects, so the last case, with 0, passes only if the
        // method really writes the total.
        uint32_t total = 99;
        EXPECT_EQ(std::vector<std::string>{"p1"}, ids(strip->_photosWithNewComments(&total)));
        EXPECT_EQ(c.unread, total);
    }
}

TEST_F(KRXHalvernPhotoBatchBrowserTest, TheNewCommentsButtonComesWithTheFirstAndStays) {
    auto plain = [&](const std::string& id) { return photo(Spec{id, "A", day(1)}); };
    // No last read comment is set, so all of them count as unread. With a count of 0 the photo
    // still has an empty comment list and a flag of false, which differs from a plain photo, where
    // both are missing.
    auto unread = [&](const std::string& id, int count) {
        Spec spec{id, "A", day(1)};
        pf::Value list = pf::Value::array();
        for (int i = 0; i < count; ++i) list.append(comment(id + "-" + std::to_string(i), kRegular));
        spec.comments = list;
        spec.fresh = pf::Value(count > 0);
        spec.total = pf::Value(int64_t(count));
        return photo(spec);
    };
    pushAndLoad({plain("p1"), plain("p2"), plain("p3")});
    EXPECT_EQ(nullptr, screen->commentsButton());
    EXPECT_EQ(2u, buttons().size());

    reloadWith({plain("p1"), unread("p2", 2), plain("p3")});
    ASSERT_NE(nullptr, screen->commentsButton());
    EXPECT_EQ(screen->commentsButton(), buttons().front().get());
    EXPECT_EQ("New Comments (2)", screen->commentsButton()->text());

    // A second photo with new comments joins before the first in the screen's order.
    reloadWith({unread("p1", 1), unread("p2", 2), plain("p3")});
    // The total runs over all listed photos: one comment of p1 and two of p2.
    EXPECT_EQ("New Comments (3)", screen->commentsButton()->text());

    // Select: the comments browser on exactly those photos, with sound 1.
    ASSERT_TRUE(screen->_handleNewCommentsSelection(*screen->commentsButton()));
    ui().settle();
    auto browser = screen->fullScreenController();
    ASSERT_NE(nullptr, browser);
    EXPECT_EQ(KRXFullScreenPhotoBrowserTypeCommentsOnly, browser->type());
    // p2 was the first to get new comments, yet p1 leads, because the list follows the order of
    // the screen and not that of arrival.
    EXPECT_EQ((std::vector<std::string>{"p1", "p2"}), ids(browser->photos()));
    EXPECT_EQ(0, browser->selectedIndex());
    EXPECT_EQ(std::vector<int32_t>{1}, ui().soundsPlayed());
    ui().stack().removeController(browser);
    ui().settle();

    // Read: the count falls to 0, the button and its photos stay, first.
    reloadWith({plain("p1"), unread("p3", 0), plain("p2")});
    // None of the delivered photos has new comments now, so a button that depended on the current
    // count would vanish here.
    ASSERT_NE(nullptr, screen->commentsButton());
    EXPECT_EQ("New Comments (0)", screen->commentsButton()->text());
    EXPECT_EQ(screen->commentsButton(), buttons().front().get());
    EXPECT_EQ(3u, buttons().size());
    EXPECT_TRUE(screen->_handleNewCommentsSelection(*screen->commentsButton()));
    ui().settle();
    // p3 came with an empty comment list and no news, so it has not joined the two photos already
    // listed.
    EXPECT_EQ((std::vector<std::string>{"p1", "p2"}), ids(screen->fullScreenController()->photos()));
    ui().stack().removeController(screen->fullScreenController());
    ui().settle();

    // The collection's order changed: each photo is listed once, in the new order.
    reloadWith({unread("p2", 1), plain("p3"), unread("p1", 1)});
    EXPECT_TRUE(screen->_handleNewCommentsSelection(*screen->commentsButton()));
    ui().settle();
    // p3 stands between the two in the delivery and is still skipped; only the order of the listed
    // ones changes.
    EXPECT_EQ((std::vector<std::string>{"p2", "p1"}), ids(screen->fullScreenController()->photos()));
    ui().stack().removeController(screen->fullScreenController());
    ui().settle();

    // Photos leave the list only with the collection.
    reloadWith({plain("p3")});
    // Neither listed photo is in the collection any more, so the list is empty; the handler
    // reports false and opens nothing.
    EXPECT_FALSE(screen->_handleNewCommentsSelection(*screen->commentsButton()));
    EXPECT_EQ(screen, top());
}

TEST_F(KRXHalvernPhotoBatchBrowserTest, HeaderButtonsFollowTheCollectionAndTheScreenSaver) {
    auto photos = Results{photo("a1", "A", 1)};
    auto facade = KRXSettingsFacade::sharedInstance();
    const std::string slideshow = GXPhotoBrowserBannerButton::slideshowButton()->text();

    // This very collection shows as the screen saver: no screen-saver button.
    facade->setScreenSaverPhotoCollection(albumWith(photos));
    pushAndLoad(photos);
    EXPECT_EQ(std::vector<std::string>{slideshow}, texts(buttons()));
    // Another source: offered again; this one again: gone.
    auto other = albumWith(photos);
    // The copy has the same photos and name and differs in its ID alone, which must be enough to
    // make it another source.
    other->setValueWithoutTransactionForProperty(pf::Value("album-9"), kKRXDataPropertyID);
    facade->setScreenSaverPhotoCollection(other);
    ui().settle();
    ASSERT_EQ((std::vector<std::string>{slideshow, "Use as Screen Saver"}), texts(buttons()));
    EXPECT_EQ("KRXHalvernActionUseForScreensaverWithUserConfirmation", buttons()[1]->identifier());
    EXPECT_EQ(screen->collection(), buttons()[1]->object().objectValueAs<KRXDataCollection>());
    facade->setScreenSaverPhotoCollection(albumWith(photos));
    ui().settle();
    EXPECT_EQ(1u, buttons().size());
    ui().stack().removeController(screen);
    ui().settle();

    // A subscribed album: unsubscribe.
    facade->setScreenSaverPhotoCollection(other);
    pushAndLoad(photos, kKRXDataPropertyFotorillSubscribedCollectionType);
    ASSERT_EQ((std::vector<std::string>{slideshow, "Use as Screen Saver", "Unsubscribe"}), texts(buttons()));
    EXPECT_EQ("kKRXHalvernActionItemUnsubscribeFotorillWithUserConfirmation", buttons()[2]->identifier());
    ui().stack().removeController(screen);
    ui().settle();

    // The legacy personal stream: full screen only, and no comments button even with new ones.
    Spec fresh{"p1", "A", day(1)};
    // One unread regular comment under a set flag would bring up the comments button on a plain
    // album; here the collection's type has to keep it away.
    fresh.comments = pf::Value::array({comment("c1", kRegular)});
    fresh.fresh = pf::Value(true);
    pushAndLoad({photo(fresh)}, kKRXDataPropertyFotorillLegacyCollectionType);
    EXPECT_EQ(KRXFullScreenPhotoBrowserTypeFullScreenOnly, screen->_fullScreenControllerType());
    EXPECT_EQ(nullptr, screen->commentsButton());
    EXPECT_EQ(2u, buttons().size());
}

TEST_F(KRXHalvernPhotoBatchBrowserTest, UpdatesOfOnePhotoPatchItsBatchAndTheOpenBrowser) {
    pushAndLoad({photo("a1", "A", 2), photo("a2", "A", 2), photo("b1", "B", 1)});
    // Taken after the first load, so any later rise in this number is a fetch caused by a
    // notification.
    const size_t fetches = library->queriesOfType(kKRXDataQueryTypeCollections).size();

    // Without a browser: the batch gets the new copy, the comments button follows, no new fetch.
    Spec commented{"a2", "A", day(2)};
    commented.comments = pf::Value::array({comment("c1", kRegular)});
    commented.fresh = pf::Value(true);
    auto fresh = photo(commented);
    postPhotoChange(fresh, {kKRXDataPropertyComments});
    EXPECT_EQ(fetches, library->queriesOfType(kKRXDataQueryTypeCollections).size());
    // Compares the object itself: the posted copy must replace the old one. a2 is at index 1 both
    // in batch A and in the whole list, because A is the first batch.
    EXPECT_EQ(fresh, screen->photoBatches()[0]->photos[1]);
    EXPECT_EQ(fresh, screen->resultData()[1]);
    ASSERT_NE(nullptr, screen->commentsButton());
    EXPECT_EQ("New Comments (1)", screen->commentsButton()->text());

    // A photo of another album, or a collection change without photos: nothing.
    Spec elsewhere{"a1", "A", day(2)};
    // The photo has the ID of one in this album but another parent, so a match by photo ID alone
    // would wrongly replace a1.
    elsewhere.album = "album-9";
    auto stranger = photo(elsewhere);
    postChange(pf::Value::dictionary({{kKRXDataPropertyParentContainerID, "album-9"},
                                      {kKRXDataPropertyDataItem, pf::Value(pf::Ref<pf::Object>(stranger))}}));
    EXPECT_NE(stranger, screen->resultData()[0]);
    postChange(pf::Value::dictionary({{kKRXDataPropertyID, kAlbum},
                                      {kKRXDataPropertyDataClientDataUpdateChangedProperties,
                                       pf::Value::array({kKRXDataPropertyHasNewContent})}}));
    // The change names this album, but only its new-content flag and not its photos, so nothing
    // has to be fetched.
    EXPECT_EQ(fetches, library->queriesOfType(kKRXDataQueryTypeCollections).size());
    // Through a derived collection, the photos changed: fetched again.
    postChange(pf::Value::dictionary({{kKRXDataPropertyID, "recent"},
                                      {kKRXDataPropertyDerivedIDs, pf::Value::array({kAlbum})},
                                      {kKRXDataPropertyDataClientDataUpdateChangedProperties,
                                       pf::Value::array({kKRXDataPropertyCollectionMediaItems})}}));
    // The changed collection has another ID and names this album only among its derived IDs; that
    // and the changed photos together call for a fetch.
    EXPECT_EQ(fetches + 1, library->queriesOfType(kKRXDataQueryTypeCollections).size());
    // The answer contains the commented copy of a2 again, so the comments button still has a photo
    // to open.
    answerLatest({photo("a1", "A", 2), fresh, photo("b1", "B", 1)});

    // With the comments browser open on the photo: a like reloads only its header, a comment
    // all of its metadata; the button waits for the return.
    ASSERT_TRUE(screen->_handleNewCommentsSelection(*screen->commentsButton()));
    ui().settle();
    auto browser = screen->fullScreenController();
    ASSERT_NE(nullptr, browser);
    int headers = 0;
    auto details = browser->photoMetadataDetails();
    // Wraps the browser's own callback to count how often the header is built. The old callback is
    // copied into the closure, as the member it came from is being replaced.
    browser->setPhotoMetadataDetails([&, details](const pf::Value& shown, int32_t* index) {
        ++headers;
        return details(shown, index);
    });
    auto commentsShown = [&] { return browser->photoMetadataView()->commentsPart()->commentsView(); };
    // Holds a reference to the old view on purpose: were it freed, a new view could be given the
    // same address and the comparison at the end would prove nothing.
    pf::Ref<GXControl> before(commentsShown());
    ASSERT_NE(nullptr, before);
    Spec liked = commented;
    liked.comments = pf::Value::array({comment("c1", kRegular), comment("c2", kRegular)});
    // The copy already has a second comment, but the change names only the likes. The comments
    // view must stay, so the names decide what is rebuilt, not a comparison of the data.
    postPhotoChange(photo(liked), {kKRXDataPropertyLiked, kKRXDataPropertyLikesCount});
    EXPECT_EQ(1, headers);
    EXPECT_EQ(before, commentsShown()) << "the comments stay as they are";
    EXPECT_TRUE(screen->commentButtonUpdatePending());
    // Two comments are unread by now, yet the text still says one while the browser is open; the
    // pending flag remembers that it has to catch up.
    EXPECT_EQ("New Comments (1)", screen->commentsButton()->text());
    postPhotoChange(photo(liked), {kKRXDataPropertyComments});
    EXPECT_EQ(2, headers);
    EXPECT_NE(before, commentsShown()) << "the comments are made again";
    ui().stack().removeController(browser);
    ui().settle();
    // Removing the browser is what lets the button catch up: the flag is cleared and the text goes
    // from 1 to 2.
    EXPECT_FALSE(screen->commentButtonUpdatePending());
    EXPECT_EQ("New Comments (2)", screen->commentsButton()->text());
}

TEST_F(KRXHalvernPhotoBatchBrowserTest, ADeletedCollectionReturnsToTheRootScreen) {
    pushAndLoad({photo("a1", "A", 1)});
    // Puts a further screen on top, so that the return has to remove more than the album's own
    // screen; the stack is now the root, the album and this one.
    ui().pushController(pf::make<GXViewController>());
    ui().settle();
    // Photos deleted from it, or another collection deleted: it stays.
    postChange({}, pf::Value::dictionary({{kKRXDataPropertyParentContainerID, kAlbum},
                                          {kKRXDataPropertyIDs, pf::Value::array({"a1"})}}));
    postChange({}, pf::Value::dictionary({{kKRXDataPropertyIDs, pf::Value::array({"album-9"})}}));
    EXPECT_EQ(3u, ui().stack().count());
    // Without a parent container the IDs name collections. The album is second in the list, so the
    // whole list has to be searched.
    postChange({}, pf::Value::dictionary({{kKRXDataPropertyIDs, pf::Value::array({"album-9", kAlbum})}}));
    ASSERT_EQ(1u, ui().stack().count());
    EXPECT_TRUE(top()->isLabelled(Controller::kRootControllerLabel));
}

TEST_F(KRXHalvernPhotoBatchBrowserTest, TheContextMenuIsTheSelectedPhotosWhileTheCarouselIsFocused) {
    Spec other{"e1", "E", day(1)};
    // The first photo belongs to this album and has no property saying that it can be deleted, so
    // there is nothing to offer for it; the second has another home to lead to.
    other.album = "album-9";
    pushAndLoad({photo("a1", "A", 2), photo(other)});
    ui().settle();
    auto* carousel = screen->photoBatchBrowserView()->carousel();
    ASSERT_TRUE(carousel->isFocused());
    EXPECT_TRUE(screen->providersForContextMenu().empty()) << "a photo of this album that cannot be deleted";
    screen->setSelectedBatchIndex(1);
    ui().settle();
    EXPECT_EQ(1u, screen->providersForContextMenu().size()) << "show in album";
    // With the carousel still on the screen but no batch selected there is no photo to build a
    // menu for, and the answer is empty.
    screen->setSelectedBatchIndex(Controller::kNotFound);
    EXPECT_TRUE(screen->providersForContextMenu().empty());
}

namespace {

// The batch browser over photo files of three shapes, with captions, badges and the header's
// buttons, in the shipped texts, for a person to look at.
class KRXHalvernPhotoBatchBrowserGallery : public KRXHalvernPhotoBatchBrowserTest,
                                           public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The parameter is the height. Multiplying before dividing matters in whole numbers: 720 *
        // 16 / 9 is 1280, whereas 16 / 9 on its own would be cut down to 1.
        useSize(GetParam() * 16 / 9, GetParam());
        KRXHalvernPhotoBatchBrowserTest::SetUp();
        copyPlaceholderPictures(root(), {"Single", "SingleEmpty", "PlayIndicator", "Cursor_LowerRIGHT_Square",
                                         "Cursor_LowerLEFT_Square", "Cursor_UpperRIGHT_Square", "Cursor_UpperLEFT_Square",
                                         "Cursor_LeftCENTER_Square", "Cursor_RightCENTER_Square",
                                         "Cursor_TopCENTER_Square", "Cursor_BottomCENTER_Square"});
    }
    // The artwork the screen asks for: a marked picture of the photo's shape.
    void answerArtwork() {
        for (const auto& query : library->queriesOfType(16)) {
            // insert reports whether the query is new, so each one is answered once although this
            // runs again and again while waiting.
            if (!answered.insert(query.get()).second) continue;
            auto items = query->filterValueForProperty(kKRXDataPropertyAssets).arrayValue();
            auto item = items.empty() ? nullptr : items[0].objectValueAs<KRXDataItem>();
            const pf::Size size =
                item ? pf::sizeFromValue(item->valueForProperty(kKRXDataPropertyAssetImageSize)).value_or(pf::Size{600, 400})
                     : pf::Size{600, 400};
            // The picture has a quarter of the photo's width and height, for example 375 by 250
            // for 1500 by 1000, which keeps the shape. A query without an asset, or a photo
            // without a size, is treated as 600 by 400.
            library->answer(query, {pf::Value(pf::Ref<pf::Object>(
                                       KRXImage::initWithData(vtest::markedJPEG(int(size.width) / 4, int(size.height) / 4))))});
        }
    }
    // Walks the view tree depth first and does not look inside a poster once it has found one.
    static void postersIn(GXControl& control, std::vector<GXPosterControl*>& found) {
        for (const auto& child : control.subviews()) {
            if (auto* poster = dynamic_cast<GXPosterControl*>(child.get())) found.push_back(poster);
            else postersIn(*child, found);
        }
    }
    // Until every photo on the screen shows its picture.
    void waitForPictures() {
        // Answering and settling are repeated on each pass, because settling can bring up new
        // photos that ask for their own artwork.
        EXPECT_TRUE(vtest::spinUntil([&] {
            answerArtwork();
            ui().settle();
            std::vector<GXPosterControl*> posters;
            postersIn(*screen->photoBatchBrowserView()->carousel(), posters);
            // The check for an empty list is needed: all_of is true for no elements, so the wait
            // would end before any photo had appeared.
            return !posters.empty() &&
                   std::all_of(posters.begin(), posters.end(), [](GXPosterControl* p) { return p->image() != nullptr; });
        }));
    }
    // Lives as long as the test, so a second wait does not answer the queries of the first one
    // again.
    std::set<const KRXDataQuery*> answered;
};

}  // namespace

TEST_P(KRXHalvernPhotoBatchBrowserGallery, ThreeBatchesWithCaptionsBadgesAndButtons) {
    const pf::Size shapes[] = {{1500, 1000}, {1000, 1500}, {1000, 1000}};
    Results photos;
    int n = 0;
    // The counter n runs on across the batches: S gets the photos 0 to 4, V gets 5 to 7 and W gets
    // 8. The three shapes therefore alternate without a break at the batch borders.
    auto add = [&](const std::string& batch, int date, int count, bool described) {
        for (int i = 0; i < count; ++i) {
            Spec spec{"p" + std::to_string(n), batch, day(date)};
            spec.size = shapes[n % 3];
            spec.video = batch == "V" && i == 0;
            // Holds for photos 1 and 5 of the nine. Only photo 1 also gives 1 modulo 8, so it
            // shows the unread style and photo 5 the read one; photo 5 is the video of batch V as
            // well and so carries both badges.
            if (n % 4 == 1) {
                spec.comments = pf::Value::array({comment("c" + std::to_string(n), kRegular)});
                spec.total = pf::Value(int64_t(1));
                spec.fresh = pf::Value(n % 8 == 1);
            }
            auto made = photo(spec);
            if (described)
                made->setValueWithoutTransactionForProperty(pf::Value("Summer by the lake"),
                                                            kKRXDataPropertyFotorillBatchDescription);
            photos.push_back(made);
            ++n;
        }
    };
    // The days 30, 20 and 10 keep the batches in this order on the screen; only the first has a
    // description, so both kinds of caption appear.
    add("S", 30, 5, true);
    add("V", 20, 3, false);
    add("W", 10, 1, false);
    pushAndLoad(photos);
    waitForPictures();
    std::vector<pf::Ref<pf::Image>> shots;
    shots.push_back(ui().screenshot());  // the first batch, selected
    for (int i = 0; i < 3; ++i) {
        ui().press(kGXRemoteRightButton);
        ui().settle();
    }
    // Moving along the row can bring photos into view that had not asked for their picture yet, so
    // the wait is repeated before the shot.
    waitForPictures();
    shots.push_back(ui().screenshot());  // further along the row
    ui().press(kGXRemoteUpButton);
    ui().settle();
    shots.push_back(ui().screenshot());  // the header's buttons
    // Takes the focus from the header back to the row, so that the presses to the right move
    // through the photos again.
    ui().press(kGXRemoteDownButton);
    for (int i = 0; i < 5; ++i) {
        ui().press(kGXRemoteRightButton);
        ui().settle();
    }
    waitForPictures();
    shots.push_back(ui().screenshot());  // the later batches
    vtest::writeGallerySheet(shots, "photo-batches", GetParam());
    // The two comparisons only prove that the picture changed after the focus or the row moved;
    // how it looks is left to whoever opens the sheet.
    EXPECT_NE(shots[0]->pngData(), shots[2]->pngData()) << "the header's button takes the focus";
    EXPECT_NE(shots[0]->pngData(), shots[3]->pngData()) << "the row moved to the later batches";
}

// Runs the gallery at two sizes, 1280 by 720 and 1920 by 1080, and each run passes its height on
// to the sheet it writes.
INSTANTIATE_TEST_SUITE_P(Lines, KRXHalvernPhotoBatchBrowserGallery, testing::Values(720, 1080));
