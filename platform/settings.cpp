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

QVariant Settings::Get(SettingKey key, Reader reader) const {
    const SettingInfo& info = SettingInfoOf(key);
    const QString name = QLatin1String(info.name);
    const std::uint32_t number =
        reader == Reader::Livmor ? info.livmorNumber.value_or(info.number) : info.number;
    switch (info.type) {
        case SettingType::Flag:
            return GetFlag(name, number == 1);
        case SettingType::Dword:
        case SettingType::Int: {
            std::uint32_t value = GetDword(name, number);
            if (value == 0 && info.rule == SettingRule::ZeroIsDefault) {
                value = number;
            }
            return info.type == SettingType::Int ? QVariant(static_cast<int>(value))
                                                 : QVariant(value);
        }
        case SettingType::Text: {
            const QString text = QString::fromUtf8(info.text);
            const QString value = GetString(name, text);
            return value.isEmpty() && info.rule == SettingRule::EmptyIsDefault ? text : value;
        }
    }
    return {};
}

void Settings::Set(SettingKey key, const QVariant& value) {
    const SettingInfo& info = SettingInfoOf(key);
    const QString name = QLatin1String(info.name);
    switch (info.type) {
        case SettingType::Flag:
            SetFlag(name, value.toBool());
            return;
        case SettingType::Dword:
            SetDword(name, value.toUInt());
            return;
        case SettingType::Int:
            SetInt(name, value.toInt());
            return;
        case SettingType::Text:
            SetString(name, value.toString());
            return;
    }
}

QString Settings::JpegFolderOr(const QString& programFolder) const {
    const QString stored = JpegFolder();
    return stored.isEmpty() ? WithTrailingSlash(programFolder) + QStringLiteral("Image") : stored;
}

QString Settings::RecordFolderOr(const QString& programFolder) const {
    const QString stored = RecordFolder();
    return stored.isEmpty() ? WithTrailingSlash(programFolder) + QStringLiteral("Record") : stored;
}

QString Settings::DevicePassword(std::uint16_t modelCode) const {
    return modelCode < 0x8000 ? DeviceAccount() : DvrPassword();
}

QString Settings::ProgramFolder() {
    return WithTrailingSlash(QCoreApplication::applicationDirPath());
}

}  // namespace platform
