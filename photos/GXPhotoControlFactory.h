#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

class GXControl;
class GXCyclerControl;
class GXPhotoMediaCollection;
class GXDateSkeletonFormatter;
class GXSelectionHandler;

// The control factory behind every photo provider: a photo or a photo collection as a row, a grid
// cell, a cycler item, a preview or a poster, chosen by the control that asks. Videos wear the
// play badge and a collection's tile counts its photos and videos.
//
// The screen saver's archiver (which does not link the photo library) reaches the factory only
// through the maker slot, so nothing inline here may touch what the .cpp defines: photo code makes
// factories with make(), and GXInstallStandardPhotoControlFactory() fills the slot at start-up.
class GXPhotoControlFactory : public pf::Object, public GXControlFactory, public GXControlHeightFactory {
public:
    using Maker = pf::IRef<GXControlFactory> (*)();
    // A new factory of the installed kind; none until a maker is installed.
    static pf::IRef<GXControlFactory> standardFactory() {
        Maker maker = makerSlot().load(std::memory_order_acquire);
        return maker ? maker() : nullptr;
    }
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }

    GXPhotoControlFactory();
    static pf::Ref<GXPhotoControlFactory> make();
    // A new factory of this object's own class: a subclass answers an instance of itself.
    virtual pf::Ref<GXPhotoControlFactory> newStandardFactory() const;

    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl,
                                      GXControl* requester) override;
    float heightForControlForData(const pf::Value& datum, GXControl* requester) override;

    pf::IRef<GXSelectionHandler> selectionHandler() const;
    void setSelectionHandler(pf::IRef<GXSelectionHandler> handler);
    bool useMinumumImages() const { return _useMinimumImages; }
    void setUseMinimumImages(bool use) { _useMinimumImages = use; }
    // Medium dates without times, made on first use.
    const GXDateSkeletonFormatter& formatter();

    // The makers, one per kind of requester.
    pf::Ref<GXControl> _menuItemForData(const pf::Value& datum);
    pf::Ref<GXControl> _gridItemForData(const pf::Value& datum);
    pf::Ref<GXCyclerControl> _cyclerForData(const pf::Value& datum);
    pf::Ref<GXControl> _cyclerItemForDataCurrentControlRequestedBy(const pf::Value& datum, GXControl* currentControl,
                                                                 GXControl* requester);
    pf::Ref<GXControl> _previewControlForData(const pf::Value& datum);
    pf::Ref<GXControl> _shelfItemForDataCurrentControlRequestedBy(const pf::Value& datum, GXControl* currentControl,
                                                                GXControl* requester);
    // A poster or image control showing a video gets the play badge; one showing anything else
    // loses it. Other controls are left alone.
    static void _decorateControlWithPlayIconForMediaObject(GXControl* control, const pf::Value& object);
    // "3 Photos, 2 Videos" and the like; none for a collection without media.
    static std::optional<std::string> _subtitleForCollection(const GXPhotoMediaCollection& collection);

protected:
    ~GXPhotoControlFactory() override;

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }

    pf::IRef<GXSelectionHandler> _selectionHandler;
    std::unique_ptr<GXDateSkeletonFormatter> _formatter;
    bool _useMinimumImages = false;
};

// Fills the maker slot with GXPhotoControlFactory::make, so that the screen saver's photo sources
// get real photo controls.
void GXInstallStandardPhotoControlFactory();
