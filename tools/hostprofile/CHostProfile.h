#pragma once

#include <QString>
#include <QTemporaryDir>

// A host program's profile for one run: whatever reads settings during the
// run finds them in a temporary folder rather than the user's, and without
// a display the host draws offscreen. Made before the application, which
// reads the folders at start.
class CHostProfile {
public:
    CHostProfile();
    CHostProfile(const CHostProfile&) = delete;
    CHostProfile& operator=(const CHostProfile&) = delete;

    // False when the temporary folder could not be made.
    bool IsValid() const { return m_dir.isValid(); }
    QString Path() const { return m_dir.path(); }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }
    // Keeps the key of device passwords in the profile, unless the caller
    // named one in KX_LOGINPW_KEY_FILE. Called once the application is up.
    void KeepLoginKeyInside() const;

private:
    QTemporaryDir m_dir;
};
