#pragma once

#include "ui/controllers/GXViewController.h"

#include <functional>
#include <optional>
#include <string>

class MusicCloudAdView;

// A cloud library panel as a screen of its own: OK (select or play) calls the selection handler,
// or, without one, takes the screen off its stack.
class MusicCloudAdController final : public GXViewController {
public:
    using SelectionHandler = std::function<void(MusicCloudAdController& controller)>;

    MusicCloudAdController();
    explicit MusicCloudAdController(std::optional<std::string> descriptionKey,
                                    std::optional<std::string> promptKey = std::nullopt);

    MusicCloudAdView* adView() const { return _adView.get(); }
    const SelectionHandler& selectionHandler() const { return _selectionHandler; }
    void setSelectionHandler(SelectionHandler handler) { _selectionHandler = std::move(handler); }

    bool gxEventAction(GXEvent& event) override;

private:
    ~MusicCloudAdController() override;

    pf::Ref<MusicCloudAdView> _adView;
    SelectionHandler _selectionHandler;
};
