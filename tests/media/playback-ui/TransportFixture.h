/*
 * Supplies the surroundings a transport bar is tested in: flat-coloured pictures and time formats
 * written to a bundle on disk, and a player whose answers are plain fields. The pictures and
 * strings have to be on disk before anything loads them. After that a test sets the player's
 * fields, which announces nothing by itself, and then calls changeState or post so that observers
 * can come back and read the new values.
 */
#pragma once

#include "media/model/GXChapter.h"
#include "media/model/GXChapterGroup.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"

#include "ui/core/foundation/GXLocalizedStringManager.h"

#include "tests/media/doubles/PlayerDoubles.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace transport_test {

// The bar's pictures at their 720-line pixel sizes (width, height) and a colour each, so that a
// drawn bar shows which piece went where.
struct Picture {
    const char* name;
    int width, height;
    uint32_t colour;
};

inline const std::vector<Picture>& pictures() {
    // Built on the first call and shared after that. Several pieces have the same colour, such as
    // Buffer_Center and Buffer_End or the two dark end caps, so a pixel's colour alone can't tell
    // those apart.
    static const std::vector<Picture> all = {
        {"Left_Dark_End_Cap", 80, 40, 0xFF202020u}, {"Pause", 80, 40, 0xFF404060u},
        {"Play", 80, 40, 0xFF306030u},              {"FFx1", 80, 40, 0xFF605030u},
        {"FFx2", 80, 40, 0xFF705030u},              {"FFx3", 80, 40, 0xFF805030u},
        {"RWx1", 80, 40, 0xFF503060u},              {"RWx2", 80, 40, 0xFF503070u},
        {"RWx3", 80, 40, 0xFF503080u},              {"Right_Dark_End_Cap", 80, 40, 0xFF202020u},
        {"Left_Dark_End_Cap_Piece", 20, 40, 0xFF282828u}, {"PlayHead", 12, 40, 0xFFFFFFFFu},
        {"Buffer_Center", 10, 40, 0xFFA0A0A0u},     {"Progress_Center_ON", 10, 40, 0xFF2060E0u},
        {"Empty_Buffer_Center", 10, 40, 0xFF505050u}, {"Buffer_End", 10, 40, 0xFFA0A0A0u},
        {"Progress_Start_ON", 10, 40, 0xFF2060E0u}, {"Progress_Start_Unbuffered", 10, 40, 0xFF505050u},
        {"Empty_Buffer_End", 10, 40, 0xFF505050u},  {"InterstitialDot_OFF", 8, 8, 0xFFE0C020u},
        {"InterstitialDot_ON", 8, 8, 0xFFFF4020u},  {"NowPlayingOlventVideo", 20, 20, 0xFF20C0C0u},
    };
    return all;
}

// Writes the pictures into the bundle's "NewUI" folder, `scale` times their 720-line size.
inline void writePictures(const std::string& bundlePath, double scale = 1) {
    const std::string folder = bundlePath + "/NewUI";
    std::filesystem::create_directories(folder);
    for (const Picture& picture : pictures()) {
        // Rounded to the nearest pixel, halves up: at scale 1.25 a 10 by 40 piece becomes 13 by
        // 50. A scale under 1/16 would round the 8-pixel dots down to nothing.
        const int w = int(std::lround(picture.width * scale)), h = int(std::lround(picture.height * scale));
        std::vector<uint32_t> pixels(size_t(w) * size_t(h), picture.colour);
        auto png = pf::Image::imageWithPixels(w, h, pixels.data())->pngData();
        // The stream is a temporary, so the file is flushed and closed when this statement ends.
        // Binary mode keeps the PNG bytes untranslated.
        std::ofstream(folder + "/" + picture.name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    }
}

// The time formats of the string table, so that times read as the user reads them ("1:02").
inline void writeTimeStrings() {
    const std::string bundle = pf::Bundle::mainBundle()->bundlePath();
    // The same table goes into the English folder and the bundle's root, so a lookup in either
    // place finds it.
    for (const char* folder : {"/en.lproj", ""}) {
        std::filesystem::create_directories(bundle + folder);
        std::ofstream(bundle + folder + "/Localizable.strings")
            << "\"TrailerMinuteSecondFormat\" = \"%@%ld:%02ld\";\n"
            << "\"TrailerHourMinuteSecondFormat\" = \"%@%ld:%02ld:%02ld\";\n\"TrailerNegativeTimeChar\" = \"-\";\n";
    }
    // Has to follow the writes, since it tells the shared string manager that the table on disk
    // has changed.
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
}

// A player that also answers everything the transport bar reads.
class TransportPlayer : public ScriptedPlayer {
public:
    bool supportsBufferedRange() const override { return rangeSupported; }
    GXTimeRange bufferedRange() const override { return buffered; }
    bool bufferedRangeIsSubset() const override { return subset; }
    float bufferingProgress() const override { return progress; }
    std::vector<pf::Ref<GXChapter>> chapters() const override { return chapterList; }
    pf::Ref<GXChapter> chapterAtIndex(int64_t index) const override {
        // Out-of-range indexes give null. The test against 0 comes before the cast, because -1 as
        // a size_t would be a huge index.
        return index >= 0 && index < int64_t(chapterList.size()) ? chapterList[size_t(index)] : nullptr;
    }
    int64_t currentChapterIndex() const override { return currentChapter; }
    std::optional<pf::Date> playbackDate() const override { return date; }
    pf::Ref<GXChapterGroup> chapterGroupAtIndex(int64_t index) const override {
        return index >= 0 && index < int64_t(groupList.size()) ? groupList[size_t(index)] : nullptr;
    }
    int64_t chapterGroupCount() const override { return int64_t(groupList.size()); }
    std::vector<double> interstitialTimes() const override { return interstitials; }
    int64_t currentInterstitialIndex() const override { return currentInterstitial; }

    // Sets the state and posts its change, with the reason when one is given.
    void changeState(int32_t s, const char* reason = nullptr) {
        // The state is stored before the post, so an observer that asks the player during the
        // notification already sees the new one.
        state = s;
        pf::Value info = reason ? pf::Value::dictionary({{GXMediaPlayerStateChangeReason, pf::Value(reason)}}) : pf::Value();
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXMPStateChanged, this, info);
    }
    void post(const char* name, const pf::Value& info = {}) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, this, info);
    }

    static pf::Ref<GXChapter> chapter(const std::string& name, double start) {
        auto made = pf::make<GXChapter>();
        made->setName(name);
        made->setStartTime(start);
        return made;
    }
    static pf::Ref<GXChapter> dateChapter(const std::string& name, pf::Date start) {
        auto made = pf::make<GXChapter>();
        made->setName(name);
        made->setStartDate(start);
        return made;
    }

    // The fields are returned as set, with no check of one against another: currentChapter starts
    // at 0 although chapterList starts empty, and chapterAtIndex(0) is null until a test fills the
    // list.
    bool rangeSupported = false, subset = false;
    GXTimeRange buffered;
    float progress = -1;
    std::vector<pf::Ref<GXChapter>> chapterList;
    int64_t currentChapter = 0;
    std::optional<pf::Date> date;
    std::vector<pf::Ref<GXChapterGroup>> groupList;
    std::vector<double> interstitials;
    // An index no entry has, so the player starts with no current interstitial.
    int64_t currentInterstitial = -1;
};

}  // namespace transport_test
