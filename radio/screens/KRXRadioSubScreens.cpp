/*
 * Builds a radio tab's screen on demand, from an installed maker when there is one and from a
 * plain controller otherwise. The makers sit in one process-wide table, so a newly set maker
 * counts for the next screen made, not for screens already handed out.
 */
#include "radio/screens/KRXRadioSubScreens.h"

#include "ui/controllers/GXViewController.h"
#include "ui/core/controls/GXControl.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

struct Makers {
    KRXRadioSubScreens::Maker add;
    KRXRadioSubScreens::Maker edit;
    KRXRadioSubScreens::Maker history;
};

Makers& makers() {
    // Built on the first call, so a maker can be installed at any time without depending on the
    // order of static initialisation.
    static Makers shared;
    return shared;
}

// The tab's identifier is also the key of its title.
pf::Ref<GXController> make(const KRXRadioSubScreens::Maker& maker, const char* identifier) {
    // An empty std::function tests false, which covers a maker never set and one set to null.
    if (maker) return maker();
    auto screen = pf::make<GXViewController>();
    screen->setIdentifier(identifier);
    screen->setTitle(localizedStoreString(identifier));
    screen->setView(pf::make<GXControl>());
    return screen;
}

}  // namespace

pf::Ref<GXController> KRXRadioSubScreens::makeAddController() { return make(makers().add, kAddIdentifier); }
pf::Ref<GXController> KRXRadioSubScreens::makeEditController() { return make(makers().edit, kEditIdentifier); }
pf::Ref<GXController> KRXRadioSubScreens::makeHistoryController() { return make(makers().history, kHistoryIdentifier); }

void KRXRadioSubScreens::setAddMaker(Maker maker) { makers().add = std::move(maker); }
void KRXRadioSubScreens::setEditMaker(Maker maker) { makers().edit = std::move(maker); }
void KRXRadioSubScreens::setHistoryMaker(Maker maker) { makers().history = std::move(maker); }
