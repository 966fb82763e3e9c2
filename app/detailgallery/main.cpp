// detailgallery VIEW [--height 720|1080] [--screenshot OUT.png]: lays out one of the channel
// pages' detail, header and shelf views from a built-in fixture on a headless screen and prints
// the frame tree. VIEW is item-detail:STYLE:MODE, shelf-list, action-collection, dynamic-header,
// overlay:MODE, adorned-shelf, related-tile, pill:COLOR, progress:PERCENT, banner:ALIGNMENT
// (center, left or right), image-header, or gallery (the small views side by side). Exit 2 on an unknown view or a screenshot that cannot be written.
#include "app/vimmera/UIHarness.h"
#include "channels/pages/GXAdornedMediaShelfView.h"
#include "channels/pages/KRXActionCollectionView.h"
#include "channels/pages/KRXDynamicImageHeaderView.h"
#include "channels/pages/KRXItemDetailView.h"
#include "channels/pages/KRXRelatedPlaybackVideoView.h"
#include "channels/pages/KRXShelfListView.h"
#include "channels/screens/KRXBannerView.h"
#include "platform/base/IndexPath.h"
#include "platform/base/LeakCheckerSuppressions.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMetadataLinesLayer.h"
#include "ui/controls/GXPosterOverlayControl.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXImageHeaderView.h"
#include "ui/controls/KRXImageHeaderViewButton.h"
#include "ui/controls/KRXPillView.h"
#include "ui/controls/KRXProgressBarView.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXMetadataTitleControl.h"
#include "VimmeraBuildPaths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A picture with a gradient and a diagonal band, so that crops and scaling show.
pf::Ref<KRXImage> artwork(int width, int height, uint32_t hue) {
    // Rows lie one after another, so the pixel at (x, y) is entry y * width + x. Both sides must
    // be above zero, since the loop divides by them.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The band follows the diagonal: x * height / width is the row the diagonal crosses at
            // column x, in whole numbers. In a 400 by 600 picture, column 200 crosses at row 300,
            // and rows 251 to 349 are in the band.
            const bool band = std::abs(x * height / width - y) < height / 12;
            // Of hue just the 0xff0000 byte is used. The two lower bytes are the gradients: with
            // 400 by 600, the middle one runs from 40 in row 0 to 219 in row 599, and the lowest
            // from 60 to 219 across the columns. Neither reaches 220, so no byte spills into the
            // next.
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                band ? 0xfff0d040 : 0xff000000 | (hue & 0xff0000) | uint32_t(40 + 180 * y / height) << 8 | uint32_t(60 + 160 * x / width);
        }
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

pf::Ref<GXImageControl> picture(int width, int height, uint32_t hue) {
    auto control = GXImageControl::imageControl();
    control->setImageAsContents(artwork(width, height, hue));
    return control;
}

pf::Ref<GXTextControl> text(const std::string& s, float size, int style = 0) {
    auto control = GXTextControl::textControl();
    control->setTextWithAttributes(s, GXTextAttributesForFontStyle(size, style, nullptr, 0, 1));
    return control;
}

// A fixed-size stand-in for the parts the channel screens make.
class Panel final : public GXControl {
public:
    Panel(pf::Size size, double grey) : _size(size) { setBackgroundColor(PFColor::colorWithRGBA(grey, grey, grey, 1)); }
    // The offered size is ignored. The panels behind the overlays are made with an empty size, so
    // they depend on the explicit size handed to place.
    pf::Size sizeThatFits(pf::Size) const override { return _size; }

private:
    pf::Size _size;
};

// One section of three fixed rows. The object is handed back through build to main, which holds it
// while the list is laid out and dumped, whatever the list itself keeps of its data source.
class Rows final : public pf::Object, public GXListViewDataSource {
public:
    std::optional<int32_t> numberOfSectionsInList(GXListView&) override { return 1; }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return 3; }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override {
        // Path rows count from 0 and labels from 1, so row 0 reads "Row 1". Each call makes a new
        // control.
        auto row = text("Row " + std::to_string(path.row() + 1), 20);
        row->setAcceptsFocus(true);
        return pf::Ref<GXControl>(row);
    }
};

