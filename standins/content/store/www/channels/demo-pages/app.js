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

// The "Screens" shelf of the root page: each poster asks for one thing and keeps the answer in
// the channel's storage under "screens.answer".
function screensAnswer(text) { krx.localStorage.setItem("screens.answer", text); }

function showTextEntry() {
  var entry = new krx.TextEntry();
  entry.type = "emailAddress";
  entry.title = "Sign In";
  entry.instructions = "Enter the e-mail address of your account.";
  entry.label = "E-mail";
  entry.onSubmit = function(text) { screensAnswer("Text Entry: " + text); };
  entry.onCancel = function() { screensAnswer("Text Entry: cancelled"); };
  entry.show();
}

function showRating() {
  var rating = new krx.RatingControl();
  rating.title = "Rate Demo Pages";
  rating.rating = 0.6;
  rating.hasUserSetRating = false;
  rating.rateText = "Rate";
  rating.saveText = "Save";
  rating.onRate = function(value) { screensAnswer("Rating: " + value); };
  rating.onCancel = function() { screensAnswer("Rating: cancelled"); };
  rating.show();
}

function showPIN() {
  var pin = new krx.PINEntry();
  pin.title = "Enter a Code";
  pin.prompt = "Any four digits";
  pin.userEditable = true;
  pin.onSubmit = function(code) { screensAnswer("PIN: " + code); };
  pin.onCancel = function() { screensAnswer("PIN: cancelled"); };
  pin.show();
}

// A picture of the channel's folder as scripts describe photos.
function demoPhoto(id, name, size) {
  return { type: "photo", id: id, caption: name,
           assets: [{ width: size[0], height: size[1], src: "{base}/channels/demo-pages/" + name }] };
}

function showBrowser() {
  var photo = demoPhoto;
  var browser = new krx.FullScreenMediaBrowser();
  browser.type = "fullScreenOnly";
  browser.onItemSelection = function(id) { screensAnswer("Browser: selected " + id); };
  browser.onHide = function() { screensAnswer("Browser: closed on " + browser.selectedItemID); };
  browser.show([photo("poster", "poster.png", [400, 600]), photo("header", "header.png", [1920, 720]),
                photo("photo", "photo.png", [1920, 720])], 0);
}

function showMenu() {
  var menu = new krx.PopupMenu();
  menu.onCancel = function() { screensAnswer("Menu: closed"); };
  var request = new XMLHttpRequest();
  request.onreadystatechange = function() {
    if (request.readyState != 4) return;
    if (request.status == 200) menu.load(request.responseXML);
    else screensAnswer("Menu: popup.xml answered " + request.status);
  };
  request.open("GET", "{base}/channels/demo-pages/popup.xml");
  request.send();
}

// The "Tabs" page: each tab's page comes from this script, tabs-1.xml for the first tab and
// tabs-2.xml for the second; leaving a tab early drops its request.
function navigateTabs(event) {
  var request = new XMLHttpRequest();
  var number = event.navigationItemId == "demo-pages.tabs.2" ? 2 : 1;
  event.onCancel = function() { request.abort(); };
  request.onreadystatechange = function() {
    if (request.readyState != 4) return;
    if (request.status == 200) event.success(request.responseXML);
    else event.failure("tab page answered " + request.status);
  };
  request.open("GET", "{base}/channels/demo-pages/tabs-" + number + ".xml");
  request.send();
}

// The screen saver lists the channel's photos through its data client: one collection, the
// posters of the photos page ("demo-pages.posters"), of the folder's three pictures. The photos
// page shows the same pictures as a slideshow.
var demoCollection = { type: "collection", id: "demo-pages.posters", name: "Posters" };
var photos = [demoPhoto("demo-pages.pictures.poster", "poster.png", [400, 600]),
              demoPhoto("demo-pages.pictures.header", "header.png", [1920, 720]),
              demoPhoto("demo-pages.pictures.photo", "photo.png", [1920, 720])];

krx.onExecuteQuery = function(query, callback) {
  var collection = null;
  query.filters.forEach(function(filter) {
    if (filter.property == "id") collection = filter.value;
  });
  // Asked for no collection in particular: the one there is.
  if (collection == null) { callback.success([demoCollection]); return; }
  if (collection != demoCollection.id) { callback.success([]); return; }
  var answer = photos.slice(query.shuffle ? 0 : query.startIndex);
  for (var i = answer.length - 1; query.shuffle && i > 0; i--) {
    var j = Math.floor(Math.random() * (i + 1));
    var held = answer[i]; answer[i] = answer[j]; answer[j] = held;
  }
  callback.success(query.length > 0 ? answer.slice(0, query.length) : answer);
};
