/*
 * Parses a link and lets just two schemes through, compared without regard to case, so "HTTPS"
 * passes as "https" does.
 */
#include "UniversalQueuemark/QMKLinkURL.h"

#include "UniversalQueuemark/QMKLog.h"
#include "platform/base/Strings.h"

pf::URL qmk_allowedLinkURL(std::string_view text, std::string_view what) {
    pf::URL url = pf::URL::URLWithString(text);
    if (!url) return pf::URL();
    if (pf::compareCaseInsensitive(url.scheme(), "https") == 0 ||
        pf::compareCaseInsensitive(url.scheme(), kQMKApplicationURLScheme) == 0)
        return url;
    // The line names the scheme and the caller's label, not the link itself.
    QMKLog("Dropping %@ with the scheme %@", std::string(what), url.scheme());
    return pf::URL();
}
