/*
 * Builds each live tile window from the factory's stored parent and settings file, whatever the
 * tab and place.
 */
#include "viewer/session/CSessionLiveWindowFactory.h"

#include "viewer/session/CSessionLiveWindow.h"

std::unique_ptr<ISessionWindow> CSessionLiveWindowFactory::CreateLiveWindow(
    int /*tab*/, int /*place*/, const QString& programFolder) {
    return std::make_unique<CSessionLiveWindow>(programFolder, m_pParent, m_strSettingsFile);
}
