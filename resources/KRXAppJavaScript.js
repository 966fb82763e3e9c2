// Runs in every markup application's script context before the application's own script.
// It keeps to helpers the shell's objects lean on; applications may ignore them.
(function (global) {
    "use strict";
    if (typeof global.console === "undefined") {
        global.console = { log: function () {}, warn: function () {}, error: function () {} };
    }
    // The shell's version of this prelude, for applications that adapt to it.
    global.shellPreludeVersion = 1;
})(this);
