#include "platform/settings.h"

#include "platform/private_file.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <limits>

namespace platform {
namespace {

const QString kGroup = QStringLiteral("Config");

bool IsValueName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// The 32 bits of a stored DWORD, whether it was written signed or unsigned.
std::optional<std::uint32_t> ToDword(const QVariant& v) {
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok || n < std::numeric_limits<std::int32_t>::min() ||
        n > static_cast<qlonglong>(std::numeric_limits<std::uint32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(n);
}

QString WithTrailingSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) {
        return folder;
    }
    return folder + QLatin1Char('/');
}

}  // namespace

Settings::Settings()
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quellmar Ostvane"),
                 QStringLiteral("Kestrin")) {}

Settings::Settings(const QString& iniPath) : m_settings(iniPath, QSettings::IniFormat) {}

QString Settings::FileName() const {
    return m_settings.fileName();
}

bool Settings::Sync() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings.sync();
    KeepPrivate();
    return m_settings.status() == QSettings::NoError;
}

void Settings::PrepareWrite(bool create) const {
    const QString file = m_settings.fileName();
    if (create && CheckPrivateFile(file, true) == PrivateFileState::Missing) {
        // QSettings would make the folders and the file with the umask's
        // modes; made first and private, a rewrite keeps the file's mode.
        MakePrivateFolders(QFileInfo(file).absolutePath());
        CreatePrivateFile(file, QByteArray());
    }
    // A file from an earlier version may be open to others: tightened before
    // the rewrite, the new file is made with the tightened mode.
    KeepPrivate();
}

void Settings::KeepPrivate() const {
    const PrivateFileState state = RestrictToOwner(m_settings.fileName());
    if (state != PrivateFileState::Private && state != PrivateFileState::Missing) {
        qWarning(
            "The settings file %s %s; it holds passwords and should be readable by you "
            "alone.",
            qPrintable(m_settings.fileName()), qPrintable(DescribePrivateFileState(state)));
    }
}

QString Settings::Group() const {
    // Key names compare without case in the registry, the section's too.
    for (const QString& group : m_settings.childGroups()) {
        if (group.compare(kGroup, Qt::CaseInsensitive) == 0) {
            return group;
        }
    }
    return kGroup;
}

std::optional<QString> Settings::StoredKey(const QString& name) const {
    m_settings.beginGroup(Group());
    const QStringList keys = m_settings.childKeys();
    m_settings.endGroup();
    for (const QString& key : keys) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return key;
        }
    }
    return std::nullopt;
}

std::optional<QVariant> Settings::Read(const QString& name) const {
    if (!IsValueName(name)) {
        return std::nullopt;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Another program (the manager, the backup program) may have changed the
    // file since the last read.
    m_settings.sync();
    const std::optional<QString> key = StoredKey(name);
    if (!key) {
        return std::nullopt;
    }
    return m_settings.value(Group() + QLatin1Char('/') + *key);
}

void Settings::Write(const QString& name, const QVariant& value) {
    if (!IsValueName(name)) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    PrepareWrite(true);
    m_settings.sync();
    m_settings.beginGroup(Group());
    QString target = name;
    bool found = false;
    // A hand-edited file may hold several spellings; the registry holds one.
    for (const QString& key : m_settings.childKeys()) {
        if (key.compare(name, Qt::CaseInsensitive) != 0) {
            continue;
        }
        if (!found) {
            target = key;
            found = true;
        } else {
            m_settings.remove(key);
        }
    }
    m_settings.setValue(target, value);
    m_settings.endGroup();
    m_settings.sync();
    KeepPrivate();
}

bool Settings::Contains(const QString& name) const {
    return Read(name).has_value();
}

void Settings::Remove(const QString& name) {
    if (!IsValueName(name)) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    PrepareWrite(false);
    m_settings.sync();
    m_settings.beginGroup(Group());
    for (const QString& key : m_settings.childKeys()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            m_settings.remove(key);
        }
    }
    m_settings.endGroup();
    m_settings.sync();
    KeepPrivate();
}

int Settings::GetInt(const QString& name, int defaultValue) const {
    return static_cast<int>(GetDword(name, static_cast<std::uint32_t>(defaultValue)));
}

void Settings::SetInt(const QString& name, int value) {
    Write(name, QVariant(value));
}

std::uint32_t Settings::GetDword(const QString& name, std::uint32_t defaultValue) const {
    const std::optional<QVariant> v = Read(name);
    if (!v) {
        return defaultValue;
    }
    return ToDword(*v).value_or(defaultValue);
}

void Settings::SetDword(const QString& name, std::uint32_t value) {
    Write(name, QVariant(static_cast<qulonglong>(value)));
}

QString Settings::GetString(const QString& name, const QString& defaultValue) const {
    const std::optional<QVariant> v = Read(name);
    if (!v) {
        return defaultValue;
    }
    // An unquoted text with commas in a hand-edited file reads as a list.
    if (v->typeId() == QMetaType::QStringList) {
        return v->toStringList().join(QLatin1Char(','));
    }
    return v->toString();
}

void Settings::SetString(const QString& name, const QString& value) {
    Write(name, QVariant(value));
}

QByteArray Settings::GetBinary(const QString& name, const QByteArray& defaultValue) const {
    const std::optional<QVariant> v = Read(name);
    if (!v) {
        return defaultValue;
    }
    return v->toByteArray();
}

void Settings::SetBinary(const QString& name, const QByteArray& value) {
    Write(name, QVariant(value));
}

bool Settings::GetFlag(const QString& name, bool defaultValue) const {
    return GetInt(name, defaultValue ? 1 : 0) == 1;
}

