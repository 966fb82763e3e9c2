#pragma once

#include "ui/core/controllers/GXDataQueryController.h"
#include "ui/core/foundation/GXSecureResource.h"

#include <cstdint>
#include <optional>
#include <string>

class KRXDataCollection;
class KRXDataItem;
namespace pf {
class Error;
class Notification;
}  // namespace pf

// The cloud photo channel's root screen: the signed-in account's collections as the cloud photo
// data client reports them, in three sections: the personal stream (and collections of a kind
// it does not know), the recent-updates stream, and the shared albums with pending invitations
// first. Its mode decides what choosing a collection does: 0 opens its batch browser, 1 makes it
// the screen saver's collection, 2 opens a photo grid whose chosen photo becomes the
// conference-room display's background. Made only through the activation screen, once an
// account is signed in and a feature is on. Main thread.
class KRXHalvernController : public GXDataQueryController, public GXSecureResource {
public:
    static constexpr const char* kRootControllerLabel = "KRXParvelPhotosMainControllerLabel";
    static constexpr int32_t kModeBrowse = 0;
    static constexpr int32_t kModeScreenSaverChoice = 1;
    static constexpr int32_t kModeSinglePhotoChoice = 2;
    static constexpr int32_t kSectionCount = 5;

    static pf::Ref<KRXHalvernController> rootControllerWithMode(int64_t mode);
    KRXHalvernController(int32_t mode, const std::string& title);

    int32_t mode() const { return _mode; }
    // Five entries, each an array of collections or null.
    const pf::Value& sectionsData() const { return _sectionsData; }
    const std::optional<std::string>& collectionIDToReload() const { return _collectionIDToReload; }
    KRXDataQuery* reloadCollectionQuery() const { return _reloadCollectionQuery.get(); }

    // GXSecureResource: the cloud account's sign-in.
    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override;

protected:
    ~KRXHalvernController() override;

private:
    const int32_t _mode;
    pf::Value _sectionsData;
    std::optional<std::string> _collectionIDToReload;
    pf::Ref<KRXDataQuery> _reloadCollectionQuery;
};
