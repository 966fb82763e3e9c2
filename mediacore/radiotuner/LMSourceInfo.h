#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Object.h"

#include <cstdint>

struct AppContext;
struct LMDatabase;

// The internet-radio source loads its genre directory and the stations of one genre in the
// background and announces each finished load with a source-information notification. The
// application asks for a list, the library starts the load, waits for the notification once and
// hands the list over as app notification 23 or 25 (24 or 26 when it failed).
inline constexpr const char* kLMSourceInfoNotification = "com.zelto.Lumora.sourceInfo";
inline constexpr const char* kLMSourceInfoSourcesName = "com.zelto.Lumora.sources";
inline constexpr const char* kLMSourceInfoPersistentIDKey = "Persistent ID";
inline constexpr const char* kLMSourceInfoNameKey = "Name";

// The sender of every source-information notification: the radio sources as one object, named
// kLMSourceInfoSourcesName.
const pf::Object* LMSourceInfoSources();

// Announces that a load of the database's radio source finished: its persistent ID and, when not
// empty, its library playlist's name, on the process's default centre. Nothing for null.
void LMSourceInfoPostChanged(LMDatabase* database);

// Asks for the genre list. 0 when the load started (the list follows) or is already awaited; -50
// without a context, while stations are awaited or without a radio source; the load's error.
OSStatus LMSourceInfoObserverStart(AppContext* context);
// Asks for the stations of one genre (the object ID of its group entry). 0 when the load started
// or the same genre is already awaited; -50 without a context, while the genre list or another
// genre is awaited, without a radio source or such a genre entry; the load's error.
OSStatus LMSourceInfoObserverQuery(AppContext* context, int32_t genreID);
