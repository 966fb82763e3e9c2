// A computer's shared photos by hand: serves a photo-database file as a Lanshare computer's and
// prints every collection and item the shell's photo client makes of it.
//
//   build/tests/sharing/photo-library --root R --fixture FILE
//
// (build/tests/mediacore/lmperiphery photodb-sample FILE writes a database to try.)

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSDataClient.h"
#include "platform/services/KRXLNSLibraryDirectory.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/library/VQLumoraPhotoDataClient.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The library is filed in the directory under this number and the Lanshare client is made with it,
// so both must keep using the one constant.
constexpr uint64_t kMachineID = 1;

// Turns one property value into one printed column. Null becomes "-", a KRXDataType gives its
// name, and an array gives its element count rather than its contents, so a faces array with three
// entries prints as 3.
std::string text(const pf::Value& value) {
    if (value.isNull()) return "-";
    if (auto type = value.objectValueAs<KRXDataType>()) return type->name();
    if (value.isDate()) return value.description();
    if (value.isArray()) return std::to_string(value.arrayValue().size());
    return value.description();
}

// Prints one line per object, the values in the order of the list. They carry no labels or quotes,
// so a reader needs the caller's list to tell the columns apart, and a name with a space in it
// looks like two columns.
void printObject(const char* kind, const KRXDataObject& object, const std::vector<const char*>& properties) {
    std::printf("%s", kind);
    for (const char* property : properties) std::printf(" %s", text(object.valueForProperty(property)).c_str());
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string root, fixture;
    // Arguments are taken in pairs, and the bound i + 1 < argc keeps argv[i + 1] a real value. A
    // flag left alone at the end is passed over, so "--root R --fixture" leaves fixture empty and
    // ends in the usage text. An unknown flag is skipped with its value, and a repeated one keeps
    // the last value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--root")) root = argv[i + 1];
        else if (!std::strcmp(argv[i], "--fixture")) fixture = argv[i + 1];
    }
    if (root.empty() || fixture.empty()) {
        std::fprintf(stderr, "usage: %s --root R --fixture FILE\n", argv[0]);
        return 2;
    }
    std::ifstream in(fixture, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", fixture.c_str());
        return 1;
    }
    // The extra parentheses around the first iterator make this a variable; without them the line
    // would declare a function.
    pf::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // The media core wants the program's version, read from its bundle.
    pf::setBoxRoot(root);
    const std::string bundle = root + "/photo-library.bundle";
    (void)pf::createDirectory(bundle, true);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the bundle path is set and the media core is started.
    std::ofstream(bundle + "/Info.plist") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                             "<key>PFBundleVersion</key><string>7.1.0</string></dict></plist>\n";
    pf::Bundle::setMainBundlePath(bundle);
    if (!VQLumoraContext::lumoraContext()) {
        std::fprintf(stderr, "the media core did not start\n");
        return 1;
    }

    auto library = pf::make<KRXDataLibrary>();
    // The bytes are moved into the library, so the local must not be read after this line.
    library->setPhotoDatabase(std::move(bytes));
    KRXLNSLibraryDirectory::sharedInstance()->setLibraryForMachineID(library, kMachineID);
    auto server = pf::make<KRXDataServer>("Computer", pf::Value("computer"), kKRXDataServerTypeLibrary);
    KRXDataServer::addServer(server);
    auto lanshare = pf::make<KRXLNSDataClient>("Computer", 2, kMachineID);
    auto photos = VQLumoraPhotoDataClient::lumoraPhotoDataClientWithName("Computer");
    server->registerDataClient(lanshare);
    server->registerDataClient(photos);
    // The photo client's status is read straight after its connect() returns, with no run loop
    // turned in between, so the connection has to be settled within that call.
    lanshare->connect();
    photos->connect();
    if (photos->status() != kKRXDataClientStatusConnected) {
        std::fprintf(stderr, "the photo client did not connect\n");
        return 1;
    }

    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    query->setGroupingProperty(kKRXDataPropertyCollectionType);
    bool done = false;
    // The handler is queued to the main queue and the loop below runs on this same thread, which
    // is why a plain bool captured by reference is enough. The flag must outlive the handler.
    photos->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, pf::DispatchQueue::main(),
                                                                       [&] { done = true; });
    // A steady clock keeps the thirty-second limit true even if the machine's time is changed
    // during the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < deadline) pf::RunLoop::main()->runOnce(0.01);
    // Two cases end here: the handler did not come in time, or it came and the query ended in a
    // status other than finished. The printed status helps tell them apart.
    if (!done || query->status() != kKRXDataQueryStatusFinished) {
        std::fprintf(stderr, "no photo database (status %d)\n", int(query->status()));
        return 1;
    }
    // Each collection carries its own items as an array property, so one query is enough to print
    // both levels.
    for (const auto& value : query->results().arrayValue()) {
        auto collection = value.objectValueAs<KRXDataObject>();
        printObject("collection", *collection,
                    {kKRXDataPropertyID, kKRXDataPropertyName, kKRXDataPropertyCollectionType,
                     kKRXDataPropertyCollectionCount, kKRXDataPropertyCollectionPrimaryItemID});
        for (const auto& item : collection->valueForProperty(kKRXDataPropertyCollectionMediaItems).arrayValue())
            printObject("  item", *item.objectValueAs<KRXDataObject>(),
                        {kKRXDataPropertyID, kKRXDataPropertyMediaType, kKRXDataPropertyDateCreated,
                         kKRXDataPropertyFaces, kKRXDataPropertyDuration, kKRXDataPropertyMediaItemPlaybackURL});
    }
    KRXDataServer::removeServer(server);
    return 0;
}
