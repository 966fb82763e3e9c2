/*
 * Draws the conference-room message, which tells viewers which network to join and which box to
 * pick, in one of three styles. One method discards the parts and builds them again from the
 * settings, the network state and the box's name; it runs at construction, on a change of style
 * and on two notifications. Layout is a separate, later step that measures the finished texts and
 * places them from the top down, in coordinates that grow upward. The normal style has two columns
 * of its own, while the photo and small styles share one column routine. A null part means that
 * the current style or settings have no use for it.
 */
#include "receiver/KRXOlventCRDModeMessageControl.h"

#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "receiver/KRXOlventCRDModeBackgroundFile.h"
#include "settings/network/GXIPConfiguration.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMultiPartWidgetLayer.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kMessageNotification = "CRDMode.Message";
constexpr int kRegularFace = 0;
constexpr int kMediumFace = 2;
constexpr int kAlignLeft = 0;
constexpr int kAlignCentre = 2;
constexpr int kWordWrap = 1;
constexpr int kTruncateTail = 3;
constexpr int64_t kWiredInterface = 0;
constexpr double kPhotoWidth = 1920;
constexpr double kPhotoHeight = 1080;
constexpr double kSourceSceneHeight = 1080;

// Text sizes by style (normal, photo, small).
struct StyleSizes {
    float label, message1, numbers, labels, texts, message2;
};
// Indexed by style - 1 once the style is clamped, so the rows must keep the order normal, photo,
// small, and a new style needs a row here.
constexpr StyleSizes kSizes[] = {
    {49, 21, 31, 21, 31, 18},
    {32, 21, 26, 21, 31, 18},
    {23, 18, 23, 18, 23, 18},
};

// The layout methods give their distances as design values and pass them through these two, so a
// plain number added to a frame there would not follow the screen's size.
double sx(double x) { return GXScaleWidthToScreen(float(x)); }
double sy(double y) { return GXScaleHeightToScreen(float(y)); }

pf::Value attributes(float size, int face, double opacity, int lineBreak, int alignment = kAlignLeft) {
    auto white = PFColor::colorWithRGBA(1, 1, 1, opacity);
    return GXTextAttributesForFontStyle(size, face, white.get(), alignment, lineBreak);
}

pf::Ref<GXTextControl> text(const std::string& string, const pf::Value& attributes) {
    auto control = GXTextControl::textControl();
    control->setTextWithAttributes(string, attributes);
    return control;
}

pf::Ref<GXImageControl> picture(const char* name) {
    auto control = GXImageControl::imageControl();
    control->setImage(imageFromPrimaryBundle(name, "png"));
    return control;
}

pf::Ref<KRXImage> panelPart(const char* name) { return imageFromPrimaryBundle(name, "png"); }

// The name the user gave the box, as the receiver announces it.
std::string boxName() {
    // An empty stored name counts as no name, so the instruction does not end in a blank line.
    auto name = sharedDorvanePreferences()->stringForKey("UserDeviceName");
    return name && !name->empty() ? *name : GXLocalizedString("WQUDefaultDeviceName");
}

// Sizes are rounded up so that a frame is not narrower than its text: 120.2 by 30.5 becomes 121 by
// 31. The default height is large enough to act as no limit, and a null control measures as
// nothing, so sums of heights need no tests of their own.
pf::Size measured(const GXTextControl* control, double width, double height = 100000) {
    if (!control) return {0, 0};
    pf::Size size = control->renderedSizeWithMaxSize({width, height});
    return {std::ceil(size.width), std::ceil(size.height)};
}

// Frames grow upward: places a control of `size` with its top edge at `top`; the next top.
double placeBelow(GXControl* control, double left, double top, pf::Size size) {
    // A part that does not exist takes no room, so the next one moves up into its place.
    if (!control) return top;
    // The frame is rounded down but the returned top is not, which keeps rounding from adding up
    // along a column: a top of 500.6 and a height of 31 give a frame at 469 and a next top of
    // 469.6.
    control->setFrame({std::floor(left), std::floor(top - size.height), size.width, size.height});
    return top - size.height;
}

}  // namespace

