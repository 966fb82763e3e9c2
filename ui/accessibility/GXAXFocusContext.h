#pragma once

namespace pf {
class Object;
}

inline constexpr const char* GXAXFocusContextDidChangeNotification =
    "GXAXFocusContextDidChangeNotification";
// User-info key of a change the reader only caches, without speaking.
inline constexpr const char* GXAXFocusContextCacheOnlyKey = "cacheOnly";

// Tells the screen reader that the object came into view so that it announces it. Nothing is
// posted for a hidden control or while the reader is off.
void GXAXPostFocusContextChange(pf::Object* object);
// The same, but the reader only refreshes its cached description of the object.
void GXAXPostFocusContextChangeCacheOnly(pf::Object* object);

// Whether the screen reader is on; the reader sets it as it starts and stops.
bool GXAXScreenReaderIsEnabled();
void GXAXSetScreenReaderEnabled(bool enabled);
