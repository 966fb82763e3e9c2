/*
 * Drives the script view classes, `krx.View`, `krx.ImageView` and `krx.TextView`, and checks the
 * native controls and layer animations behind them. A test runs a script, fetches the `KRXJSView`
 * behind a script variable with `nativeView`, and then inspects its control. Script changes reach
 * the control only after the evaluation has returned, so changes and checks are kept in separate
 * steps. Later fixtures build on the first one, adding a picture server for image loading and a
 * ready-made view for animations.
 */
#include "channels/script/KRXJSView.h"

#include "channels/script/KRXJSViewImpl.h"
#include "media/images/GXImageManager.h"
#include "media/images/GXImageManagerInterface.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/LayerState.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/store/QVStoreConfiguration.h"
#include "tests/channels/script/ScriptViewTestSupport.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/ui/controls/ArtworkTestSupport.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/controls/GXControl.h"

#include <atomic>

using namespace vtest;

namespace {

class KRXJSViewTest : public ScriptViewTest {
protected:
    pf::Ref<KRXJSContext> context = make(KRXJSContext::kKRXJSContextConfigurationApplication);
};

TEST_F(KRXJSViewTest, TheClassesAreOnKrxOnlyInApplicationAndPageContexts) {
    auto page = make(KRXJSContext::kKRXJSContextConfigurationPage);
    auto screensaver = make(KRXJSContext::kKRXJSContextConfigurationScreensaverPhotosSelection);
    // Gives one boolean per name in this order, so "[false,false,false,true]" means that only
    // `PopupMenu` is there.
    const std::string probe = "['View', 'ImageView', 'TextView', 'PopupMenu'].map(function(n) { return n in krx; })";
    EXPECT_EQ(json(context, probe), "[true,true,true,true]");
    EXPECT_EQ(json(page, probe), "[true,true,true,true]");
    EXPECT_EQ(json(screensaver, probe), "[false,false,false,true]");
    // Deleting the property must not take the class away from the script.
    EXPECT_EQ(json(context, "(function(){ delete krx.View; return 'View' in krx; })()"), "true");
    EXPECT_EQ(json(context, "new krx.ImageView() instanceof krx.ImageView"), "true");
}

TEST_F(KRXJSViewTest, ChangesApplyAfterTheEvaluationInTheOrderMade) {
    ASSERT_TRUE(run(context, "var w = new krx.View();"));
    pf::Ref<KRXJSView> view = nativeView(context, "w");
    ASSERT_TRUE(view);
    // The script's evaluation sees nothing of its own changes on the control; the main thread
    // gets them all once it has returned, the last frame winning.
    ASSERT_TRUE(run(context,
                    "w.frame = {x: 1, y: 2, width: 30, height: 40};"
                    "w.frame = {x: 5, y: 6, width: 70, height: 80};"
                    "w.frame = {x: 9, y: 9, width: 9};"  // incomplete: ignored
                    "w.opacity = 0.5; w.opacity = 'x';"
                    "w.backgroundColor = {red: 1, green: 0, blue: 0};"
                    "w.backgroundColor = {red: 1, green: 0};"));  // no blue: ignored
    // Read after the evaluation above has returned, when its changes have been applied.
    GXControl* control = view->existingControl();
    ASSERT_TRUE(control);
    // The second frame wins: it replaced the first, and the third lacks a height and so never
    // reached the control.
    EXPECT_EQ(control->frame(), pf::Rect(5, 6, 70, 80));
    // The later 'x' is no number and leaves the 0.5 in place.
    EXPECT_FLOAT_EQ(float(control->alpha()), 0.5f);
    ASSERT_TRUE(control->backgroundColor());
    EXPECT_EQ(control->backgroundColor()->red(), 1);
    // The script gave no alpha, which makes the colour opaque.
    EXPECT_EQ(control->backgroundColor()->alpha(), 1);
    // The engine keeps what was assigned, except for the label, which only the control keeps.
    EXPECT_EQ(json(context, "w.frame"), R"({"x":9,"y":9,"width":9})");
    ASSERT_TRUE(run(context, "w.accessibilityLabel = 'Poster';"));
    EXPECT_EQ(json(context, "w.accessibilityLabel"), "undefined");
    EXPECT_EQ(control->accessibilityLabel(), "Poster");
    // Null clears the colour, unlike an incomplete colour object, which leaves the old one.
    ASSERT_TRUE(run(context, "w.backgroundColor = null;"));
    EXPECT_FALSE(control->backgroundColor());
}

TEST_F(KRXJSViewTest, SubviewsMustAllBeViewsAndKeepTheirOrder) {
    ASSERT_TRUE(run(context,
                    "var v = new krx.View(), a = new krx.TextView(), b = new krx.ImageView();"
                    "a.accessibilityLabel = 'Title'; b.accessibilityLabel = 'Art';"
                    "v.subviews = [a, b];"));
    pf::Ref<KRXJSView> view = nativeView(context, "v");
    ASSERT_TRUE(view && view->existingControl());
    GXControl* control = view->existingControl();
    ASSERT_EQ(control->subviews().size(), 2u);
    // Compares addresses: the subview is the very control that belongs to the script's `a`, not
    // another made for the occasion.
    EXPECT_EQ(control->subviews()[0].get(), nativeView(context, "a")->existingControl());
    EXPECT_TRUE(dynamic_cast<GXTextControl*>(control->subviews()[0].get()));
    EXPECT_TRUE(dynamic_cast<GXAsyncImageControl*>(control->subviews()[1].get()));
    // Without a label of its own, a plain view speaks its children's.
    EXPECT_TRUE(control->isAccessibilityElement());
    // The children's labels are joined in subview order, so this also depends on `a` coming before
    // `b`.
    EXPECT_EQ(control->accessibilityLabel(), "Title, Art");

    // Items are counted from zero. One wrong item refuses the whole array, even though `a` before
    // it is a view.
    EXPECT_EQ(raised(context, "v.subviews = [a, {}]"), "Invalid subviews array. Item at index 1 is not a View.");
    EXPECT_EQ(raised(context, "v.subviews = [7]"), "Invalid subviews array. Item at index 0 is not a View.");
    // An empty evaluation gives changes left by the refused assignments a chance to reach the
    // control before the count is checked.
    ASSERT_TRUE(run(context, ""));
    EXPECT_EQ(control->subviews().size(), 2u);
    // A new array replaces the old one, so `a` is taken out and `b` stays.
    ASSERT_TRUE(run(context, "v.subviews = [b];"));
    ASSERT_EQ(control->subviews().size(), 1u);
    EXPECT_TRUE(dynamic_cast<GXAsyncImageControl*>(control->subviews()[0].get()));
}

// Every argument error of the views raises its own text and changes nothing.
TEST_F(KRXJSViewTest, ArgumentErrorsRaiseTheirTexts) {
    ASSERT_TRUE(run(context, "var v = new krx.View(), i = new krx.ImageView(), t = new krx.TextView();"));
    // The rows share `v`, `i` and `t`, and each is run by itself through `raised`, which gives the
    // text of the exception. The wording is compared whole, so a change to a message in the views
    // needs the same change here.
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"v.addAnimation({type: 'BasicAnimation', keyPath: 'opacity'})", "addAnimation expected 2 arguments (animation, key) but got 1"},
        {"v.addAnimation({type: 'BasicAnimation', keyPath: 'opacity'}, 3)", "addAnimation expected 2nd parameter (the key) to be a string"},
        {"v.addAnimation({type: 'Spring'}, 'k')", "Invalid animation type Spring"},
        {"v.addAnimation({type: 'BasicAnimation', keyPath: 4}, 'k')", "Expected keyPath property to be a string but got 4"},
        {"v.removeAnimation()", "removeAnimation expected 1 arguments (key) but got 0"},
        {"v.removeAnimation(1)", "removeAnimation expected 1st parameter (the key) to be a string"},
        {"i.loadImageAtURL()", "Expected 1 argument for loadImageAtURL but got 0"},
        {"i.loadImageAtURL(5)", "Expected string URL for loadImageAtURL but got integer"},
        {"i.loadImageAtURL.call({}, 'http://127.0.0.1/a.png')", "Object is not a View."},
        {"t.attributedString = 'text'", "Attributed string must be an object."},
        {"t.attributedString = {string: 1}", "Attributed string 'string' property is not a string."},
        {"t.attributedString = {string: 'a', attributes: 3}", "Font attributes is not an Object."},
        {"t.attributedString = {string: 'a', attributes: {pointSize: 20, color: 'red'}}", "Required font attribute 'color' is not an object."},
        {"t.attributedString = {string: 'a', attributes: {pointSize: 20, color: {red: 1, green: 1, blue: 1}, weight: 'bold'}}",
         "Invalid font weight bold. Expected normal, light, or heavy."},
        {"t.attributedString = {string: 'a', attributes: {pointSize: 20, color: {red: 1, green: 1, blue: 1}, weight: 2}}",
         "Font weight isn't a string"},
        {"t.attributedString = {string: 'a', attributes: {pointSize: 20, color: {red: 1, green: 1, blue: 1}, alignment: 'middle'}}",
         "Invalid attribute alignment middle. Expected left, right, center, or justify."},
        {"t.attributedString = {string: 'a', attributes: {pointSize: 20, color: {red: 1, green: 1, blue: 1}, alignment: 0}}",
         "Attribute alignment isn't a string"},
        {"t.attributedString = {string: 'a', attributes: {pointSize: 20, color: {red: 1, green: 1, blue: 1}, breakMode: 'wrap'}}",
         "Invalid attribute break mode wrap. Expected clip, word-wrap, truncate-head, truncate-tail, or truncate-middle."},
        {"t.attributedString = {string: 'a', attributes: {pointSize: 20, color: {red: 1, green: 1, blue: 1}, breakMode: true}}",
         "Attribute breakMode isn't a string"},
    };
    for (const auto& c : cases) EXPECT_EQ(raised(context, c.script), c.message) << c.script;
}