void Settings::SetFlag(const QString& name, bool value) {
    SetInt(name, value ? 1 : 0);
}

bool Settings::Deinterace(Reader reader) const {
    return GetFlag(QLatin1String(kDeinterace), reader == Reader::Livmor);
}
void Settings::SetDeinterace(bool on) {
    SetFlag(QLatin1String(kDeinterace), on);
}

bool Settings::UseSelect() const {
    return GetFlag(QLatin1String(kUseSelect), true);
}
void Settings::SetUseSelect(bool on) {
    SetFlag(QLatin1String(kUseSelect), on);
}
COLORREF Settings::ColorSelect() const {
    return GetDword(QLatin1String(kColorSelect), MakeColorref(255, 255, 0));
}
void Settings::SetColorSelect(COLORREF c) {
    SetDword(QLatin1String(kColorSelect), c);
}

bool Settings::UseRecord() const {
    return GetFlag(QLatin1String(kUseRecord), true);
}
void Settings::SetUseRecord(bool on) {
    SetFlag(QLatin1String(kUseRecord), on);
}
COLORREF Settings::ColorRecord() const {
    return GetDword(QLatin1String(kColorRecord), MakeColorref(0, 255, 0));
}
void Settings::SetColorRecord(COLORREF c) {
    SetDword(QLatin1String(kColorRecord), c);
}

bool Settings::UseEvent() const {
    return GetFlag(QLatin1String(kUseEvent), false);
}
void Settings::SetUseEvent(bool on) {
    SetFlag(QLatin1String(kUseEvent), on);
}
COLORREF Settings::ColorEvent() const {
    return GetDword(QLatin1String(kColorEvent), MakeColorref(255, 0, 0));
}
void Settings::SetColorEvent(COLORREF c) {
    SetDword(QLatin1String(kColorEvent), c);
}

QString Settings::JpegFolder() const {
    return GetString(QLatin1String(kJpegFolder));
}
void Settings::SetJpegFolder(const QString& folder) {
    SetString(QLatin1String(kJpegFolder), folder);
}
QString Settings::RecordFolder() const {
    return GetString(QLatin1String(kRecordFolder));
}
void Settings::SetRecordFolder(const QString& folder) {
    SetString(QLatin1String(kRecordFolder), folder);
}

QString Settings::JpegFolderOr(const QString& programFolder) const {
    const QString stored = JpegFolder();
    return stored.isEmpty() ? WithTrailingSlash(programFolder) + QStringLiteral("Image") : stored;
}

QString Settings::RecordFolderOr(const QString& programFolder) const {
    const QString stored = RecordFolder();
    return stored.isEmpty() ? WithTrailingSlash(programFolder) + QStringLiteral("Record") : stored;
}

bool Settings::NameSort() const {
    return GetFlag(QLatin1String(kNameSort), false);
}
void Settings::SetNameSort(bool on) {
    SetFlag(QLatin1String(kNameSort), on);
}
bool Settings::OldFileDelete() const {
    return GetFlag(QLatin1String(kOldFileDelete), true);
}
void Settings::SetOldFileDelete(bool on) {
    SetFlag(QLatin1String(kOldFileDelete), on);
}

int Settings::HddFree() const {
    const int gigabytes = GetInt(QLatin1String(kHddFree), 1);
    return gigabytes == 0 ? 1 : gigabytes;
}
void Settings::SetHddFree(int gigabytes) {
    SetInt(QLatin1String(kHddFree), gigabytes);
}

QString Settings::FontName() const {
    const QString name = GetString(QLatin1String(kFontName));
    return name.isEmpty() ? QStringLiteral("MS Sans Serif") : name;
}
void Settings::SetFontName(const QString& name) {
    SetString(QLatin1String(kFontName), name);
}

QString Settings::Password() const {
    return GetString(QLatin1String(kPassword));
}
void Settings::SetPassword(const QString& stored) {
    SetString(QLatin1String(kPassword), stored);
}

QString Settings::BackupFolder() const {
    return GetString(QLatin1String(kBackupFolder));
}
void Settings::SetBackupFolder(const QString& folder) {
    SetString(QLatin1String(kBackupFolder), folder);
}

QString Settings::ConnectingText() const {
    return GetString(QLatin1String(kConnecting), QStringLiteral("연결중..."));
}
QString Settings::DnsCheckText() const {
    return GetString(QLatin1String(kDnsCheck), QStringLiteral("DNS 확인중"));
}
QString Settings::UserCheckText() const {
    return GetString(QLatin1String(kUserCheck), QStringLiteral("사용자 확인중"));
}
QString Settings::ConnectFailedText() const {
    return GetString(QLatin1String(kConnectFailed), QStringLiteral("연결 실패."));
}

QString Settings::CipherKey() const {
    return GetString(QLatin1String(kCipherKey), QStringLiteral("quvak"));
}
QString Settings::DefaultPassword() const {
    return GetString(QLatin1String(kDefaultPassword), QStringLiteral("pelto"));
}
QString Settings::DeviceAccount() const {
    return GetString(QLatin1String(kDeviceAccount), QStringLiteral("molva"));
}
QString Settings::DvrPassword() const {
    return GetString(QLatin1String(kDvrPassword), QStringLiteral("57193846"));
}
QString Settings::DevicePassword(std::uint16_t modelCode) const {
    return modelCode < 0x8000 ? DeviceAccount() : DvrPassword();
}

QString Settings::ProgramFolder() {
    return WithTrailingSlash(QCoreApplication::applicationDirPath());
}

}  // namespace platform
