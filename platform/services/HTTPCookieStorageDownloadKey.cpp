/*
 * Sets and deletes the download-key cookie of a media URL. Both operations build the cookie with
 * one helper, so its name, host and path agree for the same URL.
 */
#include "platform/services/HTTPCookieStorageDownloadKey.h"

#include "platform/foundation/HTTPCookie.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/URL.h"
#include "platform/store/QVURLBag.h"

namespace {

pf::Ref<pf::HTTPCookie> downloadKeyCookie(const pf::URL& url, const std::string& value) {
    // A cookie needs a path, so a URL that has none gets "/".
    std::string path = url.percentEncodedPath().empty() ? "/" : url.percentEncodedPath();
    return pf::make<pf::HTTPCookie>(kKRXDownloadKeyCookieName, value, url.host(), path, std::nullopt, true, true,
                                    pf::Date::now());
}

}  // namespace

bool krx_setDownloadKeyCookieWithURLDownloadKey(pf::HTTPCookieStorage& storage, const pf::URL& url,
                                                const std::string& downloadKey) {
    if (downloadKey.empty() || !QVURLBag::URLBagForContext()->isTrustedStoreURL(url)) return false;
    storage.setCookie(downloadKeyCookie(url, downloadKey));
    return true;
}

void krx_deleteDownloadKeyCookieForURL(pf::HTTPCookieStorage& storage, const pf::URL& url) {
    if (!url || url.host().empty()) return;
    // The value "-" stands in for the key, which a caller need not know to delete the cookie.
    storage.deleteCookie(*downloadKeyCookie(url, "-"));
}
