#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <string>

class GXImageProxy;
class KRXImage;
class KRXImageConfiguration;
class LKImageElement;

// A kit image as the framework shows it: a lazy proxy for its URL (or for the system image a
// resource URL names), the placeholder to show until it arrives, and the size to lay it out at:
// the image's own pixel size when it is at hand, else the declared size in screen points. Only
// http, https and resource URLs are loaded; any other counts as missing. Each out-parameter is
// written only when given. Nothing here waits for a download.
void toImageProxyWithImageConfigurationImageProxyOutPlaceholderImageSize(const LKImageElement& image,
                                                                         const KRXImageConfiguration* configuration,
                                                                         pf::IRef<GXImageProxy>* imageProxyOut,
                                                                         pf::Ref<KRXImage>* placeholderImage,
                                                                         pf::Size* size);

// The proxy of one of the system's own images ("pl1", "extrasStamp" ...); null, with a log
// line, for a name it does not know or whose image is missing.
pf::IRef<GXImageProxy> _resourceImageProxyForResourceName(const std::string& name);