pf::Ref<KRXOlventCRDModeMessageControl> KRXOlventCRDModeMessageControl::controlWithStyle(int style) {
    auto control = pf::make<KRXOlventCRDModeMessageControl>();
    // The constructor has already built the parts for the initial style, so this builds them a
    // second time when another style is asked for.
    control->_setStyle(style);
    return control;
}

KRXOlventCRDModeMessageControl::KRXOlventCRDModeMessageControl() {
    _configureControls();
    auto center = pf::NotificationCenter::defaultCenter();
    // A change of network can alter the first instruction, and a message notification can announce
    // new settings. Both lead to a full rebuild, which reads the values again instead of taking
    // them from the notification.
    center->addObserverSelectorNameObject(this, &KRXOlventCRDModeMessageControl::_reconfigureControls,
                                          kKRXPhysicalNetworkStateChanged, nullptr);
    center->addObserverSelectorNameObject(this, &KRXOlventCRDModeMessageControl::_reconfigureControls,
                                          kMessageNotification, nullptr);
}

// The size offered is ignored: the control reports its preferred size whatever room there is.
pf::Size KRXOlventCRDModeMessageControl::sizeThatFits(pf::Size) const { return preferredSize(); }

KRXOlventCRDModeMessageControl::~KRXOlventCRDModeMessageControl() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void KRXOlventCRDModeMessageControl::_setStyle(int style) {
    // A rebuild throws away every part, so setting the same style again is cut short.
    if (style == _style) return;
    _style = style;
    _configureControls();
}

// This exists to match the observer signature; the notification itself is not used.
void KRXOlventCRDModeMessageControl::_reconfigureControls(pf::Notification*) { _configureControls(); }

void KRXOlventCRDModeMessageControl::_removeParts() {
    // The parts must leave the view before their references go, or the old texts would stay on
    // screen with the new ones over them. Which parts exist depends on the style and the custom
    // message, hence the null test. A new part member has to be added both here and to the resets
    // below.
    for (GXControl* part : std::initializer_list<GXControl*>{
             _photo.get(), _background.get(), _topEdge.get(), _bottomEdge.get(), _leftEdge.get(), _rightEdge.get(),
             _olventIcon.get(), _olventLabel.get(), _baseMessage1.get(), _baseMessage2.get(), _customMessage.get(),
             _divider.get(), _customMsgDivider.get(), _instructions1Number.get(), _instructions1Label.get(),
             _instructions1Text.get(), _instructions2Number.get(), _instructions2Label.get(), _instructions2Text.get()})
        if (part) part->removeFromSuperview();
    _photo = nullptr;
    _background = _topEdge = _bottomEdge = _leftEdge = _rightEdge = nullptr;
    _olventIcon = _divider = _customMsgDivider = nullptr;
    _olventLabel = _baseMessage1 = _baseMessage2 = _customMessage = nullptr;
    _instructions1Number = _instructions1Label = _instructions1Text = nullptr;
    _instructions2Number = _instructions2Label = _instructions2Text = nullptr;
}

