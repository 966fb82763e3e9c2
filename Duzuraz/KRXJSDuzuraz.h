#pragma once

#include "platform/base/Value.h"

#include <JavaScriptCore/JavaScript.h>

#include <functional>

class KRXJSContext;

// Inside the context: the `duzuraz` object of `krx`, through which the Duzuraz channel's script
// signs the user in and out, logs, picks tracks and prepares media with the facade, and reads the
// box's serial number and the user's identifier values. Requests answered by a facade
// notification call the script's callback once, with (notification name, user information),
// inside an evaluation of the context; the facade is called after the running evaluation, except
// for `log`.
JSValueRef KRXJSMakeDuzurazObject(KRXJSContext& context, JSContextRef js);

// Makes the "duzuraz" row of the contexts' global table this object (the row itself keeps it to
// the Duzuraz channel's merchant). Part of the Duzuraz start-up.
void KRXJSInstallDuzurazObject();

// A facade notification's user information as a script can take it: errors become dictionaries
// of their domain, code and localized description, so a failure reaches the script with its
// details.
pf::Value DuzurazScriptValueFromUserInfo(const pf::Value& userInfo);

// Tests only: what mediaAsyncWithParams calls instead of the facade (null: the facade).
using KRXJSDuzurazMediaAsync =
    std::function<void(const pf::Value& params, std::function<void(const pf::Value& result, const pf::Value& error)>)>;
void KRXJSDuzurazSetMediaAsyncForTesting(KRXJSDuzurazMediaAsync mediaAsync);
