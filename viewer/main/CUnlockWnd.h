// Where no system tray exists (headless runs, some desktops), a locked
// viewer shows this small window instead of a tray icon: it offers the one
// action of the tray menu, "unlock" (32771), so the viewer is never out of
// reach.
#pragma once

#include <QWidget>

class QPushButton;

class CUnlockWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDialogId = 386;
    static constexpr int kUnlockCommand = 32771;

    explicit CUnlockWnd(const QString& tip, QWidget* parent = nullptr);

signals:
    void unlockRequested();

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    QPushButton* m_pUnlock;
};
