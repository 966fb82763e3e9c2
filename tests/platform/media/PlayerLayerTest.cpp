/*
 * Checks what player layers, the image generator and caption text give, mostly by looking at
 * pixels. The two layer tests make a clip under a TestRoot, place a PFPlayerLayer in a plain
 * screen layer within one transaction, and turn the main loop until the wanted state comes; they
 * then flush and have the Compositor draw the screen layer into an image. Colours are matched
 * loosely, by masking low bits or by a distance per channel, because encoded video does not give
 * back exact values. The last test needs no media and compares cues with their plain text.
 */
#include "platform/graphics/Compositor.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/CaptionDrawing.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/Transaction.h"
#include "platform/media/PFPlayer.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerLayer.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/KRXMediaAccessibility.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/platform/media/MediaRecorder.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

TEST(PlayerLayer, AHeadlessFrameShowsTheClipsPatternWhereTheLayerIs) {
    vtest::TestRoot root;
    std::string clip = vtest::TestMedia::mp4(root.path(), "pattern.mp4", 2);
    ASSERT_FALSE(clip.empty());
    auto player = PFPlayer::playerWithPlayerItem(
        PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(clip))));

    // Placed at once: the frame is judged where the layer ends up, not on its way there.
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    auto screen = PFLayer::layer();
    screen->setFrame({0, 0, 640, 360});
    screen->setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 1));
    auto video = PFPlayerLayer::playerLayerWithPlayer(player);
    video->setFrame({100, 60, 320, 240});
    screen->addSublayer(video);
    pf::Transaction::commit();
    auto recorder = pf::make<MediaRecorder>();
    recorder->observe(video.get(), "readyForDisplay");
    EXPECT_FALSE(video->isReadyForDisplay());

    // A paused item shows its first frame.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return video->isReadyForDisplay(); }));
    EXPECT_EQ(recorder->events(), std::vector<std::string>{"readyForDisplay=1"});
    pf::Transaction::flush();
    pf::Ref<pf::Image> frame = pf::Compositor::renderLayerToImage(*screen);
    ASSERT_TRUE(frame);

    std::set<uint32_t> inside;
    // Samples 30 by 22 points, all at least 10 pixels inside the layer's 100..420 by 60..300. The
    // mask keeps the upper four bits of a channel, so 0x12 and 0x1F count as one shade and coding
    // noise adds few extra colours.
    for (int y = 70; y < 290; y += 10)
        for (int x = 110; x < 410; x += 10) inside.insert(frame->pixelAt(x, y) & 0xF0F0F0);
    EXPECT_GE(inside.size(), 6u) << "the test pattern's colours";
    // The last two points lie 10 pixels outside the layer's left and right edges (100 and 420), so
    // a picture drawn too wide or shifted sideways shows up there.
    for (auto [x, y] : {std::pair{20, 20}, {600, 300}, {90, 200}, {430, 200}})
        EXPECT_EQ(frame->pixelAt(x, y) & 0xFFFFFF, 0u) << x << "," << y;

    // Another item: not ready until its own frame comes.
    player->replaceCurrentItemWithPlayerItem(nullptr);
    // No turn of the main loop lies between the replacement and these checks, so the layer has to
    // drop its picture within the call.
    EXPECT_FALSE(video->isReadyForDisplay());
    EXPECT_EQ(video->contents(), nullptr);
    recorder->stop();
}

TEST(AssetImageGenerator, CopiesThePictureAtATimeAndFailsOnAFileWithoutVideo) {
    vtest::TestRoot root;
    std::string clip = vtest::TestMedia::mp4(root.path(), "pattern.mp4", 2);
    std::string song = vtest::TestMedia::mp3(root.path(), "song.mp3", 1);
    ASSERT_FALSE(clip.empty() || song.empty());
    auto generator = pf::AssetImageGenerator::assetImageGeneratorWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(clip)));
    pf::MediaTime actual;
    pf::Ref<pf::Error> error;
    auto picture = generator->copyImageAtTimeActualTimeError(pf::MediaTime::makeWithSeconds(1.0), &actual, &error);
    // The message is evaluated only when the assertion fails, so error may stay null after a
    // success.
    ASSERT_TRUE(picture) << error->description();
    EXPECT_EQ(picture->width(), 160);
    EXPECT_EQ(picture->height(), 120);
    EXPECT_NEAR(actual.seconds(), 1.0, 0.05);

    auto audioOnly = pf::AssetImageGenerator::assetImageGeneratorWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(song)));
    // The actual time may be left out by passing null.
    EXPECT_FALSE(audioOnly->copyImageAtTimeActualTimeError(pf::MediaTime::zero(), nullptr, &error));
    EXPECT_TRUE(error);
}

