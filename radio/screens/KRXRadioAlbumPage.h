#pragma once

#include <string>

// Opens the store page of an album from a radio screen: the store flow learns it was opened by
// the radio (with the reporting string its purchases send and, when asked, the album offer's row
// highlighted) and the page is pushed on the application's stack. Nothing opens without a URL or
// without the store's page screens; that is logged.
void KRXRadioOpenAlbumPage(const std::string& collectionURL, const std::string& reporting, bool highlightOffer);
