#pragma once

#include "platform/base/Value.h"

#include <JavaScriptCore/JSBase.h>

#include <string>

// Checks of the plain objects scripts hand over as photos, videos and collections (data-client
// results, slideshow photos, media-browser items, the screen saver's collection). Each takes the
// converted dictionary, the engine context, a format with one %@ into which the failing check's
// message goes, and an out-parameter for the exception; YES when no check failed. Every check
// runs; the exception reported is the last failing one's.
bool KRXJSValidateItem(const pf::Value& item, JSContextRef js, const std::string& format, JSValueRef* exception);
bool KRXJSValidatePhoto(const pf::Value& photo, JSContextRef js, const std::string& format, JSValueRef* exception);
bool KRXJSValidateVideo(const pf::Value& video, JSContextRef js, const std::string& format, JSValueRef* exception);
bool KRXJSValidateCollection(const pf::Value& collection, JSContextRef js, const std::string& format, JSValueRef* exception);
bool KRXJSValidateMetadata(const pf::Value& metadata, JSContextRef js, const std::string& format, JSValueRef* exception);
bool KRXJSValidateLiked(const pf::Value& metadata, JSContextRef js, const std::string& format, JSValueRef* exception);