// Safe to repeat, because it starts by removing what the last run made. The background parts are
// added first so that the texts lie over them, and no frames are set here; that is left to
// layoutSubcontrols.
void KRXOlventCRDModeMessageControl::_configureControls() {
    _removeParts();
    const int style = std::clamp(_style, kStyleNormal, kStyleSmall);
    const StyleSizes& sizes = kSizes[style - 1];
    auto settings = KRXSettingsFacade::sharedInstance();

    switch (style) {
    case kStyleNormal: {
        _background = GXControl::control();
        _background->setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 1));
        _background->setOpaque(true);
        addSubview(_background);
        _topEdge = picture("CRDFullLine");
        _bottomEdge = picture("CRDFullLine");
        addSubview(_topEdge);
        addSubview(_bottomEdge);
        break;
    }
    case kStylePhoto: {
        _photo = GXImageControl::imageControl();
        std::string path;
        // For any state but present, the photo control is still added, without an image, so the
        // layout is the same with or without a picture.
        if (KRXOlventCRDModeBackgroundFile::stateOfStoredPath(settings->olventCRDModeBackgroundItem(), &path) ==
            KRXOlventCRDModeBackgroundFile::State::present)
            _photo->setImage(KRXImage::imageWithPath(path));
        // The photo is cut to the screen's shape: filled, the overflow cropped.
        _photo->setContentMode(2);
        _photo->setClipsToBounds(true);
        addSubview(_photo);
        _background = GXControl::control();
        // The slight transparency lets the photo show through behind the text column.
        _background->setBackgroundColor(PFColor::colorWithRGBA(0.0706, 0.098, 0.1255, 0.9));
        addSubview(_background);
        break;
    }
    case kStyleSmall: {
        // The panel is put together from corners, edges and a centre, so it can take the size of
        // the control without one picture being stretched over the whole of it.
        auto panel = pf::make<GXMultiPartWidgetLayer>();
        panel->setSuppressAnimations(true);
        panel->setSourceArtSceneHeight(float(kSourceSceneHeight));
        panel->setBottomEdge(panelPart("message_bottom"));
        panel->setBottomLeftCorner(panelPart("message_bottomleft"));
        panel->setBottomRightCorner(panelPart("message_bottomright"));
        panel->setLeftEdge(panelPart("message_left"));
        panel->setRightEdge(panelPart("message_right"));
        panel->setTopEdge(panelPart("message_top"));
        panel->setTopLeftCorner(panelPart("message_upperleft"));
        panel->setTopRightCorner(panelPart("message_upperright"));
        panel->setCenterImage(panelPart("message_center"));
        _background = panel;
        addSubview(_background);
        break;
    }
    }

    _olventIcon = picture(style == kStyleSmall ? "CRDSmallOlventIcon" : "CRDFullOlventIcon");
    addSubview(_olventIcon);
    _olventLabel = text(GXLocalizedString("OlventItem"), attributes(sizes.label, kRegularFace, 0.9, kTruncateTail));
    addSubview(_olventLabel);

    const std::string message1 = GXLocalizedString("OlventCRDModeDefaultMessage1");
    const std::string message2 = GXLocalizedString("OlventCRDModeDefaultMessage2");
    // In the photo and small styles both sentences share the first control and its text size, so
    // in the photo style the second sentence is set at 21 and not at 18.
    const bool joined = style != kStyleNormal;
    _baseMessage1 = text(joined ? pf::format("%@\n%@", message1, message2) : message1,
                         attributes(sizes.message1, kRegularFace, 0.6, kWordWrap));
    // The second control is made even when its text has moved into the first. Its empty string
    // keeps the accessibility label from reading the sentence twice.
    _baseMessage2 = text(joined ? std::string() : message2, attributes(sizes.message2, kRegularFace, 0.6, kWordWrap));
    addSubview(_baseMessage1);
    addSubview(_baseMessage2);

    // Instruction 1: the network to join; on a wire (or without a Wi-Fi name) the wired wording.
    pf::Ref<GXIPConfiguration> network = GXIPConfiguration::currentConfiguration();
    const std::string wifi = network ? network->wirelessNetwork() : std::string();
    // The null test must come first, as the next one uses the network. An active wired interface
    // wins even when a Wi-Fi name is known, and a missing name falls back to the wired wording, so
    // the instruction never shows an empty network name.
    const bool wired = !network || network->isActiveForInterface(kWiredInterface) || wifi.empty();
    _instructions1Number = text(GXLocalizedString("OlventCRDModeInstructions1Number"),
                                attributes(sizes.numbers, kMediumFace, 0.9, kTruncateTail));
    _instructions1Label = text(GXLocalizedString(wired ? "OlventCRDModeInstructions1LabelWired" : "OlventCRDModeInstructions1Label"),
                               attributes(sizes.labels, kRegularFace, 0.6, kTruncateTail));
    _instructions1Text = text(wired ? GXLocalizedString("OlventCRDModeInstructions1TextWired") : wifi,
                              attributes(sizes.texts, kRegularFace, 0.9, kTruncateTail));
    _instructions2Number = text(GXLocalizedString("OlventCRDModeInstructions2Number"),
                                attributes(sizes.numbers, kMediumFace, 0.9, kTruncateTail));
    _instructions2Label = text(GXLocalizedString("OlventCRDModeInstructions2Label"),
                               attributes(sizes.labels, kRegularFace, 0.6, kTruncateTail));
    _instructions2Text = text(boxName(), attributes(sizes.texts, kRegularFace, 0.9, kTruncateTail));
    for (GXControl* part : std::initializer_list<GXControl*>{_instructions1Number.get(), _instructions1Label.get(),
                                                             _instructions1Text.get(), _instructions2Number.get(),
                                                             _instructions2Label.get(), _instructions2Text.get()})
        addSubview(pf::Ref<GXControl>(part));

    const std::optional<std::string> custom = settings->olventCRDModeCustomMessage();
    // An empty custom message counts as none; otherwise the column styles would draw a second
    // divider with nothing under it.
    const bool hasCustom = custom && !custom->empty();
    if (hasCustom) {
        // In the normal style the message stands alone under the lower line and is centred; in the
        // other styles it continues a left-aligned column.
        _customMessage = text(*custom, attributes(sizes.message2, kRegularFace, 0.6, kWordWrap,
                                                  style == kStyleNormal ? kAlignCentre : kAlignLeft));
        addSubview(_customMessage);
    }
    if (style != kStyleNormal) {
        _divider = picture("CRDSmallDivider");
        addSubview(_divider);
        if (hasCustom) {
            _customMsgDivider = picture("CRDSmallDivider");
            addSubview(_customMsgDivider);
        }
    }
    // The new parts have no frames yet, so a rebuild without this would leave them unplaced until
    // something else asked for layout.
    setNeedsLayout();
}

