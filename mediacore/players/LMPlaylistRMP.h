#pragma once

#include "mediacore/library/LMPlaylistFiles.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstddef>

// RMP playlist packages: an XML description of a package of tracks on one server. Every track
// whose format is MP3 is handed to `callback` as an 'HTTP' entry built from the server's address
// template, with its name, artist, album, genre, size, bit rate and duration. Answers -108 when the
// XML reader cannot be made, -50 when the text is not well-formed XML, -128 when the callback
// stopped the parse, else 0.
OSStatus LMPlaylistParseRMP(const char* text, size_t length, LMPlaylistEntryCallback callback, void* userData);
