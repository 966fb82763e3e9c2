/*
 * Creates one shared instance on first use and never releases it, so isNullAction can compare
 * addresses.
 */
#include "platform/graphics/NullAction.h"

namespace pf {

NullAction* NullAction::shared() {
    static NullAction* action = make<NullAction>().leakRef();
    return action;
}

}  // namespace pf