// MARK: Layout

void KRXOlventCRDModeMessageControl::layoutSubcontrols() {
    GXControl::layoutSubcontrols();
    switch (_style) {
    case kStylePhoto: _layoutSubcontrolsForPhotoStyle(); break;
    case kStyleSmall: _layoutSubcontrolsForSmallStyle(); break;
    default: _layoutSubcontrolsForNormalStyle(); break;
    }
}

// Two columns, the messages on the left and the instructions on the right, stand between two
// lines. The heights are measured first because the taller column sets the distance between the
// lines, and the whole is then centred on the screen.
void KRXOlventCRDModeMessageControl::_layoutSubcontrolsForNormalStyle() {
    const pf::Rect bounds = this->bounds();
    if (_background) _background->setFrame(bounds);
    const double line = sy(2), inside = sy(33.3);
    const double left = sx(183.3), iconW = sx(60.7), iconH = sy(42.7), iconGap = sx(21.3);
    const double messageWidth = sx(466.7), messageGap = sy(20.7);
    const double numberX = sx(733.3), textX = sx(764.7), textWidth = sx(468.7), instructionGap = sy(30);

    const pf::Size label = measured(_olventLabel.get(), messageWidth);
    const pf::Size message1 = measured(_baseMessage1.get(), messageWidth);
    const pf::Size message2 = measured(_baseMessage2.get(), messageWidth);
    const double headerHeight = std::max(iconH, label.height);
    const double leftHeight = headerHeight + messageGap + message1.height + messageGap + message2.height;

    const pf::Size label1 = measured(_instructions1Label.get(), textWidth), text1 = measured(_instructions1Text.get(), textWidth);
    const pf::Size label2 = measured(_instructions2Label.get(), textWidth), text2 = measured(_instructions2Text.get(), textWidth);
    const double rightHeight = label1.height + text1.height + instructionGap + label2.height + text2.height;
    const double block = std::max(leftHeight, rightHeight);

    // The block with its two lines, centred on the screen.
    const double total = line + inside + block + inside + line;
    // Half the height plus half the block gives the top edge. With unscaled distances, a screen
    // 720 high and a block of 200 make a total of 270.6, so top is floor(495.3) = 495, blockTop is
    // 459.7 and lowerLine is 224.4.
    const double top = std::floor((bounds.size.height + total) / 2);
    if (_topEdge) _topEdge->setFrame({0, top - line, bounds.size.width, line});
    const double blockTop = top - line - inside;
    const double lowerLine = blockTop - block - inside - line;
    if (_bottomEdge) _bottomEdge->setFrame({0, lowerLine, bounds.size.width, line});

    // The shorter column is centred against the taller: with a block of 200 and a left column of
    // 160, the left one starts 20 below blockTop.
    double y = blockTop - (block - leftHeight) / 2;
    // A frame is set by its bottom edge, so centring the icon in the header takes half of both
    // heights: a header of 60 and an icon of 42.7 put the icon's top edge 8.65 below the header's.
    if (_olventIcon) _olventIcon->setFrame({left, std::floor(y - (headerHeight + iconH) / 2), iconW, iconH});
    placeBelow(_olventLabel.get(), left + iconW + iconGap, y - (headerHeight - label.height) / 2, label);
    y -= headerHeight + messageGap;
    y = placeBelow(_baseMessage1.get(), left, y, message1) - messageGap;
    placeBelow(_baseMessage2.get(), left, y, message2);

    y = blockTop - (block - rightHeight) / 2;
    for (auto [number, labelControl, textControl, labelSize, textSize] :
         {std::tuple{_instructions1Number.get(), _instructions1Label.get(), _instructions1Text.get(), label1, text1},
          std::tuple{_instructions2Number.get(), _instructions2Label.get(), _instructions2Text.get(), label2, text2}}) {
        // The returned top is dropped on purpose, so the number and its label start at the same
        // height, side by side.
        placeBelow(number, numberX, y, measured(number, textX - numberX));
        y = placeBelow(labelControl, textX, y, labelSize);
        // The gap is also taken off after the second instruction, where y is no longer used, so
        // rightHeight counts it once.
        y = placeBelow(textControl, textX, y, textSize) - instructionGap;
    }

    // The custom message hangs below the lower line and is not part of the centred total, so a
    // long one does not push the block upward.
    if (_customMessage) {
        const pf::Size custom = measured(_customMessage.get(), sx(580));
        placeBelow(_customMessage.get(), (bounds.size.width - custom.width) / 2, lowerLine - sy(30), custom);
    }
}

