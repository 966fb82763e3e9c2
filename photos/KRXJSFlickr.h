#pragma once

#include <JavaScriptCore/JavaScript.h>

class KRXJSContext;

// Inside the context: the `flickr` object of the photo-sharing channel's scripts: the user's
// stored photo-sharing accounts, saved searches and the screen saver's photo-sharing choice.
JSValueRef KRXJSMakeFlickrObject(KRXJSContext& context, JSContextRef js);

// Puts the object into the photo-sharing channel's contexts made from now on (the program calls it
// at start; the script table gives the row to that channel only).
void KRXJSInstallFlickrObject();

// The photo set id under which a search's results are archived as a screen-saver source.
inline constexpr const char* kKRXFlickrSearchResultsCollectionID = "KRXFlickrSearchResultsCollectionID";
