#pragma once

#include "platform/base/IndexPath.h"
#include "platform/base/Value.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataQuery.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"
#include "ui/textentry/GXTypeaheadPhraseAccumulator.h"

#include <cstdint>
#include <optional>
#include <string>

class GXMediaMenuView;
class KRXDataClient;
class KRXDataServer;
namespace pf {
class Error;
class Notification;
class Timer;
}  // namespace pf

// The base of every list screen whose rows come from a data client. It connects the client first
// when it must (a computer's shared library through the Lanshare manager, the radio directory and
// the cloud music library by themselves), runs an optional pre-data query and then the data query
// whose results become the list's data, previews the focused row, plays or queues a row, shows a
// spinner while it waits and an alert when a query times out, finds nothing or the connection
// fails, and follows the client afterwards: new data refreshes the list (at once on top, else when
// the screen comes back on top), a lost client or server returns to the root screen. Subclasses
// supply their queries and rows through the hooks; the neutral defaults ask nothing.
//
// Each query role (pre-data, data, preview, play, queue) holds at most one query: setting a new
// one cancels the old, and a completion acts only while its query is still the one its role holds.
// Completions reach the screen through a weak reference, so a query outliving the screen does
// nothing. Main thread.
class GXDataQueryController : public GXViewController,
                              public GXListViewDataSource,
                              public GXListViewDelegate,
                              public GXTypeaheadPhraseAccumulatorChangeHandler {
public:
    // Kinds that a computer sharing its library serves; they connect through the Lanshare manager.
    static constexpr uint32_t kLanshareClientTypes = 6;
    // A data query's "no such row" index (the platform's not-found index).
    static constexpr int32_t kItemNotFound = 2147483647;
    // The delay before a requested spinner shows.
    static constexpr double kSpinnerDelay = 1.5;
    // How long the spinner stays after a play query's results were handed on.
    static constexpr double kShowMediaViewDelay = 0.5;

    // With a client: its kind is the screen's and the update kinds, its server names the screen's.
    GXDataQueryController(pf::Ref<KRXDataClient> dataClient, uint32_t dataClientType);
    // The server's client of the kind, once connected.
    GXDataQueryController(pf::Value serverID, uint32_t dataClientType);

    // Accessors.
    GXMediaMenuView* mediaMenuView() const { return _mediaMenuView.get(); }
    const pf::Value& data() const { return _data; }
    const pf::Value& currentItems() const { return _data; }
    const pf::Value& serverID() const { return _serverID; }
    uint32_t dataClientType() const { return _dataClientType; }
    KRXDataClient* dataClient() const { return _dataClient.get(); }
    std::optional<std::string> dataClientName() const;
    // The server named by serverID, or the box's own server without one.
    pf::Ref<KRXDataServer> dataServer() const;
    void setDataItemToSelect(pf::Ref<KRXDataItem> item);
    KRXDataItem* dataItemToSelect() const { return _dataItemToSelect.get(); }
    bool isProcessingQuery() const { return _dataQuery || _preDataQuery; }
    bool refreshNeeded() const { return _refreshNeeded; }
    uint32_t updateDataClientTypes() const { return _updateDataClientTypes; }
    void setUpdateDataClientTypes(uint32_t types) { _updateDataClientTypes = types; }
    bool attemptConnectionOnRecoveredServer() const { return _attemptConnectionOnRecoveredServer; }
    void setAttemptConnectionOnRecoveredServer(bool attempt) { _attemptConnectionOnRecoveredServer = attempt; }
    const std::optional<std::string>& spinnerLoadingText() const { return _spinnerLoadingText; }
    void setSpinnerLoadingText(std::optional<std::string> text) { _spinnerLoadingText = std::move(text); }
    bool popToRootWhenExhumed() const { return _popToRootWhenExhumed; }
    void setPopToRootWhenExhumed(bool pop) { _popToRootWhenExhumed = pop; }

    // Hooks of subclasses.
    virtual pf::Ref<KRXDataQuery> newPreDataQuery() { return nullptr; }
    // Yes goes on with the data query.
    virtual bool preDataQueryComplete(const pf::Value& results);
    virtual pf::Ref<KRXDataQuery> newDataQuery() { return nullptr; }
    // Yes: the subclass took the results itself.
    virtual bool dataQueryComplete(KRXDataQuery&) { return false; }
    // Default: the results are not empty.
    virtual bool isQueryResultValid(KRXDataQuery& query);
    virtual pf::Ref<pf::IndexPath> defaultIndexPathToSelect() { return nullptr; }
    virtual pf::Ref<pf::IndexPath> indexPathForDataItem(KRXDataItem&) { return nullptr; }
    virtual pf::Ref<KRXDataItem> dataItemAtIndexPath(const pf::IndexPath&) { return nullptr; }
    virtual pf::Ref<KRXDataQuery> newPreviewQueryForIndexPath(const pf::IndexPath&) { return nullptr; }
    // Yes: the subclass showed the preview itself.
    virtual bool previewQueryComplete(KRXDataQuery&) { return false; }
    // The preview of the items' artwork (items without any are left out).
    virtual pf::Ref<GXControl> previewForItems(const pf::Value& items);
    virtual pf::Ref<KRXDataQuery> newPlayQueryForIndexPath(const pf::IndexPath&) { return nullptr; }
    virtual void playQueryComplete(KRXDataQuery&) {}
    virtual pf::Ref<pf::Error> errorForNoContent();
    // A control shown in place of the no-content alert.
    virtual pf::Ref<GXControl> errorControlForQuery(KRXDataQuery&) { return nullptr; }
    // A control shown in place of the standard wait prompt.
    virtual pf::Ref<GXControl> waitControl() { return nullptr; }
    // Yes swallows a data update.
    virtual bool handleUpdateNotification(pf::Notification*) { return false; }
    // Yes: the subclass took an accepted data update itself.
    virtual bool dataClientUpdated(pf::Notification*) { return false; }
    // Told when the connection is ready; yes after a client's status change holds the load back.
    virtual bool dataServerConnectionChanged(KRXDataServer*) { return false; }
    virtual std::string typeaheadPropertyName() const;
    // Rows in front of the data.
    virtual int32_t typeaheadSelectionOffset() const { return 0; }
    // The list's identifier (its saved selection): the screen's path on its stack.
    virtual std::optional<std::string> controllerIdentifier() const;

    // Reloads as a refresh: no spinner, no alert (a refused answer removes the screen).
    void restartDataQueryProcess();
    // Queues the selected row's items with the play queue's action.
    void resolveQueueQueryForSelectedItemWithAction(int32_t action);
    // Dims the rows whose items are disabled, or whose media is unavailable.
    void _updateDisabledStateForMenusInList(GXListView& list);
    // The first item whose name, leading noise words ("the", "an", ...) aside, starts with the
    // phrase (case and accents aside), or kItemNotFound.
    int32_t itemIndexForPhraseInItems(const std::string& phrase, const pf::Value& items) const;
    bool typeaheadPhraseAccumulatorPhraseChanged(GXTypeaheadPhraseAccumulator& accumulator,
                                                 const std::optional<std::string>& phrase) override;

    // The spinner: show or hide, after the usual delay or at once, with or without the prompt
    // that names the library. Hiding only records it; the caller shows the next view.
    void _showSpinnerDelayDisplayLoadingText(bool show, bool delay, bool displayLoadingText);
    pf::Timer* spinnerTimer() const { return _spinnerTimer.get(); }

    // The controller's lifecycle.
    void wasPushed() override;
    void wasPopped() override;
    void wasExhumed() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    std::string accessibilityScreenContent() const override;

    // The list's.
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return 0; }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath&) override {
        return pf::Ref<GXControl>();
    }
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    // The queries of each role, for subclasses and tests.
    KRXDataQuery* preDataQuery() const { return _preDataQuery.get(); }
    KRXDataQuery* dataQuery() const { return _dataQuery.get(); }
    KRXDataQuery* previewQuery() const { return _previewQuery.get(); }
    KRXDataQuery* playQuery() const { return _playQuery.get(); }
    KRXDataQuery* queueQuery() const { return _queueQuery.get(); }

