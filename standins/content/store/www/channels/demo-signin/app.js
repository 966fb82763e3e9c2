// Demo Sign-In: the channel decides its own sign-in; "demo" / "demo" is right.
krx.config = { doesJavaScriptLoadRoot: false };

krx.onAuthenticate = function(user, password, callback) {
    if (user == "demo" && password == "demo") {
        callback.success();
    } else {
        callback.failure("The name or password is wrong. Try demo and demo.");
    }
};
