#pragma once

#include <string>

namespace pf {
class HTTPCookieStorage;
class URL;
}

// The store's download-key cookie, which lets a media download through. It lives only for the
// session, is Secure and host-only, scoped to the media URL's exact path, and is only ever set for
// https hosts the store URL bag names.
inline constexpr const char* kKRXDownloadKeyCookieName = "downloadKey";

// False (and nothing set) for an empty key or a URL the store does not own.
bool krx_setDownloadKeyCookieWithURLDownloadKey(pf::HTTPCookieStorage& storage, const pf::URL& url,
                                                const std::string& downloadKey);
void krx_deleteDownloadKeyCookieForURL(pf::HTTPCookieStorage& storage, const pf::URL& url);
