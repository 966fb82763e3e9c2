#pragma once

#include <string>

class GXControl;
namespace pf {
class Object;
}

inline constexpr const char* GXAXFocusContextDidChangeNotification =
    "GXAXFocusContextDidChangeNotification";
// User-info key of a change the reader only caches, without speaking.
inline constexpr const char* GXAXFocusContextCacheOnlyKey = "cacheOnly";

// Tells the screen reader that the object came into view so that it announces it. Nothing is
// posted for no object, a control whose own hidden flag is set, or while the reader is off.
void GXAXPostFocusContextChange(pf::Object* object);
// The same, but the reader only refreshes its cached description of the object.
void GXAXPostFocusContextChangeCacheOnly(pf::Object* object);

// Switches the shared screen reader on or off (the reader itself and tests do).
void GXAXSetScreenReaderEnabled(bool enabled);

// A field shows its first text: the reader takes it without announcing an edit.
void GXAXSetInitialText(GXControl* control, const std::string& text);
// The text of a field changed: the reader speaks the edit.
void GXAXTextChanged(GXControl* control);
