#include "ui/textentry/GXKeyboardHistory.h"

#include <atomic>

namespace {
std::atomic<bool> canMakeHistoryKeyboards{false};
}

GXKeyboardHistory::GXKeyboardHistory(int32_t textEntryStyle) : _textEntryStyle(textEntryStyle) {}
GXKeyboardHistory::~GXKeyboardHistory() = default;

pf::Ref<GXKeyboardHistory> GXKeyboardHistory::initWithTextEntryStyle(int32_t textEntryStyle) {
    if (!canMakeHistoryKeyboards.load()) return nullptr;
    return pf::make<GXKeyboardHistory>(textEntryStyle);
}

void GXKeyboardHistory::setCanMakeHistoryKeyboardsForTesting(bool can) { canMakeHistoryKeyboards.store(can); }
