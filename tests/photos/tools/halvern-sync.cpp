// Syncs a personal stream from a cloud photo service by hand:
//   halvern-sync --root R --url http://127.0.0.1:PORT --person ID
// signs the person in (token "token-ID"), polls, fetches every image and prints each record
// (id, state, date) and each cached image's pixel size.
#include "media/images/GXImageManager.h"
#include "photos/KRXHalvernAOSynchronizer.h"
#include "photos/KRXHalvernAsset.h"
#include "photos/KRXHalvernMyZFAccessObject.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXImage.h"
#include "tests/photos/HalvernTestSupport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Tells main that the stream has changed. Main does not use the exact number, just whether it is
// above zero.
class Changes final : public pf::Object, public KRXHalvernMyZFAccessObjectDelegate {
public:
    void assetsDidChangeForMyZFAccessObject(KRXHalvernMyZFAccessObject*) override { ++count; }
    // Atomic because main polls it while the callback may run on another thread.
    std::atomic<int> count{0};
};

}  // namespace

int main(int argc, char** argv) {
    std::string root, url, person = "123";
    // Reads whole pairs and passes over a flag it does not know together with its value. In
    // "--root R --url" the last word has no partner, so url stays empty and the usage is printed.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--root")) root = argv[i + 1];
        else if (!strcmp(argv[i], "--url")) url = argv[i + 1];
        else if (!strcmp(argv[i], "--person")) person = argv[i + 1];
    }
    if (root.empty() || url.empty()) {
        fprintf(stderr, "usage: halvern-sync --root R --url http://127.0.0.1:PORT [--person ID]\n");
        return 2;
    }
    (void)pf::createDirectory(root, true);
    pf::setBoxRoot(root);
    vtest::CloudAccountManager accounts;
    auto account = vtest::signInCloudAccount(accounts, person, url);
    // The access object gets just a weak reference to its delegate, so this one has to be held
    // here for the callbacks to arrive.
    auto changes = pf::make<Changes>();
    pf::Ref<pf::SystemAccount> record = account->zeltoAccount();
    auto sync = KRXHalvernAOSynchronizer::syncAccessObjectWithFactory([&] {
        auto object = KRXHalvernMyZFAccessObject::accessObjectWithZeltoAccount(record);
        // Set inside the factory, before the synchronizer receives the object, so that no change
        // is reported without a listener.
        object->setDelegate(pf::IWeak<KRXHalvernMyZFAccessObjectDelegate>(changes));
        return pf::Ref<KRXHalvernAccessObject>(object);
    });
    if (!vtest::spinUntil([&] { return changes->count.load() > 0; }, 30)) {
        fprintf(stderr, "no answer from %s\n", url.c_str());
        return 1;
    }
    std::vector<std::string> ids;
    // The assets are read on the synchronizer's queue, where the access object is worked on.
    // sync() returns after the block has run, so ids is complete for the loop below.
    KRXHalvernAOSynchronizer::sharedQueue()->sync([&] {
        auto object = pf::dynamicCast<KRXHalvernMyZFAccessObject>(sync->accessObject());
        for (const auto& asset : object->assets()) ids.push_back(asset->assetID());
    });
    std::atomic<size_t> fetched{0};
    // The ID is captured by value because the operation may run after the loop has moved on.
    for (const auto& id : ids)
        sync->queueOperation([&, id](KRXHalvernAccessObject* object) {
            // The image is ignored, so an answer without one counts as well and does not hold up
            // the wait.
            object->fetchImageForAssetIDCompletionHandler(id, [&](pf::Ref<KRXImage>) { ++fetched; });
        });
    // The 120 seconds are for all the images together. With no IDs, 0 equals 0 and the wait ends
    // at once; after a timeout the listing still follows.
    vtest::spinUntil([&] { return fetched.load() == ids.size(); }, 120);
    KRXHalvernAOSynchronizer::sharedQueue()->sync([&] {
        auto object = pf::dynamicCast<KRXHalvernMyZFAccessObject>(sync->accessObject());
        for (const auto& asset : object->assets()) {
            std::optional<pf::Date> date = asset->dateContentCreated();
            printf("%s state %d date %s\n", asset->assetID().c_str(), asset->state(),
                   date ? KRXHalvernMyZFAccessObject::formatDatabaseDate(*date).c_str() : "-");
            // An asset without a cached file, or whose file gives no image, keeps its record line
            // and just lacks the size below it.
            std::optional<std::string> path = object->_imagePathForAssetID(asset->assetID());
            pf::Ref<KRXImage> image = path ? KRXImage::imageWithPath(*path) : nullptr;
            if (image)
                printf("  image %dx%d\n", int(image->pixelBounds().size.width), int(image->pixelBounds().size.height));
        }
    });
    // The database stays for sqlite3 to read: no tear-down.
    fflush(stdout);
    _exit(0);
}