// Style and mode come from the VIEW argument and go to the view as they are; no range is applied
// here. Every optional part is filled, so the frame tree shows what a given style and mode do with
// each of them.
pf::Ref<GXControl> itemDetail(int32_t style, int32_t mode) {
    auto view = pf::make<KRXItemDetailView>();
    view->setMainImageStyle(style);
    view->setDisplayMode(mode);
    auto reflected = pf::make<GXReflectedImageControl>();
    reflected->setImageAsContents(artwork(400, 600, 0x600000));
    view->mainImageControl()->setControls({reflected});
    view->titleControl()->setTitle("The Night Ferry");
    view->titleControl()->setTitleSubtext("2026 · Drama");
    // setSummary and setFootnote take pointers to strings, so the texts need named variables that
    // live through the calls.
    std::string summary = "Two strangers cross a dark sea and find out what each of them left behind.";
    view->setSummary(&summary);
    std::string footnote = "Available until the end of the month.";
    view->setFootnote(&footnote);
    view->setMainImageText("Poster caption");
    // The two arrays go together by position: "2026" with "Year", "1 h 52 min" with "Length". Keep
    // them the same length.
    view->lines()->setMetadataWithLabels(pf::Value::array({pf::Value("2026"), pf::Value("1 h 52 min")}),
                                         pf::Value::array({pf::Value("Year"), pf::Value("Length")}));
    // Neither shelf gets a data source here; they take part in the layout without items.
    view->setCenterShelf(pf::make<GXMediaShelfView>());
    view->setBottomShelf(pf::make<GXMediaShelfView>());
    view->setDivider(pf::make<GXHorizontalDividerControl>());
    return view;
}

pf::Ref<GXControl> shelfList(pf::Ref<Rows>& rows) {
    auto view = pf::make<KRXShelfListView>();
    view->setHeaderControl(text("Shelf list", 30, 2));
    view->setCenterShelf(pf::make<GXMediaShelfView>());
    // Stored in the caller's reference instead of a local one, so that the data source outlives
    // this function.
    rows = pf::make<Rows>();
    auto list = pf::make<GXListView>();
    list->setDataSource(rows);
    view->setBottomList(list);
    return view;
}

pf::Ref<GXControl> actionCollection() {
    auto view = pf::make<KRXActionCollectionView>();
    view->setHeaderControl(text("Action collection", 30, 2));
    view->setContent(pf::make<Panel>(pf::Size{0, GXScaleHeightToScreen(200)}, 0.25));
    view->setBottomShelf(pf::make<GXMediaShelfView>());
    return view;
}

// The size sets the pixels of the artwork; the frame comes later from place, which the callers
// give the same size. Fractions are cut off: on a 1280 by 720 screen the header is 466.67 high and
// its artwork 466 rows.
pf::Ref<KRXDynamicImageHeaderView> dynamicHeader(pf::Size size) {
    auto view = pf::make<KRXDynamicImageHeaderView>();
    view->setClipsToBounds(true);
    view->setInitialUberImage(artwork(int(size.width), int(size.height), 0x204000));
    view->setTitleView(text("Uber title", 60, 6));
    view->setSubtitleView(text("Its subtitle", 14));
    auto decorator = picture(200, 100, 0xa00000);
    view->setDecoratorImageView(decorator);
    return view;
}

pf::Ref<GXPosterOverlayControl> overlay(int32_t mode) {
    auto view = pf::make<GXPosterOverlayControl>();
    view->setOverlayFlowMode(mode);
    view->setCoverPercentage(0.25f);
    view->setTitleWithAttributes("Overlay title", GXTextAttributesForFontStyle(16, 2, nullptr, 0, 3));
    view->setSubtitleWithAttributes("Subtitle", GXTextAttributesForFontStyle(12, 0, nullptr, 0, 3));
    auto badge = picture(30, 30, 0xc08000);
    view->setBadge(badge);
    view->setBadgeName("badge");
    view->setBackgroundColor(PFColor::colorWithRGBA(0.1, 0.1, 0.3, 0.8));
    // Modes 1 to 3 go without a picture; 0 and any other number get one. As a bare "overlay" means
    // mode 1, it shows none, while "overlay:0" does.
    if (mode != 1 && mode != 2 && mode != 3) view->setImage(picture(160, 90, 0x0060a0));
    return view;
}

