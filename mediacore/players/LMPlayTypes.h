#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMPlaySpec;

// A file type a play plug-in declares: the type, the codec it is for (0 any) and the class the
// kind descriptions are chosen by. A table ends with an entry whose type and codec are both 0.
struct LMPlayTypeEntry {
    LMFourCharCode fileType;
    uint32_t codec;
    LMFourCharCode typeClass;
};
// What a plug-in answers to 'geil': its two tables, searched when the count is above 0.
struct LMPlayTypeInfo {
    uint32_t entryCount;
    const LMPlayTypeEntry* tables[2];
};

// Play plug-in indexes that may declare types; 4 and 18 (and 201) are the generic ones.
inline constexpr int32_t kLMPlayTypePluginFirst = 1;
inline constexpr int32_t kLMPlayTypePluginLast = 18;

// 'FILE', 'MFIL', 'DWNL': the type of the file's extension; 'HTTP', 'SHRD': the URL's extension,
// upper-cased and padded with blanks (four blanks without one); other kinds 0.
LMFourCharCode LMPlaySpecGetFileType(LMFourCharCode kind, const LMPlaySpec* spec);
// The type information of the registered plug-in with `index`, or null.
const LMPlayTypeInfo* LMPlayPluginGetTypeInfo(int32_t index, uint32_t option);
// Type 0 finds nothing; codec 0 the first entry of the type; else the first with both, failing
// that the first of the type.
const LMPlayTypeEntry* LMFindTypeEntry(const LMPlayTypeEntry* table, LMFourCharCode fileType, uint32_t codec);
// The first plug-in (1 to 18) declaring the type. Type and codec 0 only ask every plug-in.
const LMPlayTypeEntry* LMPlayPluginFindTypeEntry(LMFourCharCode fileType, uint32_t codec, int32_t* pluginIndex);
// The matched entry's file type, or 0; `typeClass` gets the entry's class, else the file's codec.
LMFourCharCode LMTrackLocationGetPlayType(LMFourCharCode kind, const LMPlaySpec* spec, uint32_t* typeClass,
                                          int32_t* pluginIndex);
