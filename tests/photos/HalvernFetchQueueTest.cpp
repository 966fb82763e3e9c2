#include "photos/KRXHalvernAccessObject.h"
#include "photos/KRXHalvernAsset.h"
#include "photos/KRXHalvernImageFetchRecord.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "tests/photos/HalvernTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

namespace {

// An access object that knows every identifier and records what it is asked to load.
class RecordingAccessObject final : public KRXHalvernAccessObject {
public:
    RecordingAccessObject() : KRXHalvernAccessObject(nullptr) {}

    std::vector<std::vector<std::string>> loads() {
        std::lock_guard lock(mutex);
        return _loads;
    }
    void answer(const std::string& assetID, pf::Ref<KRXImage> image) {
        _postProcessFetchForAccessObjectImageTokenWithHandler(this, token(assetID), [image](bool* flag) {
            *flag = false;
            return image;
        });
    }
    pf::Ref<KRXHalvernAsset> token(const std::string& assetID) {
        auto token = pf::make<KRXHalvernSharedZFAsset>();
        token->setAssetID(assetID);
        return token;
    }
    void fetch(const std::string& assetID, int64_t priority, std::vector<std::string>* log, const std::string& name) {
        _fetchImageForAccessObjectAssetIDPriorityCompletionHandler(this, assetID, priority,
                                                                   [this, log, name](pf::Ref<KRXImage> image) {
                                                                       std::lock_guard lock(mutex);
                                                                       log->push_back(name + (image ? ":image" : ":nil"));
                                                                   });
    }
    std::mutex mutex;

protected:
    void _runSetup() override {}
    void _tearDown() override {}
    pf::Ref<KRXImage> _imageForAssetIDCanLoad(const std::string&, bool* canLoad) override { return nullptr; }
    pf::Ref<KRXHalvernAsset> _imageTokenForAssetID(const std::string& assetID) override {
        return assetID == "unknown" ? nullptr : token(assetID);
    }
    void _loadImageForImageTokens(const std::vector<pf::Ref<KRXHalvernAsset>>& tokens) override {
        std::vector<std::string> ids;
        for (const auto& t : tokens) ids.push_back(t->assetID());
        {
            std::lock_guard lock(mutex);
            _loads.push_back(ids);
        }
        for (const auto& id : ids)
            if (id == cancelOnLoad) _cancelFetchForAccessObjectAssetID(this, id);
    }

public:
    // The asset this object's load gives up as soon as it is handed it.
    std::string cancelOnLoad;

private:
    std::vector<std::vector<std::string>> _loads;
};

pf::Ref<KRXImage> anImage() {
    uint32_t pixel = 0xFF00FF00u;
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(1, 1, &pixel), false);
}

std::vector<std::string> queueOrder() {
    std::vector<std::string> ids;
    for (const auto& record : KRXHalvernAccessObject::fetchQueueForTesting())
        ids.push_back(record->assetID() + (record->isActive() ? "*" : ""));
    return ids;
}

using Loads = std::vector<std::vector<std::string>>;

class HalvernFetchQueueTest : public testing::Test {
protected:
    void SetUp() override { KRXHalvernAccessObject::resetFetchQueueForTesting(); }
    void TearDown() override { KRXHalvernAccessObject::resetFetchQueueForTesting(); }
    vtest::TestRoot root;
    pf::Ref<RecordingAccessObject> object = pf::make<RecordingAccessObject>();
    std::vector<std::string> completions;
};

