#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <string>

class KRXJSContext;

// Inside the context: the `device` object of `krx`, whose values (the box, its display, language,
// video preferences and store country) are read when the script reads them. Its `udid` is the
// channel's own identifier of the box, never the serial number; `idForVendor` is that identifier
// as a UUID string, so each channel sees the same value every time and no two channels can tell
// they are on one box.
JSValueRef KRXJSMakeDeviceObject(KRXJSContext& context, JSContextRef js);

// The box's name as the user set it; the program installs where it comes from (it is the shell's).
void KRXJSDeviceSetDisplayNameProvider(std::function<std::string()> provider);

// The 8-4-4-4-12 UUID text made from a channel identifier (40 hex digits); "" for anything else.
std::string KRXJSDeviceVendorIdentifierFromChannelIdentifier(const std::string& identifier);
