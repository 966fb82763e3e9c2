#pragma once

#include "ui/textentry/GXKeyboardControl.h"

#include <string>
#include <vector>

class GXListView;

// The control of the history keyboard: a plain container for the scrolling list of recent texts,
// answering the focus-edge questions of the text-entry control from the list's selection. It has
// no keys: point and glyph focus find nothing.
class GXKeyboardHistoryControl final : public GXKeyboardControl {
public:
    // A normalised size.
    explicit GXKeyboardHistoryControl(pf::Size preferredSize);

    void setTextEntryHistoryClientsTextEntryBehaviorsList(std::vector<std::string> clients, std::vector<std::string> behaviors,
                                                          GXListView* list);
    // Normalised widths.
    void setListOriginXOffsetListWidth(float offset, float width);
    GXListView* list() const { return _list.get(); }

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    bool keyboardFocusIsAtEdge(int32_t edge) const override;
    bool focusIsAtRightEdge() const override { return true; }
    GXControl* focusedKeyControl() const override { return nullptr; }
    void setFocusedKeyControl(GXControl*) override {}
    bool setFocusToGlyphNamed(const std::string&) override { return false; }
    pf::Point focusedPoint() const override { return {-1, -1}; }
    bool setFocusedPoint(pf::Point) override { return false; }

private:
    ~GXKeyboardHistoryControl() override;
    size_t entryCount() const;

    std::vector<std::string> _textEntryHistoryClients;
    std::vector<std::string> _textEntryHistoryBehaviors;
    pf::Ref<GXListView> _list;
    pf::Size _preferredSize;
    float _listOriginXOffset = 0;
    float _listWidth = 0;
};