TEST_F(HalvernFetchQueueTest, ARequestStartsBehindAnActiveHeadAndNoMoreThanThreeAreInFlight) {
    object->fetch("a", 1, &completions, "a");
    object->fetch("b", 1, &completions, "b");
    object->fetch("c", 1, &completions, "c");
    // b and c start at once although a, ahead of them, has not answered.
    EXPECT_EQ(object->loads(), (Loads{{"a"}, {"b"}, {"c"}}));
    object->fetch("d", 1, &completions, "d");
    object->fetch("e", 1, &completions, "e");
    EXPECT_EQ(queueOrder(), (std::vector<std::string>{"a*", "b*", "c*", "d", "e"})) << "three in flight";
    object->answer("b", anImage());
    // One slot came free: the first waiting request takes it, the second still waits.
    EXPECT_EQ(object->loads(), (Loads{{"a"}, {"b"}, {"c"}, {"d"}}));
    EXPECT_EQ(queueOrder(), (std::vector<std::string>{"a*", "c*", "d*", "e"}));
    // A request given up while in flight hands its slot on at once: a waiting request has no
    // time-out of its own and would otherwise wait until another photo is asked for.
    KRXHalvernAccessObject::_cancelFetchForAccessObjectAssetID(object.get(), "c");
    EXPECT_EQ(object->loads(), (Loads{{"a"}, {"b"}, {"c"}, {"d"}, {"e"}}));
    EXPECT_EQ(queueOrder(), (std::vector<std::string>{"a*", "d*", "e*"}));
    // Giving up a waiting one frees no slot.
    object->fetch("f", 1, &completions, "f");
    KRXHalvernAccessObject::_cancelFetchForAccessObjectAssetID(object.get(), "f");
    EXPECT_EQ(object->loads().size(), 5u);
    EXPECT_EQ(completions, (std::vector<std::string>{"b:image", "c:nil", "f:nil"}));
}

// Slots freed together go to one object's waiting fetches in a single load: another object's
// tear-down ends its two fetches in flight, and the one pass after it hands both over at once.
TEST_F(HalvernFetchQueueTest, TwoSlotsFreedAtOnceHandOneObjectsWaitingFetchesOverInOneLoad) {
    pf::Ref<RecordingAccessObject> other = pf::make<RecordingAccessObject>();
    other->fetch("x", 1, &completions, "x");
    other->fetch("y", 1, &completions, "y");
    object->fetch("a", 1, &completions, "a");
    object->fetch("d", 1, &completions, "d");
    object->fetch("e", 1, &completions, "e");
    EXPECT_EQ(queueOrder(), (std::vector<std::string>{"x*", "y*", "a*", "d", "e"}));
    other->tearDown();
    EXPECT_EQ(completions, (std::vector<std::string>{"x:nil", "y:nil"}));
    EXPECT_EQ(object->loads(), (Loads{{"a"}, {"d", "e"}}));
    EXPECT_EQ(queueOrder(), (std::vector<std::string>{"a*", "d*", "e*"}));
    EXPECT_EQ(other->loads(), (Loads{{"x"}, {"y"}}));
}

// A load that gives up one of the photos it was handed (the shared albums do, for a photo whose
// album is gone) starts the next waiting fetch without starting any twice.
TEST_F(HalvernFetchQueueTest, ALoadThatCancelsAFetchHandsItsSlotOnOnce) {
    object->cancelOnLoad = "d";
    for (const char* id : {"a", "b", "c", "d", "e"}) object->fetch(id, 1, &completions, id);
    EXPECT_EQ(queueOrder(), (std::vector<std::string>{"a*", "b*", "c*", "d", "e"}));
    object->answer("a", anImage());
    // d's load gave it up at once: e takes the slot, and d is not started again.
    EXPECT_EQ(object->loads(), (Loads{{"a"}, {"b"}, {"c"}, {"d"}, {"e"}}));
    EXPECT_EQ(queueOrder(), (std::vector<std::string>{"b*", "c*", "e*"}));
    EXPECT_EQ(completions, (std::vector<std::string>{"a:image", "d:nil"}));
}

TEST_F(HalvernFetchQueueTest, AWaitingRequestOfAnyPriorityStartsWhenASlotIsFree) {
    object->fetch("a", 1, &completions, "a");
    object->fetch("b", 1, &completions, "b");
    object->fetch("c", 0, &completions, "c");
    EXPECT_EQ(object->loads(), (Loads{{"a"}, {"b"}, {"c"}}));
    object->fetch("d", 0, &completions, "d");
    object->fetch("e", 1, &completions, "e");
    // The user's request waits ahead of the background one.
    EXPECT_EQ(queueOrder(), (std::vector<std::string>{"a*", "b*", "c*", "e", "d"}));
    object->answer("c", nullptr);
    EXPECT_EQ(object->loads().back(), std::vector<std::string>{"e"});
    object->answer("a", nullptr);
    EXPECT_EQ(object->loads().back(), std::vector<std::string>{"d"});
    EXPECT_EQ(completions, (std::vector<std::string>{"c:nil", "a:nil"}));
}

