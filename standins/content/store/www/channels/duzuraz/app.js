// Duzuraz: its first page is the root page named in its vendor bag. The shell relays each
// notification of the Duzuraz client to krx.duzuraz.onSDKNotification; the channel keeps their
// names, newest last.
krx.config = { doesJavaScriptLoadRoot: false };

var duzurazHeard = [];
krx.duzuraz.onSDKNotification = function(name, info) {
  duzurazHeard.push(name);
  if (duzurazHeard.length > 100) duzurazHeard.shift();
};
