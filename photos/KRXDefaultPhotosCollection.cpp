/*
 * Serves the built-in photo sets from folders in the program's resource bundle. A numeric type
 * picks a row of kSets, and the row supplies the folder, the cache key, the name key and the
 * collection ID. The first request for a set walks its folder and stores the photos in a map;
 * later requests return the stored array. Collection objects hold only their type and go back to
 * that map when asked for their assets. One mutex covers both the map and the array of shared
 * collections.
 */
#include "photos/KRXDefaultPhotosCollection.h"

#include "media/model/GXPhotoMediaAsset.h"
#include "platform/foundation/Bundle.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>

namespace {

struct PhotoSet {
    const char* folder;
    const char* cacheKey;
    const char* nameKey;
    const char* collectionID;
};

// The position of a row is its type number, so the order must match kNaturePhotos, kAnimalPhotos
// and kFlowerPhotos. A row inserted at the front would turn type 0 into another set.
constexpr std::array<PhotoSet, 3> kSets{{
    {"DefaultNaturePhotos", "Nature", "WQUSettingScreenSaverDefaultNaturePhotos", "WQUScreenSaverDefaultNaturePhotoCollection"},
    {"DefaultAnimalPhotos", "Animal", "WQUSettingScreenSaverDefaultAnimalPhotos", "WQUScreenSaverDefaultAnimalPhotoCollection"},
    {"DefaultFlowerPhotos", "Flower", "WQUSettingScreenSaverDefaultFlowersPhotos", "WQUScreenSaverDefaultFlowerPhotoCollection"},
}};

const PhotoSet* setOfType(int64_t type) {
    // The range is checked in 64 bits before the cast to an index: 2 gives the last row, while -1
    // and 3 give null.
    return type >= 0 && type < int64_t(kSets.size()) ? &kSets[size_t(type)] : nullptr;
}

bool isPhotoName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // Lower-casing lets "A.JPG" pass as ".jpg". The unsigned char parameter matters because
    // std::tolower is undefined for negative char values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".jpg" || extension == ".jpeg" || extension == ".png";
}

// Every photo file in the folder and below it, in path order. Links are neither followed nor
// taken, so nothing outside the folder becomes a photo.
KRXDefaultPhotosCollection::Photos readSet(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    std::error_code error;
    // With an error_code the walk reports failure instead of throwing. A folder that cannot be
    // opened gives an empty list, and an error on the way ends the walk but keeps the paths found
    // so far.
    fs::recursive_directory_iterator walk(folder, fs::directory_options::none, error);
    for (fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
        const fs::directory_entry& entry = *walk;
        // Kept apart from the walk's own error, so an entry whose status cannot be read is skipped
        // and the walk goes on.
        std::error_code statusError;
        const fs::file_status status = entry.symlink_status(statusError);
        if (statusError || !fs::is_regular_file(status) || !isPhotoName(entry.path())) continue;
        paths.push_back(entry.path().string());
    }
    // Directory order is unspecified, so sorting makes the sequence repeatable. The comparison is
    // by character: "10.jpg" comes before "2.jpg".
    std::sort(paths.begin(), paths.end());
    KRXDefaultPhotosCollection::Photos photos;
    for (const std::string& path : paths) {
        auto photo = pf::make<GXPhotoMediaAsset>();
        // One file stands in for the three sizes, so the thumbnail and the cover art are the full
        // picture.
        photo->setThumbURL(path);
        photo->setCoverArtURL(path);
        photo->setFullURL(path);
        photos.push_back(photo);
    }
    return photos;
}

// The sets read so far and the shared collections; both kept until the process ends. The
// screen saver may ask from its own thread, so every use takes the lock.
std::mutex& cacheLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::string, KRXDefaultPhotosCollection::Photos>& cache() {
    // Inserting into a std::map does not move existing entries, so references already returned
    // stay valid when another set is added.
    static std::map<std::string, KRXDefaultPhotosCollection::Photos> sets;
    return sets;
}

}  // namespace

const KRXDefaultPhotosCollection::Photos& KRXDefaultPhotosCollection::zeltoDefaultPhotos(int64_t type) {
    static const Photos none;
    const PhotoSet* set = setOfType(type);
    if (!set) return none;
    // Held while the folder is read too, so a second thread asking for the same set waits and then
    // finds it instead of reading it again.
    std::lock_guard<std::mutex> hold(cacheLock());
    auto found = cache().find(set->cacheKey);
    if (found != cache().end()) return found->second;
    std::string folder = primaryResourceBundle()->bundlePath() + "/" + set->folder;
    // An empty result is stored as well: a folder missing on the first request stays empty until
    // the cache is cleared.
    return cache().emplace(set->cacheKey, readSet(folder)).first->second;
}

void KRXDefaultPhotosCollection::resetSetsForTesting() {
    std::lock_guard<std::mutex> hold(cacheLock());
    cache().clear();
}

pf::Ref<KRXDefaultPhotosCollection> KRXDefaultPhotosCollection::zeltoDefaultPhotosCollection(int64_t type) {
    if (!setOfType(type)) return nullptr;
    static std::array<pf::Ref<KRXDefaultPhotosCollection>, kSets.size()> shared;
    // This mutex is not recursive. The constructor called below must not ask for the photos, since
    // that would take the same lock again.
    std::lock_guard<std::mutex> hold(cacheLock());
    pf::Ref<KRXDefaultPhotosCollection>& collection = shared[size_t(type)];
    if (!collection) collection = pf::make<KRXDefaultPhotosCollection>(int32_t(type));
    return collection;
}

// An unknown type is accepted: the base gets an empty value, and the name, ID and asset list come
// back empty.
KRXDefaultPhotosCollection::KRXDefaultPhotosCollection(int32_t photosType)
    : GXPhotoMediaCollection(setOfType(photosType) ? pf::Value(setOfType(photosType)->collectionID) : pf::Value()),
      _photosType(photosType) {}

KRXDefaultPhotosCollection::~KRXDefaultPhotosCollection() = default;

std::optional<std::string> KRXDefaultPhotosCollection::collectionName() const {
    const PhotoSet* set = setOfType(_photosType);
    return set ? std::optional<std::string>(localizedStoreString(set->nameKey)) : std::nullopt;
}

std::optional<std::string> KRXDefaultPhotosCollection::collectionID() const {
    const PhotoSet* set = setOfType(_photosType);
    return set ? std::optional<std::string>(set->collectionID) : std::nullopt;
}

std::vector<pf::IRef<GXMediaAsset>> KRXDefaultPhotosCollection::mediaAssets() const {
    std::vector<pf::IRef<GXMediaAsset>> assets;
    // Copies references only, so the caller may reorder its vector freely, but the photo objects
    // are shared with the cache.
    for (const auto& photo : zeltoDefaultPhotos(_photosType)) assets.emplace_back(photo);
    return assets;
}
