#pragma once

#include <JavaScriptCore/JSBase.h>

// The `krx.nowPlaying` object of a page context: it hands the page the audio asset of its own
// channel that plays in the background and brings the now-playing screen forward. The playback
// notifications the application's player object forwards arrive as calls of the page's own
// functions under the same name.
JSValueRef KRXJSMakeNowPlayingObject(JSContextRef js, JSValueRef* exception);