TEST_F(KRXJSViewTest, TextKeepsItsTextWhenOnlyTheStyleIsWrong) {
    ASSERT_TRUE(run(context, "var t = new krx.TextView();"));
    pf::Ref<KRXJSView> view = nativeView(context, "t");
    // `run` is expected to report failure because the unknown weight raises, yet the string itself
    // must still arrive at the control.
    EXPECT_FALSE(run(context,
                     "t.attributedString = {string: 'Heavy?', attributes: {pointSize: 20, color: {red: 1, green: 1, blue: 1},"
                     " weight: 'bold'}};"));
    auto* text = dynamic_cast<GXTextControl*>(view->existingControl());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "Heavy?");
    // A size or colour that does not convert shows nothing new.
    ASSERT_TRUE(run(context, "t.attributedString = {string: 'No size', attributes: {color: {red: 1, green: 1, blue: 1}}};"));
    ASSERT_TRUE(run(context, "t.attributedString = {string: 'No blue', attributes: {pointSize: 20, color: {red: 1, green: 1}}};"));
    EXPECT_EQ(text->text(), "Heavy?");
    // With every attribute valid the text changes again, which shows that the earlier mistakes did
    // not leave the view stuck.
    ASSERT_TRUE(run(context,
                    "t.attributedString = {string: 'Light', attributes: {pointSize: 20, color: {red: 1, green: 1, blue: 1},"
                    " weight: 'light', alignment: 'center', breakMode: 'truncate-tail'}};"));
    EXPECT_EQ(text->text(), "Light");
}

