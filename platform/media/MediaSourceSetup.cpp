/*
 * Builds one set of HTTP headers for a GStreamer source, the asset's own fields first and the
 * cookies after them. The element's location must already be set, because the cookies are looked
 * up by that URL.
 */
#include "platform/media/MediaSourceSetup.h"

#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/URL.h"

#include <gst/gst.h>

namespace pf {

void configureMediaSource(GstElement* source, const Value& headerFields) {
    GObjectClass* type = G_OBJECT_GET_CLASS(source);
    if (!g_object_class_find_property(type, "extra-headers") || !g_object_class_find_property(type, "location"))
        return;
    gchar* location = nullptr;
    g_object_get(source, "location", &location, nullptr);
    URL url = URL::URLWithString(location ? location : "");
    g_free(location);

    GstStructure* headers = gst_structure_new_empty("headers");
    for (const std::string& name : headerFields.allKeys()) {
        const Value& value = headerFields[name];
        if (value.isString()) gst_structure_set(headers, name.c_str(), G_TYPE_STRING, value.stringValue().c_str(), nullptr);
    }
    // Set last, so a stored cookie header replaces an asset field named exactly "Cookie"; with
    // none stored, the asset's field stays.
    if (url.isHTTPFamilyURL()) {
        if (auto cookie = HTTPCookieStorage::sharedHTTPCookieStorage()->cookieHeaderForURL(url))
            gst_structure_set(headers, "Cookie", G_TYPE_STRING, cookie->c_str(), nullptr);
    }
    g_object_set(source, "extra-headers", headers, nullptr);
    // The property set worked on a copy, so this structure is still ours to free.
    gst_structure_free(headers);
}

}  // namespace pf