// Places the parts from top downward and returns no height; the photo style reads the height back
// from the frames. The bottom limits the custom message alone, so the parts above it can run past
// it when the space is too small.
void KRXOlventCRDModeMessageControl::_layoutColumn(double left, double top, double width, double bottom, double gap,
                                                   double numberIndent) {
    const double iconW = _style == kStyleSmall ? sx(42) : sx(42.7);
    // The small icon's height follows from its width to keep the proportions: a width of 42 gives
    // 42 * 30 / 42.7, about 29.5.
    const double iconH = _style == kStyleSmall ? iconW * 30 / 42.7 : sy(30);
    const double dividerHeight = sy(1.3);
    const pf::Size label = measured(_olventLabel.get(), width - iconW - gap);
    const double headerHeight = std::max(iconH, label.height);
    double y = top;
    if (_olventIcon) _olventIcon->setFrame({std::floor(left), std::floor(y - (headerHeight + iconH) / 2), iconW, iconH});
    placeBelow(_olventLabel.get(), left + iconW + gap / 2, y - (headerHeight - label.height) / 2, label);
    y -= headerHeight + gap;
    y = placeBelow(_baseMessage1.get(), left, y, measured(_baseMessage1.get(), width)) - gap;
    // The text of this control is empty here, and the zero height matters: the photo style skips
    // such parts when it looks for the lowest one.
    if (_baseMessage2) _baseMessage2->setFrame({left, y, 0, 0});
    if (_divider) _divider->setFrame({std::floor(left), std::floor(y - dividerHeight), width, dividerHeight});
    y -= dividerHeight + gap;
    bool first = true;
    for (auto [number, labelControl, textControl] :
         {std::tuple{_instructions1Number.get(), _instructions1Label.get(), _instructions1Text.get()},
          std::tuple{_instructions2Number.get(), _instructions2Label.get(), _instructions2Text.get()}}) {
        // The space before the first instruction was already taken off with the divider, so a gap
        // is added only between the two.
        if (!first) y -= _style == kStyleSmall ? gap : sy(30);
        first = false;
        placeBelow(number, left, y, measured(number, numberIndent));
        y = placeBelow(labelControl, left + numberIndent, y, measured(labelControl, width - numberIndent));
        y = placeBelow(textControl, left + numberIndent, y, measured(textControl, width - numberIndent));
    }
    if (!_customMessage) return;
    y -= gap;
    if (_customMsgDivider) _customMsgDivider->setFrame({std::floor(left), std::floor(y - dividerHeight), width, dividerHeight});
    y -= dividerHeight + gap;
    // A long message gets only the room that is left.
    const double room = std::max(0.0, y - bottom);
    placeBelow(_customMessage.get(), left, y, measured(_customMessage.get(), width, room));
}