// Adds a loopback server with one picture, a 64 by 48 PNG made in the constructor; other paths get
// a 404. The shared image managers are reset before and after each test, so none carries over into
// the next.
class KRXJSImageViewTest : public KRXJSViewTest {
protected:
    KRXJSImageViewTest() {
        // A loopback address, so the store configuration does not point at an outside host during
        // these tests.
        QVStoreConfiguration::setBagURL(pf::URL::URLWithString("https://127.0.0.1:9/bag"));
        GXImageManager::_resetSharedManagersForTesting();
        auto bytes = solidImage(64, 48)->image()->pngData();
        png.assign(bytes->begin(), bytes->end());
    }
    ~KRXJSImageViewTest() override { GXImageManager::_resetSharedManagersForTesting(); }

    // `png` and `posterRequests` are declared before `server` because its handler uses them:
    // members are destroyed in reverse order, so the server goes first.
    std::string png;
    // Atomic, so that the handler can count while the test reads, whichever threads they are on.
    std::atomic<int> posterRequests{0};
    LoopbackHTTPServer server{[this](const HTTPRequestRecord& request) {
        HTTPReply reply;
        if (request.target == "/poster.png") {
            ++posterRequests;
            reply.headers = {{"Content-Type", "image/png"}};
            reply.body = png;
        } else {
            reply.status = 404;
        }
        return reply;
    }};
};