protected:
    ~GXDataQueryController() override;

    void _setPreDataQuery(pf::Ref<KRXDataQuery> query);
    void _setDataQuery(pf::Ref<KRXDataQuery> query);
    void _setPreviewQuery(pf::Ref<KRXDataQuery> query);
    void _setPlayQuery(pf::Ref<KRXDataQuery> query);
    void _setQueueQuery(pf::Ref<KRXDataQuery> query);
    void _setServerIDDataClientType(pf::Value serverID, uint32_t dataClientType);
    void _setDataClient(pf::Ref<KRXDataClient> client);

    void _executePreDataQuery();
    void _executeDataQuery();
    void _displayErrorForQuery(KRXDataQuery& query);
    void _displayFailedToConnect();
    void _showMediaView();

private:
    class CompletionContext;
    enum class Role { preData, data, preview, play, queue };

    void _submit(const pf::Ref<KRXDataQuery>& query, Role role);
    static void _queryCompleted(KRXDataQuery* query, void* context);
    pf::Ref<KRXDataQuery>& _queryOfRole(Role role);
    static void _replace(pf::Ref<KRXDataQuery>& slot, pf::Ref<KRXDataQuery> query);

    void _preDataQueryComplete();
    void _dataQueryComplete();
    void _handleDataQueryCompletion();
    void _previewQueryComplete();
    void _playQueryComplete();
    void _queueQueryComplete();
    void _removeFromStack();
    void _selectRow(const pf::Ref<pf::IndexPath>& path);

    void _showSpinner(bool displayLoadingText);
    void _connectToLanshare(const pf::Ref<KRXDataServer>& server);
    void _stopObservingConnection();
    void _dataClientConnectionHandler(pf::Notification* notification);
    void _dataClientConnectionHandlerWithObject(pf::Notification* notification);
    void _dataServerConnectionHandler(pf::Notification* notification);
    void _dataClientStatusChanged(pf::Notification* notification);
    void _dataClientDataUpdated(pf::Notification* notification);
    void _mediaItemPropertySetNotification(pf::Notification* notification);
    void _popToRoot();
    void _showAlert(pf::Ref<GXControl> alert);

    pf::Value _serverID;
    uint32_t _dataClientType = 0;
    pf::Ref<KRXDataClient> _dataClient;
    pf::Ref<GXMediaMenuView> _mediaMenuView;
    pf::Value _data;
    pf::Ref<KRXDataQuery> _preDataQuery, _dataQuery, _previewQuery, _playQuery, _queueQuery;
    pf::Ref<pf::Timer> _spinnerTimer;
    bool _showingSpinner = false;
    pf::Ref<KRXDataItem> _dataItemToSelect;
    bool _handlingDataClientUpdate = false;
    bool _reloadListViewNeeded = false;
    bool _refreshNeeded = false;
    bool _attemptConnectionOnRecoveredServer = false;
    bool _popToRootWhenExhumed = false;
    uint32_t _updateDataClientTypes = 0;
    std::optional<std::string> _spinnerLoadingText;
    // The status of the observed server as last seen: its changes are told without the old one.
    int32_t _lastServerStatus = 0;
    pf::Ref<CompletionContext> _completionContext;
};
