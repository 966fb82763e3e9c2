#pragma once

#include <string>

namespace pf {
class URL;
}

// "resource://NAME" names one of the system's own images. The scheme may be in any case and one
// "/" may follow the name; NAME is letters, digits, "-", "_" and ".", and never "." or "..", so it
// can never climb out of the folder the image is looked up in.
bool krx_isResourceURL(const pf::URL& url);
bool krx_isResourceURL(const std::string& text);
// The resource's name; empty when the URL names none.
std::string krx_resourceName(const pf::URL& url);
std::string krx_resourceName(const std::string& text);
