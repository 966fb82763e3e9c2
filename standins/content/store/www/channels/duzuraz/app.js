// Duzuraz: its first page is the root page named in its vendor bag. The shell relays each
// notification of the Duzuraz client here; the channel keeps their names, newest last.
krx.config = { doesJavaScriptLoadRoot: false };

krx.duzuraz = {
  heard: [],
  onSDKNotification: function(name, info) {
    krx.duzuraz.heard.push(name);
    if (krx.duzuraz.heard.length > 100) krx.duzuraz.heard.shift();
  }
};
