// Makes CKVXLiveWnd tiles as session windows, children of one widget.
#pragma once

#include "viewer/session/ISessionWindowFactory.h"

class QWidget;

class CSessionLiveWindowFactory final : public ISessionWindowFactory {
public:
    // parent: the widget the tiles live in and post their notices to;
    // settingsFile: the tiles' settings (empty: the user's profile).
    explicit CSessionLiveWindowFactory(QWidget* parent, const QString& settingsFile = QString())
        : m_pParent(parent), m_strSettingsFile(settingsFile) {}

    std::unique_ptr<ISessionWindow> CreateLiveWindow(int tab, int place,
                                                     const QString& programFolder) override;

private:
    QWidget* m_pParent;
    QString m_strSettingsFile;
};
