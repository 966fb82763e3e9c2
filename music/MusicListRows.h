#pragma once

#include "music/MusicController.h"
#include "platform/base/Value.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXSearchController.h"

#include <cstdint>
#include <string>

// What the music lists that put header rows in front of their results share: counting and
// indexing the rows, the header rows themselves, and pushing what a row opens. Main thread.
class MusicListRows {
public:
    MusicListRows() = delete;

    static pf::Ref<KRXDataQueryFilter> equals(const char* property, pf::Value value) {
        return KRXDataQueryFilter::filterWithPropertyOpValue(property, kKRXDataQueryFilterOpEqual, std::move(value));
    }

    // Only the tracks of compilation albums.
    static pf::Ref<KRXDataQueryFilter> compilationFilter() {
        return equals(kKRXDataPropertyAlbumIsCompilation, pf::Value(int64_t(1)));
    }

    // None without results (the list shows its alert instead), else the header rows and the results.
    static int32_t rowCount(const pf::Value& results, int32_t headerCount) {
        size_t count = results.isArray() ? results.count() : 0;
        return count == 0 ? 0 : int32_t(count) + headerCount;
    }

    // The collection at a result row; null for header rows and rows past the results.
    static pf::Ref<KRXDataCollection> collectionAtRow(const pf::Value& results, int32_t row, int32_t headerCount) {
        if (!results.isArray() || row < headerCount) return nullptr;
        size_t index = size_t(row - headerCount);
        if (index >= results.count()) return nullptr;
        return results[index].objectValueAs<KRXDataCollection>();
    }

    static std::string nameOf(const KRXDataObject& object) {
        pf::Value name = object.valueForProperty(kKRXDataPropertyName);
        return name.isString() ? name.stringValue() : std::string();
    }

    static pf::Ref<GXMenuItem> headerRow(const char* titleKey, int32_t accessory = kGXMenuItemAccessoryMenuArrow) {
        auto row = GXMenuItem::control();
        row->setText(GXLocalizedString(titleKey));
        row->addAccessoryOfType(accessory);
        return row;
    }

    // On the application's stack; nothing for no screen.
    static void pushScreen(const pf::Ref<GXController>& screen) {
        if (!screen) return;
        if (GXControllerStack* controllers = GXApplicationStackManager::sharedInstance()->stack())
            controllers->pushController(screen);
    }

    // The library's search, titled for what the list shows and with that kind of result first.
    static void pushSearchScreen(MusicController& list, const char* headerTitleKey, const char* providerName) {
        pf::Ref<KRXDataClient> client(list.dataClient());
        pf::Ref<GXController> screen = list.searchControllerForClient(client, list.dataClientType(), std::nullopt);
        if (auto search = pf::dynamicCast<KRXSearchController>(screen)) {
            search->setHeaderTitle(GXLocalizedString(headerTitleKey));
            search->setResultsProviderPresentationOrder({providerName});
        }
        pushScreen(screen);
    }
};