TEST_F(KRXJSImageViewTest, AnInactiveImageViewFetchesNothingUntilItIsShown) {
    ASSERT_TRUE(run(context, "var i = new krx.ImageView(); i.frame = {x: 0, y: 0, width: 64, height: 48};"
                             "i.loadImageAtURL('" + server.url("/poster.png") + "');"));
    pf::Ref<KRXJSView> view = nativeView(context, "i");
    auto* image = dynamic_cast<GXAsyncImageControl*>(view->existingControl());
    ASSERT_TRUE(image);
    // The proxy shows that the URL was taken and the load prepared, so a count of zero below means
    // a fetch held back and not a URL refused.
    ASSERT_TRUE(image->imageProxy());
    // A later evaluation has run after every fetch the first could have started.
    ASSERT_TRUE(run(context, ""));
    EXPECT_EQ(posterRequests.load(), 0);
    // The parent is already active when the image is added, so adding it is what makes the image
    // active and sets off the fetch.
    auto screen = pf::make<GXControl>();
    screen->controlWasActivated();
    screen->addSubview(pf::Ref<GXControl>(image));
    ASSERT_TRUE(runMainUntil([&] { return image->image() != nullptr; }));
    // Showing the view costs exactly one request; the load asked for earlier is not repeated.
    EXPECT_EQ(posterRequests.load(), 1);
}

TEST_F(KRXJSImageViewTest, FilePicturesComeOnlyFromTheShellsOwnFolders) {
    // A file outside the permitted folders and a scheme that is not supported are refused without
    // an exception: the script succeeds and the control merely gets no proxy. Text that does not
    // parse as a URL raises instead, as the last check shows.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/poster.png"}) {
        // Each round assigns a new view to `i`, so a proxy could not be left from the round
        // before.
        ASSERT_TRUE(run(context, std::string("var i = new krx.ImageView(); i.frame = {x: 0, y: 0, width: 64, height: 48};"
                                             "i.loadImageAtURL('") + url + "');")) << url;
        pf::Ref<KRXJSView> view = nativeView(context, "i");
        auto* image = dynamic_cast<GXAsyncImageControl*>(view->existingControl());
        ASSERT_TRUE(image) << url;
        EXPECT_FALSE(image->imageProxy()) << url;
    }
    EXPECT_EQ(raised(context, "new krx.ImageView().loadImageAtURL('::')"), "Could not parse URL in loadImageAtURL for ::");
}

