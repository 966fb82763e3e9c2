#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct AppContext;
struct LMFileRef;

// The folder request ('tdfl'): word 0 the media kind, words 1 to 4 the title, folder artist,
// album and show (UStr255), word 5 the season, word 6 the flag bytes below, word 7 the out
// LMFileRef.
inline constexpr int kLMFolderRequestFlagsWord = 6;
inline constexpr int kLMFolderRequestCompilation = 0;  // bytes of word 6
inline constexpr int kLMFolderRequestBuild = 2;  // 0: the media folder itself

// The folder a track's file belongs in under the media folder, made as needed: by kind, artist
// and album, or in the alternate layout (kind, then show and season, artist or album). Texts are
// UStr255 (null or empty when unknown). Every name is made legal and stays inside its parent.
OSStatus LMLibraryBuildFolder(AppContext* context, const LMFileRef* mediaFolder, uint32_t mediaKind,
                              const UniChar* title, const UniChar* artist, const UniChar* album, const UniChar* show,
                              uint32_t season, bool compilation, LMFileRef* folder);
// The child folder of that (legal) name, made unless `mustExist`; `limit` 0 is the legal-name
// builder's own.
OSStatus LMLibraryMakeSubfolder(const LMFileRef* parent, const UniChar* name, int32_t limit, bool mustExist,
                                LMFileRef* folder);
