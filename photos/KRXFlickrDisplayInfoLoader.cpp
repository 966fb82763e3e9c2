/*
 * Passes a menu row's load and cancel requests to the shared monitor, choosing the call by the
 * runtime type of the held object: an account loads its media, a collection its assets. A null
 * object, another type or a missing monitor makes both requests do nothing.
 */
#include "photos/KRXFlickrDisplayInfoLoader.h"

#include "photos/KRXFlickrImageProxy.h"
#include "photos/KRXFlickrMonitor.h"
#include "photos/KRXInternetPhotosAccount.h"
#include "photos/KRXInternetPhotosCollection.h"
#include "platform/services/KRXImage.h"

void KRXFlickrDisplayInfoLoader::loadDisplayInfo() {
    KRXFlickrMonitor* monitor = KRXFlickrMonitor::sharedInstance();
    if (!monitor) return;
    if (auto* account = dynamic_cast<KRXInternetPhotosAccount*>(_object.get())) monitor->loadMediaForAccount(account);
    else if (dynamic_cast<KRXInternetPhotosCollection*>(_object.get())) monitor->loadAssetsForCollection(_object.get());
}

// The type tests mirror those in loadDisplayInfo, so a cancel reaches the counterpart of the load
// that was started.
void KRXFlickrDisplayInfoLoader::cancelLoadDisplayInfo() {
    KRXFlickrMonitor* monitor = KRXFlickrMonitor::sharedInstance();
    if (!monitor) return;
    if (auto* account = dynamic_cast<KRXInternetPhotosAccount*>(_object.get())) monitor->cancelLoadMediaForAccount(account);
    else if (dynamic_cast<KRXInternetPhotosCollection*>(_object.get())) monitor->cancelLoadAssetsForCollection(_object.get());
}

pf::Ref<KRXImage> KRXFlickrDisplayInfoLoader::defaultImage() { return KRXFlickrImageProxy::loadingImage(); }