// Gives each test a fresh view `v` and an empty script array `stops`, in which a callback can
// record how its animation ended.
class KRXJSAnimationTest : public KRXJSViewTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(run(context, "var v = new krx.View(), stops = [];"));
        view = nativeView(context, "v");
    }
    // Returns null when the view has no control yet, when no animation has this key, and when the
    // one it has is not a `PFBasicAnimation`, so the tests use it both to find an animation and to
    // show that it is gone.
    PFBasicAnimation* animation(const std::string& key) {
        return view->existingControl() ? dynamic_cast<PFBasicAnimation*>(view->existingControl()->animationForKey(key)) : nullptr;
    }
    pf::Ref<KRXJSView> view;
};

TEST_F(KRXJSAnimationTest, KeysMapOntoTheLayerAnimation) {
    // Four animations on one view, each under its own key. 'fade' sets nearly every option, while
    // the other three try how values convert for different key paths.
    ASSERT_TRUE(run(context,
                    "v.addAnimation({type: 'BasicAnimation', keyPath: 'opacity', fromValue: 0, toValue: 1, duration: 2,"
                    " repeatCount: 3, autoreverses: true, fillMode: 'both', timingFunction: 'EaseIn', removedOnCompletion: false,"
                    " additive: 1}, 'fade');"
                    "v.addAnimation({type: 'BasicAnimation', keyPath: 'position.x', fromValue: 0}, 'slide');"
                    "v.addAnimation({type: 'BasicAnimation', keyPath: 'position', fromValue: {x: 1, y: 2}, toValue: {x: 1}}, 'move');"
                    "v.addAnimation({type: 'BasicAnimation', keyPath: 'bounds', byValue: {x: 0, y: 0, width: 10, height: 20}}, 'grow');"));
    PFBasicAnimation* fade = animation("fade");
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->keyPath(), "opacity");
    EXPECT_EQ(fade->fromValue(), pf::Value(0));
    EXPECT_EQ(fade->toValue(), pf::Value(1));
    EXPECT_EQ(fade->duration(), 2);
    EXPECT_EQ(fade->repeatCount(), 3);
    EXPECT_TRUE(fade->autoreverses());
    EXPECT_EQ(fade->fillMode(), pf::FillMode::Both);
    ASSERT_TRUE(fade->timingFunction());
    EXPECT_TRUE(fade->timingFunction()->isEqual(*pf::TimingFunction::easeIn()));
    EXPECT_FALSE(fade->isRemovedOnCompletion());
    EXPECT_FALSE(fade->isAdditive());  // a number is no boolean
    ASSERT_TRUE(animation("slide"));
    // For 'position.x' the plain number is not taken over, though the same 0 is for 'opacity'. The
    // animation is added all the same, with a null value.
    EXPECT_TRUE(animation("slide")->fromValue().isNull());
    ASSERT_TRUE(animation("move"));
    EXPECT_EQ(pf::pointFromValue(animation("move")->fromValue()), (pf::Point{1, 2}));
    // A point without y converts to null and does not stop the animation from being added, so the
    // good `fromValue` beside it survives.
    EXPECT_TRUE(animation("move")->toValue().isNull());
    ASSERT_TRUE(animation("grow"));
    EXPECT_EQ(pf::rectFromValue(animation("grow")->byValue()), pf::Rect(0, 0, 10, 20));
}

