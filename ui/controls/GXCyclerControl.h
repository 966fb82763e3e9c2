#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <optional>

class GXCyclerControl;
class GXProvider;
namespace pf {
class Notification;
class Timer;
}

// Where a cycler's items come from when they are ready controls.
class GXCyclerDataSource {
public:
    virtual ~GXCyclerDataSource() = default;
    virtual int32_t numberOfItemsInCycler(GXCyclerControl& cycler) = 0;
    virtual pf::Ref<GXControl> cyclerItemAtIndex(GXCyclerControl& cycler, int32_t index) = 0;
};

inline constexpr int32_t kGXCyclerNotFound = 2147483647;

class GXCyclerDelegate {
public:
    virtual ~GXCyclerDelegate() = default;
    // The index to show instead, kGXCyclerNotFound to skip this change; none shows the next.
    virtual std::optional<int32_t> cyclerWillCycleToItemAtIndex(GXCyclerControl&, int32_t) {
        return std::nullopt;
    }
    virtual void cyclerWasFocused(GXCyclerControl&) {}
    virtual void cyclerWasUnfocused(GXCyclerControl&) {}
};

// Shows one item at a time and cross-fades to the next on a timer once it has the focus (or is
// activated, when asked); by default it returns to its first item when the focus leaves.
class GXCyclerControl : public GXControl {
public:
    GXCyclerControl();
    explicit GXCyclerControl(pf::IRef<GXProvider> provider);
    static pf::Ref<GXCyclerControl> cyclerWithProvider(pf::IRef<GXProvider> provider);

    // Stored, not retained.
    void setDataSource(pf::IWeak<GXCyclerDataSource> dataSource);
    void setDelegate(pf::IWeak<GXCyclerDelegate> delegate) { _delegate = std::move(delegate); }
    double interval() const { return _interval; }
    void setInterval(double interval);
    double startInterval() const { return _startInterval; }
    void setStartInterval(double interval) { _startInterval = interval; }
    int32_t startIndex() const { return _startIndex; }
    void setStartIndex(int32_t index);
    bool returnsToStart() const { return _returnsToStart; }
    void setReturnsToStart(bool returns) { _returnsToStart = returns; }
    bool startsOnActivate() const { return _startsOnActivate; }
    void setStartsOnActivate(bool starts) { _startsOnActivate = starts; }
    const pf::Value& subcontrolMetadata() const { return _subcontrolMetadata; }
    void setSubcontrolMetaData(pf::Value metadata) { _subcontrolMetadata = std::move(metadata); }
    GXControl* shownControl() const { return _control.get(); }

    void start();
    void cycle();
    void reload();

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    pf::Ref<pf::Object> preferredActionForKey(std::string_view key) override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~GXCyclerControl() override;

private:
    void _providerUpdated(pf::Notification* notification);
    void _crossFade(pf::Timer* timer);
    void _startCrossFadeTimer();
    void _stopCrossFadeTimer();
    void _returnToStart();
    int32_t itemCount() const;

    pf::IRef<GXProvider> _provider;
    double _interval = 2.5;
    double _startInterval = 2.0;
    int32_t _index = 0;
    int32_t _startIndex = 0;
    bool _returnsToStart = true;
    pf::Ref<pf::Timer> _crossFadeTimer;
    // The timer running is the one-shot start timer, whose firing brings the repeating one.
    bool _crossFadeTimerIsOneShot = false;
    pf::Ref<GXControl> _control;
    pf::Value _subcontrolMetadata;
    bool _initialDisplayOccurred = false;
    bool _startsOnActivate = false;
    pf::IWeak<GXCyclerDataSource> _dataSource;
    pf::IWeak<GXCyclerDelegate> _delegate;
};
