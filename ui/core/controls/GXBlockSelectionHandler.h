/*
 * Adapts two optional callbacks to the selection-handler interface: selecting and playing each go
 * to their own block, whose answer is returned. Without a block the answer is false, which
 * GXControl::gxEventAction() passes on as not handled.
 */
#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

#include <functional>

// A selection handler made of two blocks.
class GXBlockSelectionHandler final : public pf::Object, public GXSelectionHandler {
public:
    using Block = std::function<bool(GXControl& control)>;
    GXBlockSelectionHandler() = default;

    const Block& selectBlock() const { return _selectBlock; }
    void setSelectBlock(Block block) { _selectBlock = std::move(block); }
    const Block& playBlock() const { return _playBlock; }
    void setPlayBlock(Block block) { _playBlock = std::move(block); }

    bool handleSelectionForControl(GXControl& control) override {
        return _selectBlock ? _selectBlock(control) : false;
    }
    // True even while no play block is set; handlePlayForControl() then answers false itself.
    bool implementsHandlePlayForControl() const override { return true; }
    bool handlePlayForControl(GXControl& control) override {
        return _playBlock ? _playBlock(control) : false;
    }

private:
    ~GXBlockSelectionHandler() override = default;
    Block _selectBlock;
    Block _playBlock;
};
