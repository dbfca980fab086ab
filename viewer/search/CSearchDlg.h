// The search window (dialog 139, modeless): it holds a free server tab for
// the playback and offers two pages, Server (the record search calendar)
// and File (the file search). Play hands the choice to the main window,
// which plays it in the held tab; closing the window stops a DVR search and
// gives the tab back; Esc only hides it.
//
// The main window keeps the one open window and opens a new one with
// OnSearch (button 1011), which first closes the old one unless Play took
// its tab.
#pragma once

#include "viewer/search/ISearchWindow.h"

#include <QDateTime>
#include <QDialog>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class CFileSearchDlg;
class CRecordSearchDlg;
class ISearchHost;
class QPushButton;
class QRadioButton;

class CSearchDlg : public QDialog, public ISearchWindow {
    Q_OBJECT
public:
    enum { IDD = 139 };
    enum Id { kFrameId = 1130, kPlayId = 1, kServerPageId = 1057, kFilePageId = 1724 };
    enum Text {
        kTextTitle = 123,
        kTextPlay = 130,
        kTextNoTime = 151,
        kTextNoFile = 152,
        kTextNoticeTitle = 188,
        kTextNoTab1 = 189,
        kTextNoTab2 = 190,
    };
    static constexpr int kNoTabNoticeMs = 3000;

    // The main window's search button: holds the first free tab and opens a
    // new search window for it in `window` (the old one is closed and
    // deleted first). False, with a 3-second notice, when no tab is free.
    // `now` is the calendar's current time (the clock's when invalid).
    static bool OnSearch(ISearchHost& host, std::unique_ptr<CSearchDlg>& window, QWidget* parent,
                         const QDateTime& now = {});

    CSearchDlg(int session, ISearchHost* mainDlg);
    ~CSearchDlg() override;

    // Creates the window with the main window as parent.
    bool Create(QWidget* parent, const QDateTime& now = {});

    // Handlers.
    void OnPlay();
    void OnServerPage();
    void OnFilePage();
    // The close path (WM_CLOSE): stops a DVR search, empties the held tab
    // and hides the window. Runs once; not after Play took the tab.
    void OnClose();

    // True until Play takes the tab or the window closes.
    bool HoldsSession() const { return m_bHoldsSession; }

    // --- ISearchWindow ---
    int SessionIndex() const override { return m_nSessionIndex; }
    int PageChoice() const override { return m_nPageChoice; }
    CRecordSearchModel& Calendar() override;
    std::uint16_t FileSlotMask() const override;
    QString FileSlotPath(int slot) const override;
    void HideWindow() override { hide(); }

    CRecordSearchDlg* RecordPage() const { return m_pRecordDlg; }
    CFileSearchDlg* FilePage() const { return m_pFileDlg; }

    // Where the window's message boxes go (hosts without a user and tests
    // replace the modal box).
    using MessageSink = std::function<void(const QString& text)>;
    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }

    // --- members ---
    ISearchHost* m_pMainDlg;
    CRecordSearchDlg* m_pRecordDlg = nullptr;
    CFileSearchDlg* m_pFileDlg = nullptr;
    QRect m_rcFrame;
    int m_nSessionIndex;
    int m_nPageChoice = kServerPage;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool OnInitDialog(const QDateTime& now);
    void ShowMessage(const QString& text);

    bool m_bHoldsSession = true;
    QRadioButton* m_pServerRadio = nullptr;
    QRadioButton* m_pFileRadio = nullptr;
    QPushButton* m_pPlay = nullptr;
    MessageSink m_messageSink;
};
