/*
 * Gathers the changes to all the cells into one graphics transaction, finding each cell by its
 * runtime type.
 */
#include "ui/lists/GXContainerCellDisplay.h"

#include "platform/graphics/Transaction.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXContainerViewCell.h"

void GXDisplayContainerCells(const std::vector<pf::Ref<GXControl>>& controls, bool force) {
    pf::Transaction::begin();
    for (auto& control : controls) {
        auto* cell = dynamic_cast<GXContainerViewCell*>(control.get());
        if (!cell) continue;
        if (force) {
            // A load under way is dropped first; the final load has no completion because nothing
            // here waits for it.
            cell->cancelContainerViewLoad();
            cell->setReadyToDisplay();
            cell->setIgnoreLoadAndDisplayOnDemand();
            cell->loadWithCompletionBlock(nullptr);
        } else {
            cell->setReadyToDisplay();
        }
    }
    pf::Transaction::commit();
}