pf::Ref<GXControl> adornedShelf() {
    auto view = pf::make<GXAdornedMediaShelfView>();
    // The artwork has the proportions of the frame build gives this view: 1920 by 600 on the large
    // screen, 1280 by 400 on the small one, both 3.2 to 1.
    view->setBackgroundImage(picture(1920, 600, 0x302030));
    view->setSlug(text("NEW THIS WEEK", 16, 2));
    view->setTitle(text("Adorned shelf", 40, 6));
    view->setSubtitle(text("A shelf with its adornments", 20));
    view->setLogoImage(picture(100, 50, 0x808080));
    auto button = pf::make<KRXImageHeaderViewButton>();
    button->setTitle("Watch now");
    view->setActionButton(button);
    view->setMediaShelf(pf::make<GXMediaShelfView>());
    return view;
}

pf::Ref<GXControl> relatedTile() {
    auto tile = pf::make<KRXRelatedPlaybackVideoView>();
    tile->setStatusTextView(text("Next video in 10 s", 18));
    tile->setImageView(picture(400, 300, 0x405000));
    tile->setTitleView(text("The next video", 24, 2));
    tile->setSummaryView(text("What the next video is about, in a few lines.", 18));
    return tile;
}

pf::Ref<GXControl> pill(int32_t color) {
    auto view = pf::make<KRXPillView>();
    view->setColor(color);
    view->setTitle("NEW");
    return view;
}

pf::Ref<GXControl> progress(float percent) {
    auto bar = pf::make<KRXProgressBarView>(true);
    bar->setPercentage(percent);
    return bar;
}

// Makes new buttons on each call, so the banner and the image header never share a control.
std::vector<pf::Ref<KRXImageHeaderViewButton>> headerButtons() {
    std::vector<pf::Ref<KRXImageHeaderViewButton>> buttons;
    for (const char* title : {"Play", "Trailer", "Add to Up Next"}) {
        auto button = pf::make<KRXImageHeaderViewButton>();
        button->setTitle(title);
        // The padding is a length of 18 on the 1080 reference, normalized by width, so it is not a
        // count of pixels on the current screen.
        button->setPadding(KRXNormFromWidth(18, kKRXReferenceResolution1080));
        buttons.push_back(button);
    }
    return buttons;
}

// A banner of every part, its texts in the column its alignment gives.
pf::Ref<GXControl> banner(const std::string& alignment) {
    auto view = pf::make<KRXBannerView>();
    // The two alignment codes differ. For the image, 1 is center and 2 is right; for the text on
    // the next line, 2 is center and 1 is right. "right" thus gives 2 here and 1 there, and
    // swapping them would part the texts from their column. Left is 0 in both.
    view->setImageTitleAlignment(alignment == "center" ? 1 : alignment == "right" ? 2 : 0);
    const int32_t textAlignment = alignment == "center" ? 2 : alignment == "right" ? 1 : 0;
    auto title = GXTextControl::textControl();
    title->setTextWithAttributes("The Banner", GXTextAttributesForFontStyle(72, 6, nullptr, textAlignment, 1));
    view->setTitleView(title);
    auto subtitle = GXTextControl::textControl();
    subtitle->setTextWithAttributes("A subtitle under the title", GXTextAttributesForFontStyle(23, 0, nullptr, textAlignment, 3));
    view->setSubtitleView(subtitle);
    view->setDecoratorImage(picture(200, 100, 0x604020));
    view->setButtonsPanel(pf::make<KRXImageHeaderViewButtonsPanel>(headerButtons()));
    view->setFooterView(text("Footer text of the banner", 23));
    view->setSummaryView(text("A summary of what the page shows, in a line or two.", 20));
    view->setPadding({0, 0, KRXNormFromHeight(6, kKRXReferenceResolution1080), 0});
    return view;
}

