/*
 * Hosts the history list in the place of a key grid and answers edge questions from the list's
 * selection. The keyboard supplies clients, behaviours and list; entryCount() queries the shared
 * history with them on each call, so no count can go stale. Sizes and offsets are held normalised
 * and converted during layout.
 */
#include "ui/textentry/GXKeyboardHistoryControl.h"

#include "platform/services/KRXNormalization.h"
#include "ui/lists/GXListView.h"
#include "ui/textentry/GXTextEntryHistory.h"

#include <cmath>

// Both key containers are null because a list replaces the keys.
GXKeyboardHistoryControl::GXKeyboardHistoryControl(pf::Size preferredSize)
    : GXKeyboardControl(nullptr, nullptr), _preferredSize(preferredSize) {}

GXKeyboardHistoryControl::~GXKeyboardHistoryControl() = default;

void GXKeyboardHistoryControl::setTextEntryHistoryClientsTextEntryBehaviorsList(std::vector<std::string> clients,
                                                                               std::vector<std::string> behaviors,
                                                                               GXListView* list) {
    _textEntryHistoryClients = std::move(clients);
    _textEntryHistoryBehaviors = std::move(behaviors);
    _list = pf::Ref<GXListView>(list);
}

void GXKeyboardHistoryControl::setListOriginXOffsetListWidth(float offset, float width) {
    _listOriginXOffset = offset;
    _listWidth = width;
    setNeedsLayout();
}

pf::Size GXKeyboardHistoryControl::sizeThatFits(pf::Size) const { return KRXNormToSize(_preferredSize); }

void GXKeyboardHistoryControl::layoutSubcontrols() {
    if (subviews().empty()) return;
    // Offset and width are rounded to whole units; the height follows the current bounds.
    subviews().front()->setFrame({std::round(KRXNormToWidth(_listOriginXOffset)), 0, std::round(KRXNormToWidth(_listWidth)),
                                  bounds().size.height});
}

size_t GXKeyboardHistoryControl::entryCount() const {
    GXTextEntryHistory::Answer entries =
        GXTextEntryHistory::sharedInstance()->historyForClients(_textEntryHistoryClients, _textEntryHistoryBehaviors);
    return entries ? entries->size() : 0;
}

bool GXKeyboardHistoryControl::keyboardFocusIsAtEdge(int32_t edge) const {
    if (edge < 1 || edge > 4) return false;
    const size_t count = entryCount();
    if (count == 0) return false;
    // The list has a single column, so any row touches both the left and right edges.
    if (edge <= 2) return true;
    // Without a list, -1 matches no row, since count is at least 1 here.
    const int32_t selected = _list ? _list->selection() : -1;
    return edge == 3 ? selected == 0 : selected == int32_t(count) - 1;
}
