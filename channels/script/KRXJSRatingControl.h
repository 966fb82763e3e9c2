#pragma once

#include <JavaScriptCore/JavaScript.h>

// The script class `RatingControl`: a plain object whose `show` asks the user for a star rating
// in a dialog and answers through `onRate(rating)` or `onCancel()`. One script rating dialog is
// up at a time in the whole system. Inside the context: registers the class and answers its
// constructor.
JSObjectRef KRXJSMakeRatingControlConstructor(JSContextRef js);

// The identifier the script rating dialog is posted under.
inline constexpr const char* kKRXJSRatingControlDialogID = "JavaScriptRatingControlID";