// An image header with its row of buttons and the gradient.
pf::Ref<GXControl> imageHeader() {
    auto header = pf::make<KRXImageHeaderView>();
    header->setImage(artwork(1920, 720, 0x203040));
    header->setShouldDisplayGradient(true);
    header->setButtons(headerButtons());
    return header;
}

// Places a view at its fitting size (or the given size) with its top-left corner at (x, top).
void place(GXControl& screen, const pf::Ref<GXControl>& view, double x, double top, pf::Size size = {}) {
    // A size of exactly zero by zero means none was given, and the view is asked for its own,
    // offered the width to the right of x and the height below top. A size with one zero side is
    // used as it stands.
    if (size == pf::Size{}) size = view->sizeThatFits({screen.bounds().size.width - x, top});
    // The y axis points up, so the frame's origin is its lower left corner. A header 466.67 high
    // with its top at 720 gets y 253.33.
    view->setFrame({x, top - size.height, size.width, size.height});
    screen.addSubview(view);
}

// Adds the named view to the screen and returns true. An unknown kind or banner alignment returns
// false before anything has been placed.
bool build(const std::string& name, GXControl& screen, pf::Ref<Rows>& rows) {
    const pf::Size full = screen.bounds().size;
    // Scales by width for both axes, so a 200 by 300 tile keeps its 2 to 3 shape whatever the
    // screen.
    auto s = [](double v) { return double(GXScaleWidthToScreen(float(v))); };
    // Finds the number after the index-th colon. In "item-detail:2:1", argument(1) starts at
    // character 12 and gives 2, as atoi stops at the next colon; argument(2) starts at 14 and
    // gives 1. With too few colons the result is empty and the caller's default applies.
    auto argument = [&](size_t index) -> std::optional<int> {
        size_t start = 0;
        for (size_t i = 0; i < index; ++i) {
            start = name.find(':', start);
            if (start == std::string::npos) return std::nullopt;
            ++start;
        }
        // A field that is there but holds no number counts as 0, not as the default: "progress:"
        // means 0 percent, plain "progress" 50.
        return std::atoi(name.c_str() + start);
    };
    // Without a colon, find returns npos and the whole name is the kind.
    const std::string kind = name.substr(0, name.find(':'));
    if (kind == "item-detail") {
        place(screen, itemDetail(argument(1).value_or(0), argument(2).value_or(0)), 0, full.height, full);
    } else if (kind == "shelf-list") {
        place(screen, shelfList(rows), 0, full.height, full);
    } else if (kind == "action-collection") {
        place(screen, actionCollection(), 0, full.height, full);
    } else if (kind == "dynamic-header") {
        const pf::Size size{full.width, full.height * 700 / 1080};
        place(screen, dynamicHeader(size), 0, full.height, size);
    } else if (kind == "overlay") {
        // The panel is added first so that the overlay lies on top of it, in the same frame.
        place(screen, pf::make<Panel>(pf::Size{}, 0.2), s(100), s(600), {s(200), s(300)});
        place(screen, overlay(argument(1).value_or(1)), s(100), s(600), {s(200), s(300)});
    } else if (kind == "adorned-shelf") {
        place(screen, adornedShelf(), 0, full.height, {full.width, full.height * 600 / 1080});
    } else if (kind == "related-tile") {
        // No size is passed here, so the tile gets its fitting size; the gallery below forces 300
        // by 400 instead.
        place(screen, relatedTile(), s(100), full.height - s(40));
    } else if (kind == "pill") {
        place(screen, pill(argument(1).value_or(0)), s(100), s(400));
    } else if (kind == "progress") {
        place(screen, progress(float(argument(1).value_or(50))), s(100), s(400), {s(300), s(12)});
    } else if (kind == "banner") {
        // The alignment is a word, so it is not read through argument. Everything after the first
        // colon must match: "banner" alone means left, but "banner:" and "banner:left:1" are
        // refused.
        const size_t colon = name.find(':');
        const std::string alignment = colon == std::string::npos ? "left" : name.substr(colon + 1);
        if (alignment != "center" && alignment != "left" && alignment != "right") return false;
        auto view = banner(alignment);
        // Measured here because place would offer the screen's height; the banner is asked with
        // the full width and a height of 0.
        place(screen, view, 0, full.height, view->sizeThatFits({full.width, 0}));
    } else if (kind == "image-header") {
        auto header = imageHeader();
        place(screen, header, 0, full.height, header->sizeThatFits({full.width, full.height}));
    } else if (kind == "gallery") {
        place(screen, dynamicHeader({full.width, s(260)}), 0, full.height, {full.width, s(260)});
        // Each overlay over a poster-sized panel, since its background is painted into the
        // poster's own picture.
        for (int32_t mode = 0; mode < 4; ++mode) {
            // Before scaling, the tiles start at 40, 210, 380 and 550 and are 150 wide, which
            // leaves gaps of 20. The last ends at 700, just short of the related tile at 720.
            place(screen, pf::make<Panel>(pf::Size{}, 0.2), s(40 + 170 * mode), s(440), {s(150), s(225)});
            place(screen, overlay(mode), s(40 + 170 * mode), s(440), {s(150), s(225)});
        }
        place(screen, relatedTile(), s(720), s(440), {s(300), s(400)});
        // Two rows of six: color 7 is the second pill of the lower row, at x 120 with its top at
        // 150.
        for (int32_t color = 0; color < 12; ++color) place(screen, pill(color), s(40 + 80 * (color % 6)), s(190 - 40 * (color / 6)));
        // Three bars at 0, 50 and 100 percent, with their tops at 90, 70 and 50.
        for (int i = 0; i < 3; ++i) place(screen, progress(float(50 * i)), s(40), s(90 - 20 * i), {s(400), s(10)});
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: detailgallery VIEW [--height 720|1080] [--screenshot OUT.png]\n");
        return 2;
    }
    const std::string name = argv[1];
    int height = 720;
    std::string screenshot;
    // The bound keeps argv[i + 1] inside the arguments, so a flag in the last place has no value
    // and is ignored. When a flag is given twice, the last one counts.
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--height") == 0) height = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--screenshot") == 0) screenshot = argv[i + 1];
    }
    vimmera::UIHarness::Options options;
    // Any height but 1080, including text that atoi turns into 0, falls back to 720, and the width
    // follows to keep 16 to 9.
    options.height = height == 1080 ? 1080 : 720;
    options.width = height == 1080 ? 1920 : 1280;
    vimmera::UIHarness harness(options);
    // Set before build runs, so that resources looked up while the views are made come from the
    // build's folder.
    pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);

    auto view = GXControl::control();
    view->setAcceptsFocus(true);
    view->setFrame({0, 0, double(options.width), double(options.height)});
    // Stays empty for every view but shelf-list. It is declared here so the data source is still
    // held during settle and dump.
    pf::Ref<Rows> rows;
    if (!build(name, *view, rows)) {
        std::fprintf(stderr, "detailgallery: no view named %s\n", name.c_str());
        return 2;
    }
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    harness.pushController(screen);
    // The dump reads frames, so pending layout has to finish first.
    harness.settle();
    std::printf("%s", harness.dump().c_str());
    int status = 0;
    std::string message;
    // The tree is already printed by now, so a screenshot that fails still leaves the full dump on
    // stdout and just changes the exit status to 2.
    if (!screenshot.empty() && !harness.writeScreenshot(screenshot, &message)) {
        std::fprintf(stderr, "detailgallery: %s\n", message.c_str());
        status = 2;
    }
    pf::Bundle::setMainBundlePath("");
    return status;
}