namespace {

// Pixels of `image` in its lower half whose colour is near `rgb` (0xRRGGBB).
int pixelsNear(const pf::Image& image, uint32_t rgb) {
    int count = 0;
    for (int y = image.height() / 2; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            uint32_t p = image.pixelAt(x, y);
            // Channels become int before the subtraction; unsigned values would wrap where the
            // pixel is darker than rgb.
            int dr = int((p >> 16) & 0xFF) - int((rgb >> 16) & 0xFF), dg = int((p >> 8) & 0xFF) - int((rgb >> 8) & 0xFF),
                db = int(p & 0xFF) - int(rgb & 0xFF);
            // Adds 1 when no channel is off by 40 or more: against 0xFF0000, 0xE01020 counts (31,
            // 16, 32) and 0xD70000 does not (exactly 40).
            count += std::abs(dr) < 40 && std::abs(dg) < 40 && std::abs(db) < 40;
        }
    return count;
}

}  // namespace

TEST(PlayerLayer, SubtitlesAreDrawnInTheActiveCaptionStyleAndFollowItsChangePausedOrPlaying) {
    namespace MA = KRXMediaAccessibility;
    vtest::TestRoot root;
    std::string clip = vtest::TestMedia::mkvWithSubtitle(root.path(), "film.mkv", 30, "WWWW MMMM");
    ASSERT_FALSE(clip.empty());
    // The user's own style: large red characters, no box, no edge.
    const std::string profile = MA::createCaptionProfile();
    MA::setCaptionProfileForegroundColor(profile, *PFColor::colorWithRGBA(1, 0, 0, 1));
    MA::setCaptionProfileForegroundOpacity(profile, 1);
    MA::setCaptionProfileWindowOpacity(profile, 0);
    MA::setCaptionProfileBackgroundOpacity(profile, 0);
    MA::setCaptionProfileTextEdgeStyle(profile, 1);
    MA::setCaptionProfileRelativeCharacterSize(profile, 2);
    // From here on, a setter called on profile changes the style in use, which the later steps
    // rely on.
    MA::setActiveCaptionProfile(profile);

    auto player = PFPlayer::playerWithPlayerItem(
        PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(clip))));
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    auto screen = PFLayer::layer();
    screen->setFrame({0, 0, 320, 240});
    auto video = PFPlayerLayer::playerLayerWithPlayer(player);
    video->setFrame({0, 0, 320, 240});
    screen->addSublayer(video);
    pf::Transaction::commit();
    // Draws a new picture at each call. A failed drawing counts as 0, so a check that a colour is
    // gone is paired with one that its successor is there.
    auto shown = [&](uint32_t rgb) {
        pf::Transaction::flush();
        pf::Ref<pf::Image> frame = pf::Compositor::renderLayerToImage(*screen);
        return frame ? pixelsNear(*frame, rgb) : 0;
    };
    // Paused on its first picture, the film shows the caption of that time; a change of style
    // draws the picture again, with no new picture to wait for.
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return shown(0xFF0000) > 40; }, 30)) << "no red caption";
    // No pixel can count for both colours: near red needs green below 40, near yellow needs it
    // above 215.
    MA::setCaptionProfileForegroundColor(profile, *PFColor::colorWithRGBA(1, 1, 0, 1));
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return shown(0xFFFF00) > 40 && shown(0xFF0000) == 0; }, 30))
        << "the paused caption stayed red";

    // Changed while the film plays: the next pictures carry it.
    player->play();
    MA::setCaptionProfileForegroundColor(profile, *PFColor::colorWithRGBA(0, 1, 0, 1));
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return shown(0x00FF00) > 40 && shown(0xFFFF00) == 0; }, 30))
        << "the caption stayed yellow";
    // A box behind the characters, in the style's highlight colour.
    MA::setCaptionProfileBackgroundColor(profile, *PFColor::colorWithRGBA(0, 0, 1, 1));
    // The box colour set above shows only now, since the background opacity was 0 until here.
    MA::setCaptionProfileBackgroundOpacity(profile, 1);
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return shown(0x0000FF) > 100; }, 30)) << "no blue box";
    player->pause();
}

TEST(CaptionText, MarkupIsDroppedAndCharacterReferencesRead) {
    struct Case {
        const char* cue;
        bool markup;
        const char* plain;
    };
    // Tags go before references are read, or the "&lt;b&gt;" of the second cue would turn into a
    // tag and vanish. An unclosed tag takes the rest of the cue with it but leaves the space
    // before it, and without markup even "&amp;" stays as sent.
    for (const Case& c : {Case{"<i>Hello</i> &amp; <b>bye</b>", true, "Hello & bye"},
                          Case{"a &lt;b&gt; c", true, "a <b> c"},
                          Case{"kept <i>whole", true, "kept whole"},
                          Case{"cut <font", true, "cut "},
                          Case{"<i>as sent</i> &amp;", false, "<i>as sent</i> &amp;"}})
        EXPECT_EQ(pf::plainCaptionText(c.cue, c.markup), c.plain) << c.cue;
}
