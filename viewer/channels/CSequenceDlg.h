// The sequence dialog (338): the wait between steps (edit 1118 with spin
// 1121, 3-60 s), the tabs that take part (check boxes 1122-1126) and the
// Start button 1127. Modeless and hidden until button 1032 shows it; Start
// hands the ticked tabs and the wait to the main window's StartSequence.
#pragma once

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

class CSequenceDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 338 };
    static constexpr int kTabs = 5;

    struct Hooks {
        // The main window's StartSequence with the ticked tabs and the wait.
        std::function<void(const std::array<bool, kTabs>&, int wait)> startSequence;
        // Tells the operator that the wait is not a number of 3-60 (a
        // message box by default).
        std::function<void(const QString&)> invalidWait;
    };

    CSequenceDlg(QWidget* parent, Hooks hooks);

    // Texts from the string table, spin range, tab flags cleared.
    void OnInitDialog();
    // Button 1127.
    void OnStart();

    // The tabs Start last handed over (all off until then).
    const std::array<bool, kTabs>& TabFlags() const { return m_nTab; }
    int Wait() const { return m_nWait; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::array<bool, kTabs> m_nTab{};
    int m_nWait = 3;
    Hooks m_hooks;
    QPushButton* m_pStart = nullptr;
    QLabel* m_pWaitLabel = nullptr;
    QLabel* m_pPageLabel = nullptr;
    QLineEdit* m_pWait = nullptr;
    QScrollBar* m_pSpin = nullptr;
    std::array<QCheckBox*, kTabs> m_pCheck{};
};
