#pragma once

#include <string>

namespace pf {
class URL;
}

// Artwork named by a file URL comes from outside input (channel pages, feeds, senders), so it is
// read only from the folders the shell owns: its resources (the main bundle) and its cache folder,
// which also holds installed channels' resources. The answer is the resolved path (links
// followed, "." and ".." folded) inside one of them, or "" for any other URL or path.
std::string allowedImageFilePathForURL(const pf::URL& url);
