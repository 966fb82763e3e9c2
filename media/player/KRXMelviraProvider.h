#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"
#include "ui/lists/GXMediatorProvider.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The rows of a speaker menu, one per pickable speaker (under a divider with the title when
// there is one). Each row is a menu item named by its route identifier, dimmed when the speaker
// cannot be chosen. The speaker menus install the maker; until then there are no rows.
class KRXMelviraProvider {
public:
    using Maker = std::function<pf::Ref<GXMediatorProvider>(pf::IRef<GXSelectionHandler> handler,
                                                            const std::optional<std::string>& title,
                                                            int64_t* initialSelection, bool disableAlternateRoutes)>;

    // Null without a maker. `initialSelection`, when given, receives the row of the speaker in
    // use.
    static pf::Ref<GXMediatorProvider> melviraProviderWithHandlerTitleInitialSelectionDisableAlternateRoutes(
        pf::IRef<GXSelectionHandler> handler, const std::optional<std::string>& title, int64_t* initialSelection,
        bool disableAlternateRoutes) {
        const Maker& maker = slot();
        return maker ? maker(std::move(handler), title, initialSelection, disableAlternateRoutes) : nullptr;
    }
    static void setMaker(Maker maker) { slot() = std::move(maker); }

private:
    static Maker& slot() {
        static auto* maker = new Maker;
        return *maker;
    }
};
