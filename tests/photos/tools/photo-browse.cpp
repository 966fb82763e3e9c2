// Browses a folder's photos by hand, headless:
//   photo-browse --photos DIR [--library] [--chooser] [--events E] --screenshot OUT.png [--dump OUT.txt]
// pushes the photo browser over DIR's JPEGs (read from their files), plays E's presses ("<seconds>
// <button>" a line, as the program's --events takes them: Select opens a photo, Right moves,
// Play starts the slideshow), prints what a chooser was handed, and writes the screen as it ends.
// With --library the photos are a computer's shared library (a data client of type 4) holding an
// album of them all and two events (the first half and the rest); the album's browser is shown
// over the events list (Menu goes back to it, Select there opens an event).
#include "app/vimmera/EventScript.h"
#include "app/vimmera/EventsRun.h"
#include "app/vimmera/UIHarness.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "media/model/GXPhotoProviderForCollectionImpl.h"
#include "media/model/GXStreamingPhotoAsset.h"
#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserController.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "photos/GXPhotoControlFactory.h"
#include "photos/HNOstrelPhotoPlayerRegistration.h"
#include "platform/base/LeakCheckerSuppressions.h"
#include "ui/controls/GXPanelControl.h"
#include "photos/KRXDPAPPhotoBrowserController.h"
#include "tests/photos/SharedPhotoLibrary.h"
#include "tests/photos/tools/PhotoToolSupport.h"
#include "VimmeraBuildPaths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Arguments {
    std::string photos, events, screenshot, dump;
    bool chooser = false, library = false;
};

int usage() {
    std::fprintf(stderr, "usage: photo-browse --photos DIR [--library] [--chooser] [--events FILE] --screenshot OUT.png [--dump OUT.txt]\n");
    return 2;
}

std::optional<Arguments> parse(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--chooser" || flag == "--library") {
            (flag == "--chooser" ? arguments.chooser : arguments.library) = true;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const char* text = argv[++i];
        if (flag == "--photos") arguments.photos = text;
        else if (flag == "--events") arguments.events = text;
        else if (flag == "--screenshot") arguments.screenshot = text;
        else if (flag == "--dump") arguments.dump = text;
        else return std::nullopt;
    }
    if (arguments.photos.empty() || arguments.screenshot.empty()) return std::nullopt;
    return arguments;
}

// The folder as one collection of photo assets read from their files.
void pushCollectionBrowser(vimmera::UIHarness& harness, const std::vector<std::filesystem::path>& files,
                           const std::string& albumName, bool chooser) {
    std::vector<pf::IRef<GXMediaAsset>> photos;
    for (const auto& file : files) {
        auto photo = pf::make<GXPhotoMediaAsset>();
        photo->setArtID("photo-browse-" + file.filename().string());
        photo->setTitle(file.stem().string());
        photo->setThumbURL(file.string());
        photo->setCoverArtURL(file.string());
        photo->setFullURL(file.string());
        photos.emplace_back(photo);
    }
    auto collection = GXPhotoMediaCollection::collectionWithCollectionInfo(pf::Value::dictionary());
    collection->setMediaAssets(std::move(photos));
    collection->setCollectionName(albumName);
    auto provider = GXPhotoProviderForCollectionImpl::providerForCollectionControlFactory(
        collection, pf::IRef<GXControlFactory>(GXPhotoControlFactory::make()));
    auto browser = GXPhotoBrowserController::controllerForProvider(
        pf::IRef<GXProvider>(pf::Ref<pf::Object>(provider), static_cast<GXPhotoProviderForCollection*>(provider.get())));
    if (chooser) {
        browser->setPhotoSelectionBlock([](const pf::Ref<GXPhotoMediaAsset>& photo) {
            std::printf("chosen %s\n", photo->title().value_or("").c_str());
        });
    } else {
        browser->header()->setButtons({pf::Ref<GXPhotoBrowserBannerButton>(browser->slideshowButton())});
    }
    harness.pushController(browser);
}