void KRXOlventCRDModeMessageControl::_layoutSubcontrolsForPhotoStyle() {
    const pf::Rect bounds = this->bounds();
    if (_photo) _photo->setFrame(bounds);
    const double panelWidth = std::min(bounds.size.width, sx(494));
    // The panel stands against the right edge: with 1280 across and a panel of 494, it starts at
    // 786. On a narrower control it covers the full width.
    const pf::Rect panel{bounds.size.width - panelWidth, 0, panelWidth, bounds.size.height};
    if (_background) _background->setFrame(panel);
    const double inset = sx(40), gap = sy(20.7);
    // Laid out once from the top to learn the height, then again centred.
    _layoutColumn(panel.origin.x + inset, panel.size.height, panel.size.width - 2 * inset, 0, gap, sx(31.3));
    double lowest = panel.size.height;
    // The photo and the panel reach down to 0 and would make the column seem as tall as the
    // screen, so they are left out. With a height of 720 and a lowest edge of 220 the column is
    // 500 high, top becomes 610, and 110 stays free above and below.
    for (const auto& child : subviews())
        if (child != _photo && child != _background && child->frame().size.height > 0) lowest = std::min(lowest, child->frame().origin.y);
    const double height = panel.size.height - lowest;
    const double top = std::floor((panel.size.height + height) / 2);
    // The second pass uses the inset as its bottom where the first used 0, so a message long
    // enough to fill the panel is cut off before it touches the lower edge.
    _layoutColumn(panel.origin.x + inset, top, panel.size.width - 2 * inset, inset, gap, sx(31.3));
}

void KRXOlventCRDModeMessageControl::_layoutSubcontrolsForSmallStyle() {
    const pf::Rect bounds = this->bounds();
    // The inset is scaled by width and used in both directions, which keeps the margin around the
    // panel equal on all four sides. A control smaller than two insets gets a panel of size 0, not
    // a negative one.
    const double panelInset = sx(46.7), inset = sx(33.3);
    const pf::Rect panel{panelInset, panelInset, std::max(0.0, bounds.size.width - 2 * panelInset),
                         std::max(0.0, bounds.size.height - 2 * panelInset)};
    if (_background) _background->setFrame(panel);
    _layoutColumn(panel.origin.x + inset, panel.origin.y + panel.size.height - inset, panel.size.width - 2 * inset,
                  panel.origin.y + inset, sy(20.7), sx(63.3));
}

// MARK: Accessibility

std::string KRXOlventCRDModeMessageControl::accessibilityLabel() const {
    // The small style gives no label of its own. The others read the texts in the order they are
    // laid out, with separate wording for the two instruction numbers, and a missing custom
    // message adds an empty string.
    if (_style == kStyleSmall) return "";
    auto textOf = [](const GXTextControl* control) { return control ? control->text() : std::string(); };
    return GXAXJoinLabels(std::vector<std::string>{
        textOf(_olventLabel.get()), textOf(_baseMessage1.get()), textOf(_baseMessage2.get()),
        GXLocalizedString("OlventCRDModeInstructions1NumberAX"), textOf(_instructions1Label.get()),
        textOf(_instructions1Text.get()), GXLocalizedString("OlventCRDModeInstructions2NumberAX"),
        textOf(_instructions2Label.get()), textOf(_instructions2Text.get()), textOf(_customMessage.get())});
}

std::optional<std::string> KRXOlventCRDModeMessageControl::accessibilityRangeString() const {
    // The empty string here is a value, distinct from the nullopt of the other styles, so a caller
    // can tell the two apart.
    if (_style == kStyleSmall) return std::string();
    return std::nullopt;
}
