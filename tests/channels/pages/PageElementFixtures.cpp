/*
 * Holds the markup fragments that page element tests look up by name, as the video asset tests do
 * with hlsVideo and videoRatings. An entry is the content of a page, without the surrounding
 * document elements, so whoever parses it has to supply them. Entries that need several unrelated
 * elements are passed through a helper that puts them into one scroller, and the rest are used as
 * written. The finished map is built once, on first use, and shared by all callers. Many entries
 * come in near-identical sets that differ in a single attribute or child, so that a test can
 * compare a present, missing or out-of-range value.
 */
#include "tests/channels/pages/PageElementFixtures.h"

namespace {

// Gives a group of sibling elements one common parent, so that a fixture with many of them still
// has a single root. The elements end up two levels down, inside the scroller's items, so a test
// has to search below the root or walk the children to reach them. With two images as the
// argument, for example, the result is one scroller whose items hold those two images in the same
// order.
std::string scroller(const std::string& items) {
    // Plain joining of text: nothing is escaped or checked, so the argument must already be
    // well-formed markup with its special characters escaped. An unclosed element here would break
    // the whole fixture and not just its own item. An empty argument gives a scroller with an
    // empty items element.
    return "<scroller><items>" + items + "</items></scroller>";
}

}  // namespace

// Callers get a reference to a constant map, so they look entries up with find or at, as the
// subscript operator is not available on it. Names are case-sensitive and must be unique, since a
// name used twice would leave one entry only. Tests rely on the order inside a fragment as well as
// on its content: a search for the first video asset in videoRatings meets the one with the mpaa
// rating, ahead of the one with the value 300 and the bare one. New elements are therefore best
// added at the end of a fragment.
const std::map<std::string, std::string>& pageElementFixtures() {
    // Allocated on the first call and never deleted, so the texts outlive static objects that
    // might still use them at exit. Several values sit on a boundary and should not be tidied up.
    // With three buttons, a selection of 2 is the last position counted from zero, 3 is one too
    // far and -1 is below the range. The interstitials 300 to 330 and 330 to 360 touch, while the
    // others stand apart. One star rating is 150, above a full percentage, and one set of insets
    // has three numbers while another has a double space.
    static const auto* fixtures = new std::map<std::string, std::string>{
        {"optionList", "<optionList/>"},
        {"mediaBrowser", "<mediaBrowser/>"},
        {"itemDetailCentred",
         "<itemDetail verticallyCentered=\"true\"><divider><horizontalDivider/></divider>"
         "<bottomShelf><shelf/></bottomShelf></itemDetail>"},
        {"itemDetailNotCentred",
         "<itemDetail verticallyCentered=\"false\"><divider><horizontalDivider/></divider>"
         "<bottomShelf><shelf/></bottomShelf></itemDetail>"},
        {"scrollingText3",
         "<scrollingText "
         "initialSelection=\"3\"><buttons><actionButton/><actionButton/><actionButton/></buttons></"
         "scrollingText>"},
        {"scrollingText2",
         "<scrollingText "
         "initialSelection=\"2\"><buttons><actionButton/><actionButton/><actionButton/></buttons></"
         "scrollingText>"},
        {"scrollingText-1",
         "<scrollingText "
         "initialSelection=\"-1\"><buttons><actionButton/><actionButton/><actionButton/></"
         "buttons></scrollingText>"},
        {"scrollingTextNoButtons", "<scrollingText initialSelection=\"2\"/>"},
        {"topShelf", "<topShelf refreshInterval=\"90.5\"/>"},
        {"topShelfPlain", "<topShelf/>"},
        {"scriptRunner",
         "<scriptRunner><script src=\"a.js\"/><script/><script src=\"c.js\"/></scriptRunner>"},
        {"listWithPreview",
         "<listWithPreview><header><simpleHeader><title>T</title></simpleHeader></header>"
         "<preview><keyedPreview/></preview><menu><sections/></menu><description>D</description>"
         "</listWithPreview>"},
        {"listByNavigation",
         "<listByNavigation "
         "onNavigate=\"go()\"><header><simpleHeader><title>T</title></simpleHeader></header>"
         "<preview><keyedPreview/></preview><menu><sections/></menu><description>D</description>"
         "<navigation "
         "currentIndex=\"2\"><navigationItem/><navigationItem/><navigationItem/></navigation>"
         "</listByNavigation>"},
        {"images",
         scroller(
             "<image src720=\"u720\" src=\"u\"/>"
             "<image src1080=\"u1080\" src720=\"u720\" src=\"u\"/>"
             "<image src1080=\"u1080\"/>"
             "<image>\n   http://host/own.png \n </image>"
             "<image>   </image>"
             "<image src1080=\"u1080\" insets1080=\"1 2 3 4\"/>"
             "<image src1080=\"u1080\" insets1080=\"1 2 3\"/>"
             "<image src1080=\"u1080\" insets1080=\"1  2 3 4\"/>"
             "<badgeLabel badge=\"AD\"/><badgeLabel audioBadge=\"dolbyDigital\"/><badgeLabel "
             "badge=\"ad\"/>"
             "<snipe position=\"upLeft\"><title>New</title></snipe><snipe position=\"downRight\"/>"
             "<rating system=\"mpaa\">PG-13</rating><photo/>")},
        {"collections",
         scroller("<menu><sections><menuSection/><unknownThing/></sections></menu>"
                  "<pagedGrid><grid/><header/><grid/><grid/><wrapper><grid/></wrapper></pagedGrid>"
                  "<shelf selectionColor=\"#FF8000\"/><shelf selectionColor=\"#F80\"/>"
                  "<shelf selectionColor=\"orange\"/>"
                  "<table><columnDefinitions><columnDefinition/></columnDefinitions>"
                  "<rows><row><label>a</label><label>b</label><unknownThing/></row></rows></table>"
                  "<showcase/><unknownThing/>")},
        {"assets",
         scroller("<httpFileAudioAsset><mediaURL>http://host/a.mp3</mediaURL><description>Syn</"
                  "description></httpFileAudioAsset>"
                  "<httpFileAudioAsset><rating system=\"mpaa\" name=\"PG\"/></httpFileAudioAsset>"
                  "<httpFileAudioAsset><optimizeDownloadForHighLatency>true</"
                  "optimizeDownloadForHighLatency></httpFileAudioAsset>")},
        {"hlsVideo",
         "<videoPlayer><httpLiveStreamingVideoAsset beginPlaybackAtStartDate=\"true\">"
         "<eventGroup>http://host/1</eventGroup><eventGroup "
         "required=\"true\">http://host/2</eventGroup>"
         "<eventGroup>http://host/3</eventGroup><startDate>2013-05-01T20:00:00Z</startDate>"
         "</httpLiveStreamingVideoAsset></videoPlayer>"},
        {"hlsVideoStartFlag",
         "<videoPlayer><httpLiveStreamingVideoAsset><startDate "
         "beginPlaybackAtStartDate=\"true\">tomorrow"
         "</startDate></httpLiveStreamingVideoAsset></videoPlayer>"},
        {"eventGroup",
         "<eventGroup "
         "refreshInterval=\"5\"><refreshInterval>30</refreshInterval><event><title>E</title>"
         "<description>D</description><start>2013-05-01T20:00:00Z</start></event></eventGroup>"},
        {"eventGroupNoMarkers", "<eventGroup showChapterMarkers=\"false\"/>"},
        {"videoRatings",
         scroller("<httpFileVideoAsset><rating system=\"mpaa\" name=\"R\" "
                  "rank=\"400\"/><ratingSystem>tv</ratingSystem></httpFileVideoAsset>"
                  "<httpFileVideoAsset><ratingSystem>tv</ratingSystem><ratingValue>300</"
                  "ratingValue></httpFileVideoAsset>"
                  "<httpFileVideoAsset/>")},
        {"audioPlayer",
         "<audioPlayer><httpFileAudioAsset/><httpFileAudioAsset/><httpLiveStreamingAudioAsset/></"
         "audioPlayer>"},
        {"playback",
         scroller(
             "<floatingButtons><floatingButton><title></title></floatingButton></floatingButtons>"
             "<trickPlayConfig><frameTimeDifference>2.5</frameTimeDifference><count>12.7</count></"
             "trickPlayConfig>")},
        {"videoPlayerEmpty", "<videoPlayer/>"},
        {"videoPlayerUnknown", "<videoPlayer><unknownThing/><httpFileVideoAsset/></videoPlayer>"},
        {"interstitials",
         "<interstitialGroup><interstitial><start>0</start><end>15</end></interstitial>"
         "<interstitial><start>300</start><end>330</end></interstitial>"
         "<interstitial><start>330</start><end>360</end></interstitial>"
         "<interstitial><start>900</start><end>960</end></interstitial></interstitialGroup>"},
        {"interstitialNoEnd",
         "<interstitialGroup><interstitial><start>5</start></interstitial></interstitialGroup>"},
        {"menuItems",
         scroller("<oneLineMenuItem><accessories><arrow/><progressBar "
                  "percentage=\"40\"/></accessories></oneLineMenuItem>"
                  "<oneLineMenuItem><accessories><progressBar percentage=\"10\"/><progressBar "
                  "percentage=\"70\"/>"
                  "<sparkle/></accessories></oneLineMenuItem>"
                  "<signInSignOutMenuItem><confirmation><title>Sign "
                  "out?</title></confirmation></signInSignOutMenuItem>"
                  "<imageTextImageMenuItem "
                  "dimmed=\"true\"><label>L</label><label2>L2</label2><rightLabel>R</rightLabel>"
                  "<accessories><arrow/></accessories><preview><keyedPreview/></"
                  "preview><ordinal>3</ordinal>"
                  "<maxOrdinalDigits>2</maxOrdinalDigits><image src=\"i\"/><leftImage "
                  "src=\"l\"/><rightImage src=\"r\"/>"
                  "<imageSeparatorText>vs</imageSeparatorText></imageTextImageMenuItem>")},
        {"previews",
         scroller("<keyedPreview/>"
                  "<keyedPreview><likeDislikeCounts><likeCount>12</likeCount></likeDislikeCounts>"
                  "<metadataKeys>\n    <label>Year</label>\n    <label>Genre</label>\n  "
                  "</metadataKeys></keyedPreview>"
                  "<longDescriptionPreview><metadata><label>a</label><label>b</label><label>c</"
                  "label></metadata>"
                  "</longDescriptionPreview>"
                  "<longDescriptionPreview/>"
                  "<mediaBadges><closedCaption/></mediaBadges><mediaBadges><additionalMediaBadges/"
                  "></mediaBadges>"
                  "<starRating><percentage>87.5</percentage></"
                  "starRating><starRating><percentage>150</percentage></starRating>"
                  "<paradePreview shuffle=\"true\"><image src=\"a\"/><image "
                  "src=\"b\"/></paradePreview>")},
        {"headers",
         scroller("<simpleHeader gradientVerticalOffset=\"\"/><simpleHeader "
                  "gradientVerticalOffset=\"12.5\"/>"
                  "<headerWithCountAndButtons><count>7 items</count></headerWithCountAndButtons>")},
        {"collectionStyles",
         "<itemCollectionWithImageHeader><styles><color "
         "name=\"titleColor\">#FF0000</color></styles>"
         "<menu><sections><menuSection><items><twoLineEnhancedMenuItem/><posterMenuItem/></items>"
         "</menuSection></sections></menu></itemCollectionWithImageHeader>"},
        {"detailStyles",
         "<itemDetailWithImageHeader><styles><color name=\"metadataColor\">#00FF00</color></styles>"
         "<table><rows><row><label>in a row</label></row></rows></table>"
         "<labeledList><labelDescriptions><label>elsewhere</label></labelDescriptions></"
         "labeledList>"
         "</itemDetailWithImageHeader>"},
        {"collectionNoStyles", "<itemCollectionWithImageHeader/>"},
        {"detailNoStyles", "<itemDetailWithImageHeader/>"},
        {"posters",
         scroller("<moviePoster/><moviePoster showReflection=\"false\" acceptsFocus=\"no\"/>"
                  "<moviePoster><superShowcaseOverlay/><overlay/></moviePoster>"
                  "<moviePoster><superShowcaseOverlay/></moviePoster>"
                  "<moviePoster><badgeCount>abc</badgeCount></moviePoster>"
                  "<screensaverPhotosActionButton photoCollectionId=\"p1\"/>"
                  "<screensaverPhotosActionButton photoCollectionID=\"p1\"/>")},
        {"sports",
         scroller(
             "<baseballLineScorePreview><teamsTable/><summaryTable/></baseballLineScorePreview>"
             "<initialSelection><indexPath><i>0</i><i>2</i><i>5</i></indexPath></initialSelection>"
             "<initialSelection><section>1</section><row>3</row></initialSelection>"
             "<initialSelection><section>1</section></initialSelection>"
             "<initialSelection><indexPath/><section>1</section><row>3</row></initialSelection>"
             "<comboMenuItem/><comboMenuItem><likeDislikeCounts/></comboMenuItem>"
             "<textDetail backgroundColor=\"#FF0000\"/><textDetail backgroundColor=\"rgba(255, 0, "
             "0, 0.5)\"/>"
             "<textDetail><column><title>T</title><textSection id=\"first\"/><textSection "
             "id=\"second\"/>"
             "</column></textDetail>"
             "<labeledList><labelDefinitions><title/></labelDefinitions></labeledList><labeledList/"
             ">")},
        {"popUpMenu", "<popUpMenu/>"},
        {"indexBounds",
         scroller(
             "<grid defaultSelection=\"1\"><items><moviePoster/><moviePoster/></items></grid>"
             "<grid defaultSelection=\"2\"><items><moviePoster/><moviePoster/></items></grid>"
             "<floatingButtons defaultFocusIndex=\"0\"><floatingButton/></floatingButtons>"
             "<floatingButtons defaultFocusIndex=\"1\"><floatingButton/></floatingButtons>"
             "<viewWithNavigationBar><navigation currentIndex=\"-2\"><navigationItem/></navigation>"
             "</viewWithNavigationBar>")},
        {"audioPlayerIndex",
         "<audioPlayer "
         "startPlaybackAtIndex=\"1\"><httpFileAudioAsset/><httpFileAudioAsset/></audioPlayer>"},
        {"audioPlayerBadIndex",
         "<audioPlayer "
         "startPlaybackAtIndex=\"2\"><httpFileAudioAsset/><httpFileAudioAsset/></audioPlayer>"},
    };
    // Hands out the shared map itself and not a copy, so a call after the first costs next to
    // nothing, and references to single entries stay valid until the process ends. Because the map
    // is constant, a test that wants a variation has to copy the text or change the parsed
    // element, as the video asset tests do with their setters. That keeps one test's changes out
    // of the next, whatever order they run in.
    return *fixtures;
}