// The folder as a computer's shared library: an album of every photo over the list of two events.
void pushLibraryBrowsers(vimmera::UIHarness& harness, const std::vector<std::filesystem::path>& files,
                         const std::string& albumName, bool chooser) {
    phototest::SharedPhotoLibrary shared;
    std::vector<int64_t> photos;
    for (size_t i = 0; i < files.size(); ++i)
        photos.push_back(shared.addPhoto(files[i].stem().string(), std::filesystem::absolute(files[i]).string(),
                                          86400.0 * double(i)));
    const auto half = photos.begin() + long((photos.size() + 1) / 2);
    shared.addCollection(albumName + " (first half)", kKRXDataPropertyCollectionTypePhotoEvent, {photos.begin(), half});
    if (half != photos.end())
        shared.addCollection(albumName + " (the rest)", kKRXDataPropertyCollectionTypePhotoEvent, {half, photos.end()});
    const int64_t album = shared.addCollection(albumName, kKRXDataPropertyCollectionTypePhotoAlbum, photos);
    auto client = pf::Ref<KRXDataClient>(shared.client);
    // The events list stands under the album, as it does when a computer's events are browsed; a
    // chooser chooses from an event opened there too.
    auto events = KRXDPAPPhotoBrowserController::controllerForCollectionTypeDataClient(kKRXDataPropertyCollectionTypePhotoEvent, client);
    auto browser = KRXDPAPPhotoBrowserController::controllerForCollectionDataClient(shared.client->collection(album), client);
    if (chooser) {
        // A library's photo is named by its item.
        const auto choose = [](const pf::Ref<GXPhotoMediaAsset>& photo) {
            auto* shared = dynamic_cast<GXStreamingPhotoAsset*>(photo.get());
            const std::string name = shared && shared->mediaItem()
                                         ? shared->mediaItem()->valueForProperty(kKRXDataPropertyName).stringValue()
                                         : photo->title().value_or("");
            std::printf("chosen %s\n", name.c_str());
        };
        events->setSinglePhotoSelectionBlock(choose);
        browser->setSinglePhotoSelectionBlock(choose);
    }
    harness.pushController(events);
    harness.pushController(browser);
}

}  // namespace

int main(int argc, char** argv) {
    auto arguments = parse(argc, argv);
    if (!arguments) return usage();
    const auto files = jpegsIn(arguments->photos);
    if (files.empty()) {
        std::fprintf(stderr, "photo-browse: no JPEG files in %s\n", arguments->photos.c_str());
        return 1;
    }
    const auto events = eventsOrNone(arguments->events, "photo-browse");
    if (!events) return 2;

    // The screens read the shipped English texts from a bundle of their own.
    vimmera::UIHarness::Options options;
    options.bundlePath = bundleWithShippedTexts("photo-browse");
    int status = 0;
    {
        vimmera::UIHarness harness(options);
        HNOstrelPhotoPlayerRegisterWithPlayerManager();
        GXInstallStandardPhotoControlFactory();

        const std::string albumName = std::filesystem::path(arguments->photos).filename().string();
        if (arguments->library) pushLibraryBrowsers(harness, files, albumName, arguments->chooser);
        else pushCollectionBrowser(harness, files, albumName, arguments->chooser);
        harness.settle();
        const size_t played = vimmera::playEventScript(harness, *events);
        harness.settle();
        std::printf("played %zu events\n", played);

        std::string message;
        if (!harness.writeScreenshot(arguments->screenshot, &message) ||
            (!arguments->dump.empty() && !harness.writeDump(arguments->dump, &message))) {
            std::fprintf(stderr, "photo-browse: %s\n", message.c_str());
            status = 1;
        } else {
            std::printf("screenshot %s\n", arguments->screenshot.c_str());
        }
    }
    std::error_code error;
    if (!options.bundlePath.empty()) std::filesystem::remove_all(options.bundlePath, error);
    return status;
}