TEST_F(KRXJSAnimationTest, ACumulativeRepeatWalksOnByItsValue) {
    // 'walk' passes `cumulative: true`, while 'fade' passes 1 to show that a number does not turn
    // the option on.
    ASSERT_TRUE(run(context,
                    "v.frame = {x: 0, y: 0, width: 20, height: 20};"
                    "v.addAnimation({type: 'BasicAnimation', keyPath: 'position', byValue: {x: 10, y: 0}, duration: 1,"
                    " repeatCount: 3, timingFunction: 'Linear', cumulative: true}, 'walk');"
                    "v.addAnimation({type: 'BasicAnimation', keyPath: 'opacity', fromValue: 0, toValue: 1, duration: 1,"
                    " repeatCount: 3, cumulative: 1}, 'fade');"));
    PFBasicAnimation* walk = animation("walk");
    ASSERT_TRUE(walk);
    ASSERT_TRUE(animation("fade"));
    EXPECT_FALSE(animation("fade")->isCumulative());  // a number is no boolean
    PFLayer* layer = view->existingControl()->layer();
    // The layer's own position, which the animation's offsets are added to.
    const double x = layer->position().x;
    // Each second the view goes on from where the second before left it.
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        // Halfway through a linear one-second cycle the view has gone 5 of its 10 points, on top
        // of 10 for each cycle already done. In the last round, 2.5 seconds after the start, that
        // makes x + 20 + 5. Without accumulation every round would give x + 5.
        EXPECT_DOUBLE_EQ(layer->presentationState(walk->beginTime() + cycle + 0.5).position.x, x + 10 * cycle + 5);
    }
}

TEST_F(KRXJSAnimationTest, ATransformNeedsAllSixteenNumbers) {
    const std::string full = "{m11: 2, m12: 0, m13: 0, m14: 0, m21: 0, m22: 2, m23: 0, m24: 0,"
                             " m31: 0, m32: 0, m33: 1, m34: 0, m41: 5, m42: 6, m43: 0, m44: 1}";
    // `part` is the same matrix without m44, so the two values differ only in being complete.
    // Fifteen numbers must give null and not a matrix with a filled-in default.
    ASSERT_TRUE(run(context, "var full = " + full + "; var part = " + full + "; delete part.m44;"
                             "v.addAnimation({type: 'BasicAnimation', keyPath: 'transform', fromValue: full, toValue: part}, 't');"));
    ASSERT_TRUE(animation("t"));
    std::optional<pf::Transform3D> from = pf::transformFromValue(animation("t")->fromValue());
    ASSERT_TRUE(from);
    EXPECT_EQ(from->m11, 2);
    EXPECT_EQ(from->m41, 5);
    EXPECT_EQ(from->m42, 6);
    EXPECT_TRUE(animation("t")->toValue().isNull());
}

TEST_F(KRXJSAnimationTest, TheStopCallbackRunsOnceWithWhetherItFinished) {
    // The duration of 1000 keeps either animation from finishing by itself during the test, so a
    // stop can only come from a removal.
    ASSERT_TRUE(run(context,
                    "v.addAnimation({type: 'BasicAnimation', keyPath: 'opacity', fromValue: 0, toValue: 1, duration: 1000,"
                    " animationDidStop: function(finished) { stops.push(finished); }}, 'fade');"
                    "v.addAnimation({type: 'BasicAnimation', keyPath: 'opacity', duration: 1000,"
                    " animationDidStop: function() { throw new Error('boom'); }}, 'bad');"));
    ASSERT_TRUE(animation("fade"));
    // Removes 'fade' alone. Its callback gets false because the animation was cut short, and 'bad'
    // goes on running.
    ASSERT_TRUE(run(context, "v.removeAnimation('fade');"));
    // The callback comes some time after the removal, so the test polls for it.
    ASSERT_TRUE(runMainUntil([&] { return json(context, "stops") == "[false]"; }));
    // Stops 'bad', whose callback throws. The exception has to end up in the log and not in the
    // evaluation that removed the animation.
    ASSERT_TRUE(run(context, "v.removeAllAnimations();"));
    ASSERT_TRUE(runMainUntil([&] { return logged(3, "Exception occurred when animation callback called: Error: boom"); }));
    // With nothing left to remove, a callback that was still registered would show up as a second
    // entry in `stops`.
    ASSERT_TRUE(run(context, "v.removeAllAnimations();"));
    EXPECT_EQ(json(context, "stops"), "[false]");
    EXPECT_FALSE(animation("fade"));
    EXPECT_FALSE(animation("bad"));
}

}  // namespace
