// Demo Templates: a main template whose menu bar opens one document of each collection template.
// The pictures are drawn by the box's start script; "{base}" is the store's own address.
var base = "{base}/channels/demo-templates/";
// The main template's tone, which the stack it pushes names too, so it goes on there.
var tone = '<audio src="' + base + 'tone.m4a"/>';

function lockups(count, prefix) {
  var text = "";
  for (var i = 0; i < count; ++i) {
    text += '<lockup id="' + prefix + i + '"><img src="' + base + "tile" + (i % 4) + '.png" width="400" height="225"/>' +
            "<title>" + prefix.toUpperCase() + " " + (i + 1) + "</title></lockup>";
  }
  return text;
}

function banner(title) {
  return "<documentBanner><title>" + title + "</title></documentBanner>";
}

var documents = {
  Grid: function () {
    return "<stackTemplate>" + banner("Grid") + "<collectionList><grid><header><title>Every tile</title></header>" +
           lockups(8, "g") + "</grid></collectionList></stackTemplate>";
  },
  Shelf: function () {
    return "<stackTemplate>" + banner("Shelf") + "<collectionList><shelf><header><title>Along a shelf</title></header>" +
           lockups(9, "s") + "</shelf></collectionList></stackTemplate>";
  },
  List: function () {
    var rows = [
      { title: "Grid of tiles", content: "<grid><header><title>Related tiles</title></header>" + lockups(6, "r") + "</grid>" },
      { title: "One picture", content: lockups(1, "p") },
      { title: "A shelf", content: "<shelf>" + lockups(5, "h") + "</shelf>" }
    ];
    var items = "";
    for (var i = 0; i < rows.length; ++i) {
      items += '<listItemLockup id="row' + i + '"><title>' + rows[i].title + "</title><relatedContent>" +
               rows[i].content + "</relatedContent></listItemLockup>";
    }
    return "<listTemplate>" + banner("List") + "<list><header><title>Rows</title></header><section>" + items +
           "</section></list></listTemplate>";
  },
  Stack: function () {
    return "<stackTemplate>" + banner("Stack") + "<background>" + tone + "</background><collectionList>" +
           "<shelf><header><title>A shelf</title></header>" + lockups(6, "a") + "</shelf>" +
           "<grid><header><title>A grid</title></header>" + lockups(6, "b") + "</grid>" +
           "</collectionList></stackTemplate>";
  },
  Gallery: function () {
    return "<galleryTemplate>" + banner("Gallery") + "<grid>" + lockups(10, "y") + "</grid></galleryTemplate>";
  },
  Paged: function () {
    return "<stackTemplate>" + banner("Paged") + '<collectionList><grid isPaged="true" rowCount="2" columnCount="3">' +
           "<header><title>Eleven on pages</title></header>" + lockups(11, "n") + "</grid></collectionList></stackTemplate>";
  },
  // Coverflow first; Select on a picture shows it full screen, Menu comes back.
  Showcase: function () {
    var items = "";
    for (var i = 0; i < 4; ++i) {
      items += '<lockup id="c' + i + '"><img src="' + base + "showcase" + i + '.png" width="800" height="450"/>' +
               '<fullscreenImg src="' + base + "showcasefull" + i + '.png" width="1920" height="1080"/>' +
               "<title>Picture " + (i + 1) + "</title><description>The " + ["first", "second", "third", "fourth"][i] +
               " of four pictures, in coverflow and one up.</description></lockup>";
    }
    return '<showcaseTemplate mode="showcase oneup">' + banner("Showcase") + '<background><img src="' + base +
           'showcasebg.png" width="1920" height="1080"/></background><carousel>' + items + "</carousel></showcaseTemplate>";
  },
  // The store's 10 s preview movie full screen, in three scenes; its end comes back here.
  Video: function () {
    var scenes = "";
    var times = [[0, 3], [3, 6], [6, 10]];
    for (var i = 0; i < times.length; ++i) {
      scenes += '<timelineEvent startTime="' + times[i][0] + '" endTime="' + times[i][1] + '"><relatedContent><lockup>' +
                "<title>Scene " + (i + 1) + "</title><subtitle>" + times[i][0] + " to " + times[i][1] + " s</subtitle>" +
                "</lockup></relatedContent></timelineEvent>";
    }
    return '<playlist><video src="{base}/movies/preview_1280.m4v"><title>Preview</title>' +
           '<timeline timelineType="1">' + scenes + "</timeline></video></playlist>";
  },
  // The demo pictures full screen through the box's photo player, pushed in every 5 s.
  Slideshow: function () {
    var pictures = "";
    for (var i = 0; i < 4; ++i) pictures += '<img src="' + base + "showcasefull" + i + '.png" width="1920" height="1080"/>';
    for (var b = 1; b <= 3; ++b) pictures += '<img src="' + base + "background" + b + '.png" width="1920" height="1080"/>';
    return '<slideshow transition="3" transitionInterval="5">' + pictures + "</slideshow>";
  },
  // A load that never ends: the spinner appears after 2 s, Menu leaves.
  Wait: function () {
    return "<loadingTemplate><activityIndicator><title>Loading…</title></activityIndicator></loadingTemplate>";
  }
};

// Later menu bar items come after "Wait".
var menu = ["Grid", "Shelf", "List", "Stack", "Gallery", "Paged", "Showcase", "Video", "Slideshow", "Wait"];

function mainDocument() {
  var items = "";
  for (var i = 0; i < menu.length; ++i) items += '<menuItem id="menu-' + menu[i] + '"><title>' + menu[i] + "</title></menuItem>";
  var backgrounds = "";
  for (var b = 1; b <= 3; ++b) backgrounds += '<img src="' + base + "background" + b + '.png" width="1920" height="1080"/>';
  var doc = kit.parse('<document><mainTemplate><background transitionInterval="4">' + backgrounds + tone +
                      "</background><menuBar>" + items + "</menuBar></mainTemplate></document>");
  var elements = doc.getElementsByTagName("menuItem");
  for (var e = 0; e < elements.length; ++e) {
    elements[e].addEventListener("select", function (event) {
      var name = event.target.getAttribute("id").substring("menu-".length);
      if (documents[name]) kit.navigation.push(kit.parse("<document>" + documents[name]() + "</document>"));
    });
  }
  return doc;
}

kit.onStart = function () {
  kit.navigation.push(mainDocument());
};
