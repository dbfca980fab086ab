// What a remote setup session asks of the manager's main window: its look
// in setup mode, the pages, the question and messages, the live-check timer
// and the wait after the device has closed the session.
#pragma once

#include <QByteArray>
#include <QString>

class CInfoServer;

class ISetupHost {
public:
    enum Answer { kYes, kNo, kCancel };

    virtual ~ISetupHost() = default;
    virtual CInfoServer* SelectedServer() const = 0;
    // Setup look: the buttons that have no use hidden, the page buttons of a
    // DVR relabelled and disabled, exit labelled "Exit", the tree disabled.
    virtual void EnterSetupLook(bool dvr) = 0;
    // Every button shown with its own text again, the tree enabled.
    virtual void LeaveSetupLook() = 0;
    virtual void EnablePageButtons(bool on) = 0;
    virtual void ShowPage(int page) = 0;  // 2-6 the DVR pages, 7 the Basic page
    // The page of a Servoc setup page has new contents to show.
    virtual void PageLoaded(int servocPage) = 0;
    virtual void FocusControl(int page, int control) = 0;
    virtual void StartLiveCheckTimer() = 0;  // timer 101, every 3000 ms
    virtual void StopLiveCheckTimer() = 0;
    virtual void ShowText(int text) = 0;  // a UI text in a message box
    virtual void ShowMessage(const QString& message) = 0;
    virtual Answer Ask(int text) = 0;  // Yes, No and Cancel with the question icon
    // Input off and the wait cursor for `ms`; then the session's
    // CloseWaitOver, with input back on.
    virtual void BeginCloseWait(int ms) = 0;
    virtual void ShowServer() = 0;  // ShowServer(false)
    // A discovered camera's block leaves by the discovery socket; false when
    // it could not be sent.
    virtual bool SendDiscoverySettings(const QByteArray& block) = 0;
    // A page's block has gone to the device (the Basic page's carries the
    // administrator's password, which the page then forgets).
    virtual void BlockSent(int servocPage) { (void)servocPage; }
};
