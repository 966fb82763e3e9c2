// Demo Pages: its first page is the root page named in its vendor bag.
krx.config = { doesJavaScriptLoadRoot: false };

// Near the end of the demo video the player asks for its up-next page: the channel's up-next.xml.
if (!krx.player) krx.player = {};
krx.player.loadRelatedPlayback = function(video, callback) {
  var request = new XMLHttpRequest();
  request.onreadystatechange = function() {
    if (request.readyState != 4) return;
    if (request.status == 200) callback.success(request.responseXML);
    else callback.failure("up-next page answered " + request.status);
  };
  request.open("GET", "{base}/channels/demo-pages/up-next.xml");
  request.send();
};
