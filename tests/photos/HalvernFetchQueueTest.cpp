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
        std::lock_guard lock(mutex);
        _loads.push_back(ids);
    }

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

TEST_F(HalvernFetchQueueTest, TwoAtOnceThenNothingBehindAnActiveHeadUnlessAnEqualPairWaits) {
    object->fetch("a", 1, &completions, "a");
    object->fetch("b", 1, &completions, "b");
    // a started alone (it was the only candidate); b waits behind the active head.
    EXPECT_EQ(object->loads(), (Loads{{"a"}}));
    object->fetch("c", 1, &completions, "c");
    // b and c: an equal pair behind the head, handed over in one call.
    EXPECT_EQ(object->loads(), (Loads{{"a"}, {"b", "c"}}));
    object->answer("a", anImage());
    EXPECT_EQ(object->loads().size(), 2u);
    object->fetch("d", 1, &completions, "d");
    object->fetch("e", 1, &completions, "e");
    // Two active and two waiting of equal priority: four would be in flight.
    EXPECT_EQ(object->loads().size(), 2u);
    object->answer("b", nullptr);
    // One active and the equal pair: both start in one call.
    EXPECT_EQ(object->loads(), (Loads{{"a"}, {"b", "c"}, {"d", "e"}}));
    EXPECT_EQ(completions, (std::vector<std::string>{"a:image", "b:nil"}));
}

TEST_F(HalvernFetchQueueTest, DifferentPrioritiesBehindAnActiveHeadWait) {
    object->fetch("a", 1, &completions, "a");
    object->fetch("b", 1, &completions, "b");
    object->fetch("c", 0, &completions, "c");
    EXPECT_EQ(object->loads(), (Loads{{"a"}}));
    EXPECT_EQ(queueOrder(), (std::vector<std::string>{"a*", "b", "c"}));
    object->answer("a", nullptr);
    // The head is free: both candidates start, whatever their priorities.
    EXPECT_EQ(object->loads(), (Loads{{"a"}, {"b", "c"}}));
    EXPECT_EQ(completions, std::vector<std::string>{"a:nil"});
}

TEST_F(HalvernFetchQueueTest, ADuplicateSharesTheRecordMovesAheadAndCallsBothHandlersOldFirst) {
    object->fetch("a", 1, &completions, "a");
    object->fetch("x", 0, &completions, "x");
    object->fetch("y", -1, &completions, "y");
    EXPECT_EQ(queueOrder(), (std::vector<std::string>{"a*", "x", "y"}));
    object->fetch("y", 1, &completions, "y2");
    EXPECT_EQ(queueOrder(), (std::vector<std::string>{"a*", "y", "x"}));
    EXPECT_EQ(KRXHalvernAccessObject::fetchQueueForTesting()[1]->priority(), 1);
    object->answer("a", nullptr);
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
    object->fetch("b", 1, &completions, "b");
    EXPECT_EQ(object->loads(), (Loads{{"a"}}));
    auto completed = [&] {
        std::lock_guard lock(object->mutex);
        return !completions.empty();
    };
    clock.advance(59);
    EXPECT_FALSE(vtest::spinUntil(completed, 0.3));
    clock.advance(1);
    ASSERT_TRUE(vtest::spinUntil(completed));
    {
        std::lock_guard lock(object->mutex);
        EXPECT_EQ(completions, std::vector<std::string>{"a:nil"});
    }
    // The queue hands b over after a's handler has run, on the queue's own thread.
    EXPECT_TRUE(vtest::spinUntil([&] { return object->loads().size() >= 2; }));
    EXPECT_EQ(object->loads(), (Loads{{"a"}, {"b"}}));
    // The late answer finds no record.
    object->answer("a", anImage());
    EXPECT_EQ(completions.size(), 1u);
}

}  // namespace