TEST_F(HalvernFetchQueueTest, ADuplicateSharesTheRecordMovesAheadAndCallsBothHandlersOldFirst) {
    for (const char* busy : {"a", "b", "c"}) object->fetch(busy, 1, &completions, busy);
    object->fetch("x", 0, &completions, "x");
    object->fetch("y", -1, &completions, "y");
    EXPECT_EQ(queueOrder(), (std::vector<std::string>{"a*", "b*", "c*", "x", "y"}));
    object->fetch("y", 1, &completions, "y2");
    EXPECT_EQ(queueOrder(), (std::vector<std::string>{"a*", "b*", "c*", "y", "x"}));
    EXPECT_EQ(KRXHalvernAccessObject::fetchQueueForTesting()[3]->priority(), 1);
    object->answer("a", nullptr);
    EXPECT_EQ(object->loads().back(), std::vector<std::string>{"y"}) << "one download for both requests";
    pf::Ref<KRXImage> image = anImage();
    object->answer("y", image);
    EXPECT_EQ(completions, (std::vector<std::string>{"a:nil", "y:image", "y2:image"}));
    // An unknown asset completes at once; an answer nobody waits for completes nothing.
    object->fetch("unknown", 1, &completions, "u");
    object->answer("never-asked", image);
    EXPECT_EQ(completions.back(), "u:nil");
    EXPECT_EQ(completions.size(), 4u);
}

TEST_F(HalvernFetchQueueTest, TearDownAndCancelFailOnlyTheirOwnRecords) {
    auto other = pf::make<RecordingAccessObject>();
    object->fetch("a", 1, &completions, "a");
    other->fetch("b", 1, &completions, "b");
    object->fetch("c", 1, &completions, "c");
    other->fetch("d", 1, &completions, "d");
    KRXHalvernAccessObject::_cancelFetchForAccessObjectAssetID(other.get(), "d");
    EXPECT_EQ(completions, std::vector<std::string>{"d:nil"});
    object->tearDown();
    EXPECT_EQ(completions, (std::vector<std::string>{"d:nil", "a:nil", "c:nil"}));
    EXPECT_EQ(queueOrder(), (std::vector<std::string>{"b*"}));
}

TEST_F(HalvernFetchQueueTest, AnAnswerThatNeverComesFailsAtSixtySecondsAndFreesTheQueue) {
    ManualClockScope clock;
    object->fetch("a", 1, &completions, "a");
    // A stuck fetch does not hold the user's photo: b starts beside it and answers.
    object->fetch("b", 1, &completions, "b");
    EXPECT_EQ(object->loads(), (Loads{{"a"}, {"b"}}));
    object->answer("b", anImage());
    EXPECT_EQ(completions, std::vector<std::string>{"b:image"});
    // With every slot held by fetches that never answer, d waits for the first time-out.
    clock.advance(30);
    object->fetch("c", 1, &completions, "c");
    object->fetch("e", 1, &completions, "e");
    object->fetch("d", 1, &completions, "d");
    EXPECT_EQ(queueOrder(), (std::vector<std::string>{"a*", "c*", "e*", "d"}));
    auto completed = [&] {
        std::lock_guard lock(object->mutex);
        return completions.size() >= 2;
    };
    clock.advance(29);
    EXPECT_FALSE(vtest::spinUntil(completed, 0.3));
    clock.advance(1);
    ASSERT_TRUE(vtest::spinUntil(completed));
    {
        std::lock_guard lock(object->mutex);
        EXPECT_EQ(completions, (std::vector<std::string>{"b:image", "a:nil"}));
    }
    // The queue hands d over after a's handler has run, on the queue's own thread.
    EXPECT_TRUE(vtest::spinUntil([&] { return object->loads().size() >= 5; }));
    EXPECT_EQ(object->loads().back(), std::vector<std::string>{"d"});
    // The late answer finds no record.
    object->answer("a", anImage());
    std::lock_guard lock(object->mutex);
    EXPECT_EQ(completions.size(), 2u);
}

}  // namespace
