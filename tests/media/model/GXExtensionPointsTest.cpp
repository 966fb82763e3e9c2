/*
 * Checks four classes whose static calls are answered by whichever implementation was registered
 * last. Each test registers what it needs, asks through the static functions and looks at the
 * object or value that comes back. The registrations are shared by the whole process, so the
 * fixture clears them after each test.
 */
#include "media/model/GXMediaAssetDigitalExtraInfo.h"
#include "media/model/GXMediaCollectionEditor.h"
#include "media/model/GXMediaCollectionMerrowInfo.h"
#include "media/model/GXMediaCollectionMerrowMixInfo.h"
#include "platform/services/KRXImage.h"

#include "tests/media/doubles/TestMediaObjects.h"

#include <gtest/gtest.h>

namespace {

// Every test leaves the extension points as the process starts them: empty.
class GXExtensionPoints : public testing::Test {
protected:
    // A registration left behind would answer in the next test, and the first test below relies on
    // finding none.
    void TearDown() override {
        GXMediaAssetDigitalExtraInfo::setImplementationClass(nullptr);
        GXMediaCollectionEditor::setImplementationClass(nullptr);
        GXMediaCollectionMerrowInfo::setImplementationClass({});
        GXMediaCollectionMerrowMixInfo::setImplementationClass(nullptr);
    }
};

// Replaces a static function by hiding it, not by a virtual override. The answer therefore changes
// only if registration picks up the function of the class named in implementationClass.
class AvailableMerrowInfo final : public GXMediaCollectionMerrowInfo {
public:
    using GXMediaCollectionMerrowInfo::GXMediaCollectionMerrowInfo;
    static bool classIsMerrowDBAvailable() { return true; }
};

}  // namespace

TEST_F(GXExtensionPoints, WithoutARegisteredClassEveryQueryAnswersNothing) {
    auto collection = pf::make<TestCollection>();
    EXPECT_TRUE(GXMediaAssetDigitalExtraInfo::digitalExtraForObject(pf::Value("x")).isNull());
    EXPECT_FALSE(GXMediaCollectionEditor::editorForCollection(collection));
    EXPECT_FALSE(GXMediaCollectionMerrowInfo::merrowInfoForMerrowPlaylist(collection));
    EXPECT_FALSE(GXMediaCollectionMerrowInfo::isMerrowDBAvailable());
    EXPECT_FALSE(GXMediaCollectionMerrowMixInfo::merrowMixInfoForMerrowMix(collection));
}

TEST_F(GXExtensionPoints, TheBaseEditorKeepsItsCollectionAndEditsNothing) {
    GXMediaCollectionEditor::setImplementationClass(
        GXMediaCollectionEditor::implementationClass<GXMediaCollectionEditor>());
    auto collection = pf::make<TestCollection>();
    auto track = pf::make<TestAsset>();
    collection->assets = {track};
    pf::Ref<GXMediaCollectionEditor> editor = GXMediaCollectionEditor::editorForCollection(collection);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->collection(), pf::IRef<GXMediaCollection>(collection));
    // Working edits would take the count from 1 to 2, back to 1 and then to 0. A final count of 1
    // shows that the base class ignored them.
    editor->addMediaObjectToCollection(*pf::make<TestAsset>());
    editor->removeMediaObjectFromCollection(*track);
    editor->clearCollection();
    EXPECT_EQ(collection->count(), 1);
    // The base class makes no copy either and returns null.
    EXPECT_FALSE(editor->collectionCopyWithName("copy"));
    // Each call makes a new editor.
    EXPECT_NE(GXMediaCollectionEditor::editorForCollection(collection), editor);
}

TEST_F(GXExtensionPoints, RegisteredClassesAnswerAndTheLastRegistrationWins) {
    // This extension point takes a function from value to value, while the other three are given a
    // class through implementationClass.
    GXMediaAssetDigitalExtraInfo::setImplementationClass([](const pf::Value& v) { return v; });
    EXPECT_EQ(GXMediaAssetDigitalExtraInfo::digitalExtraForObject(pf::Value(5)), pf::Value(5));

    auto playlist = pf::make<TestCollection>();
    GXMediaCollectionMerrowInfo::setImplementationClass(
        GXMediaCollectionMerrowInfo::implementationClass<GXMediaCollectionMerrowInfo>());
    auto info = GXMediaCollectionMerrowInfo::merrowInfoForMerrowPlaylist(playlist);
    // The base class can be registered and does produce an object; it just accepts no seed and
    // saves nothing.
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->assetIsValidSeed(*pf::make<TestAsset>()));
    EXPECT_TRUE(info->saveMerrowPlaylist().isNull());
    // The base registered for itself answers NO rather than asking itself again.
    EXPECT_FALSE(GXMediaCollectionMerrowInfo::isMerrowDBAvailable());
    // Registers over the base class without clearing first, so the changed answer shows that the
    // later registration replaced the earlier one.
    GXMediaCollectionMerrowInfo::setImplementationClass(
        GXMediaCollectionMerrowInfo::implementationClass<AvailableMerrowInfo>());
    EXPECT_TRUE(GXMediaCollectionMerrowInfo::isMerrowDBAvailable());

    GXMediaCollectionMerrowMixInfo::setImplementationClass(
        GXMediaCollectionMerrowMixInfo::implementationClass<GXMediaCollectionMerrowMixInfo>());
    auto mix = GXMediaCollectionMerrowMixInfo::merrowMixInfoForMerrowMix(playlist);
    // An object comes back here as well, so callers must ask isValid() and not rely on a null
    // check alone.
    ASSERT_TRUE(mix);
    EXPECT_FALSE(mix->isValid());
    EXPECT_FALSE(mix->generatedImage());
}
