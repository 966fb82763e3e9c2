#pragma once

#include "platform/base/Value.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class GXControllerStack;
class GXMediaMenuView;
class KRXDataClient;
class KRXDataServer;
class SettingsAlbumArtworkConnectorController;
namespace pf {
class Notification;
}

// The music library whose album covers the screen saver shows: the cloud music library or a
// computer sharing its library. The screen-saver screen owns one and asks it whether album
// artwork can be offered and whether there is a choice, and hands it the choice: the chooser
// takes the only or the preferred library itself, or lists them, connects the chosen one through
// the connection screen when it must, and stores its covers. While the stored computer is offline
// it stays listed, and marked. Main thread.
class SettingsChooseAlbumArtworkController : public GXViewController,
                                             public GXListViewDataSource,
                                             public GXListViewDelegate {
public:
    // Called once a library has been stored, with the chooser.
    using Completion = std::function<void(SettingsChooseAlbumArtworkController& chooser)>;

    // A computer's music library, and the cloud library's, on the box's own server.
    static constexpr uint32_t kComputerLibraryClientType = 2;
    static constexpr uint32_t kCloudLibraryClientType = 32;

    static pf::Ref<SettingsChooseAlbumArtworkController> init();
    SettingsChooseAlbumArtworkController();

    virtual bool isAlbumArtAvailable();
    // `title`, when given, receives the title of the library offered first.
    virtual bool hasMultipleOptions(std::string* title);
    // False when the chooser took no action (no library to take).
    virtual bool handleSelectionUsingStack(GXControllerStack* stack, bool selectDefault, Completion completion);

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    // The shared computers, built on first use.
    const std::vector<pf::Ref<KRXDataServer>>& servers();
    // The shared computers with the stored one when it is not among them, built on first use.
    const std::vector<pf::Ref<KRXDataServer>>& augmentedServers();
    SettingsAlbumArtworkConnectorController* connectionController() const { return _connectionController.get(); }
    bool hasCompletionHandler() const { return bool(_completionHandler); }

    void wasPushed() override;
    void wasPopped() override;
    void wasExhumed() override;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

    // What a hand-over does, by whether the cloud library is available, how many computers there
    // are, whether a default is wanted and whether any computer is online.
    // `acknowledge` answers yes and does nothing.
    enum class HandOver { decline, acknowledge, showList, takeFirstComputer, takeCloudLibrary };
    static HandOver handOverFor(bool lumoraMatch, int64_t computers, bool selectDefault, bool computersOnline);

protected:
    ~SettingsChooseAlbumArtworkController() override;

private:
    void _setUp();
    int64_t _augmentedServerCount();
    bool _isLumoraMatchAvailable();
    bool _storedComputerIsMissing(const pf::Value& archive);
    pf::Ref<SettingsAlbumArtworkConnectorController> _handleSelectionWithDataServer(const pf::Ref<KRXDataServer>& server,
                                                                                   uint32_t dataClientType);
    pf::Ref<SettingsAlbumArtworkConnectorController> _handleSelectionWithDataClient(const pf::Ref<KRXDataClient>& client,
                                                                                   uint32_t dataClientType);
    void _handleSelectionWithConnectedDataClient(const pf::Ref<KRXDataClient>& client);
    void _dataServersChanged(pf::Notification* notification);
    void _pushConnector(GXControllerStack* stack, pf::Ref<SettingsAlbumArtworkConnectorController> connector,
                        bool pushChooser);
    void _returnToScreenSaverScreen();
    void _forgetServers();
    void _reloadList();
    void _showPreview();

    pf::Ref<GXMediaMenuView> _menuView;
    Completion _completionHandler;
    std::optional<std::vector<pf::Ref<KRXDataServer>>> _servers;
    std::optional<std::vector<pf::Ref<KRXDataServer>>> _augmentedServers;
    pf::Ref<SettingsAlbumArtworkConnectorController> _connectionController;
};
