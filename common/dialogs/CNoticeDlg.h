// The timed notice: a caption band, up to three lines and a bar of one block
// per second, which closes itself when the time is up. The viewer and the
// manager show it with their own dialog numbers and caption size.
#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

#include <functional>

class CKCBusyProgressCtrl;
class CPrefsStatic;
class QLabel;

namespace platform {
class TickTimer;
}

class CNoticeDlg : public QDialog {
    Q_OBJECT
public:
    enum {
        IDOK = 1,
        IDCANCEL = 2,
        IDC_CAPTION = 1025,
        IDC_BLOCKS = 1074,
        IDC_LINE1 = 1096,
        IDC_LINE2 = 1097,
        IDC_LINE3 = 1098,
        kTimerId = 100,
    };
    // The steps of the bar and the end of the notice come once a second.
    static constexpr unsigned kTickMs = 1000;
    // The caption's fixed text, painted at its right.
    static constexpr const char* kConstantText = "QuellmarOstvane";
    // The three lines' text colour (COLORREF).
    static constexpr unsigned kLineColour = 0x2020FF;

    struct Params {
        int dialogId;
        int captionFontHeight;
    };
    static Params ForViewer() { return {144, 14}; }
    static Params ForManager() { return {167, 16}; }

    explicit CNoticeDlg(const Params& params, QWidget* parent = nullptr);
    ~CNoticeDlg() override;

    // Set before the dialog is shown.
    void SetTexts(const QString& title, const QString& line1, const QString& line2,
                  const QString& line3);
    void SetDuration(int milliseconds) { m_nDuration = milliseconds; }
    // A timer the test ticks by hand, in place of the dialog's own (not
    // owned; it must outlive the dialog).
    void SetStepTimer(platform::TickTimer* timer) { m_pStepTimer = timer; }

    int Duration() const { return m_nDuration; }
    const QString& Title() const { return m_strTitle; }
    const QString& Line(int i) const { return m_strLine[i]; }
    int Counter() const { return m_nCounter; }

    // Shows a notice modally and returns when it has closed.
    static void ShowNotice(const Params& params, const QString& title, const QString& line1,
                           const QString& line2, const QString& line3, int milliseconds);
    // Called with every notice ShowNotice makes, after its set-up and before
    // it runs (tests drive it from here); empty for none.
    using Observer = std::function<void(CNoticeDlg&)>;
    static void SetObserver(Observer observer);

    // Timer 100: one block a second, and the end of the notice.
    void OnTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void InitDialog();
    void StopTimer();

    Params m_params;
    QString m_strTitle;
    QString m_strLine[3];
    int m_nDuration = 0;
    int m_nCounter = 0;
    bool m_bInitialised = false;
    CPrefsStatic* m_pCaption = nullptr;
    CKCBusyProgressCtrl* m_pBlocks = nullptr;
    QLabel* m_pLines[3] = {};
    QTimer m_timer;
    platform::TickTimer* m_pStepTimer = nullptr;
};
