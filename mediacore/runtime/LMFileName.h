#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

// Names that every file system of the library's users can store: characters that are illegal
// somewhere replaced by '_', reserved device names marked, and the whole cut to a limit with an
// optional numeric suffix and an extension.
using LMFileNameReplaceProc = bool (*)(UniChar unit, bool first, bool last);  // true: replace by '_'

struct LMFileNameLegalRequest {
    UStr255 name;
    LMFourCharCode type;  // used when `extension` is null or empty
    const char* extension;
    int32_t number;  // 0: no suffix
    int32_t maxLength;  // 0: 253
    bool countUnits;  // the limit counts UTF-16 units, not bytes of the system 8-bit encoding
    LMFileNameReplaceProc replace;  // null: the default rule
    UStr255 result;
};

OSStatus LMFileNameMakeLegal(LMFileNameLegalRequest* request);
// The rule of the last retry: letters, digits, '_', '-' after the first place, blank and '.'
// inside.
bool LMFileNameStrictReplace(UniChar unit, bool first, bool last);

// Makes the request's name legal with the first number, from the request's, that gives a name
// no child of `directory` has yet.
struct LMFileRef;
OSStatus LMFileNameMakeUnique(const LMFileRef* directory, LMFileNameLegalRequest* request);

// The characters after the last '.' of the last path component (a URL or a file path).
void LMPathGetExtension(const char* path, char* extension, int64_t size);
void LMPathGetExtensionPStr(const char* path, uint8_t* extension);
