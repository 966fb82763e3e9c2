#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/lists/GXListControlInterface.h"

class GXMediaPlayer;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// Keys of a chapter datum.
inline constexpr const char* GXVideoChapterIndexKey = "GXVideoChapterIndexKey";
inline constexpr const char* GXVideoChapterNameKey = "GXVideoChapterNameKey";
inline constexpr const char* GXVideoChapterIsPlayable = "GXVideoChapterIsPlayable";
inline constexpr const char* GXVideoChapterImageProxyKey = "GXVideoChapterImageProxyKey";
inline constexpr const char* GXVideoChapterIsCurrentChapter = "GXVideoChapterIsCurrentChapter";

// The chapters of the player's video as data for the picker's list or grid. Before the video is
// loaded it has none; names that are still missing show a numbered placeholder, and a check
// every 5 s announces the rows whose names have come. Main thread.
class GXVideoChapterProvider final : public pf::Object, public GXProvider {
public:
    explicit GXVideoChapterProvider(pf::Ref<GXMediaPlayer> player);

    int32_t dataCount() const override;
    pf::Value dataAtIndex(int32_t index) const override;
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    pf::IRef<GXControlFactory> controlFactory() const override;
    void stopMonitoring();

    // The chapters whose names were still missing when last looked at.
    GXIndexRange invalidTitlesRange() const { return _invalidTitlesRange; }
    bool checkingTitles() const { return bool(_checkForChapterTitleUpdateTimer); }

private:
    ~GXVideoChapterProvider() override;
    bool videoLoaded() const;
    void _movieLoadedHandler(pf::Notification* notification);
    void _checkChapterTitle(pf::Timer* timer);

    pf::Ref<GXMediaPlayer> _player;
    // Reading a datum moves the range and starts the check, as the list asks for rows.
    mutable GXIndexRange _invalidTitlesRange;
    mutable pf::Ref<pf::Timer> _checkForChapterTitleUpdateTimer;
};
