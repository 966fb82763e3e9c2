#pragma once

#include <string>

namespace pf {

// The box's own source element, "pfurlsrc", ranked above every other for http and https: it
// loads through the foundation's URL loading (shared cookies, registered protocols, strict TLS),
// answers byte ranges, serves and fills the asset's cache, reads the playlists it fetches and
// asks the asset's resource loader for what nothing else loads. Registered by MediaRuntime.
void registerMediaSourceElement();
// A source for a further URL scheme (one a protocol class or a resource loader serves);
// registering a scheme twice does nothing. Call before the pipeline that needs it is made.
void registerMediaSourceScheme(const std::string& scheme);

}  // namespace pf
