/*
 * Reads and writes named values in one INI section, leaving parsing and rewriting to IniFile and
 * permissions to the private file functions. The typed getters and setters go through Read and
 * Write, which check the name and take m_mutex; Get and Set add the types, defaults and rules of
 * the key table on top. The mutex is not recursive, so PrepareWrite and KeepPrivate rely on their
 * caller holding it and must not lock it themselves. A failed write is only noted in
 * m_writeFailed, until Sync reports it.
 */
#include "platform/settings.h"

#include "platform/private_file.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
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
    // Going through text lets both spellings meet: "-1" and "4294967295" give the same 32 bits,
    // while "4294967296" and "abc" give nothing.
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok || n < std::numeric_limits<std::int32_t>::min() ||
        n > static_cast<qlonglong>(std::numeric_limits<std::uint32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(n);
}

// An empty folder stays empty; a slash added to it would turn a relative path into one at the
// root.
QString WithTrailingSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) {
        return folder;
    }
    return folder + QLatin1Char('/');
}

}  // namespace

// The temporary QSettings serves only to work out the path of the user's file; the values are read
// and written through m_file.
Settings::Settings()
    : m_file(QSettings(QSettings::IniFormat, QSettings::UserScope,
                       QStringLiteral("Quellmar Ostvane"), QStringLiteral("Kestrin"))
                 .fileName()) {}

Settings::Settings(const QString& iniPath) : m_file(iniPath) {}

QString Settings::FileName() const {
    return m_file.FileName();
}

bool Settings::Sync() {
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool read = m_file.Refresh();
    KeepPrivate();
    // Taken before the flag is cleared, so each failure is reported by one Sync and the next
    // starts afresh.
    const bool written = !m_writeFailed;
    m_writeFailed = false;
    return read && written;
}

QString Settings::ReadProblem() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_file.Refresh() ? QString() : m_file.ReadError();
}

// Write passes true; Remove passes false, having already seen that the folder exists.
void Settings::PrepareWrite(bool create) const {
    if (create) {
        // Made here rather than by the write, so the folders made for the
        // file are private whatever the umask.
        MakePrivateFolders(QFileInfo(m_file.FileName()).absolutePath());
    }
    // A file of an earlier version may be open to others: tightened now, and
    // the rewrite makes a private file in any case.
    KeepPrivate();
}

// RestrictToOwner gives the state after its change, so a file it could tighten causes no warning,
// and neither does one not yet created. Write and Remove come here before and after the change, so
// a lasting problem is logged twice for each.
void Settings::KeepPrivate() const {
    const PrivateFileState state = RestrictToOwner(m_file.FileName());
    if (state != PrivateFileState::Private && state != PrivateFileState::Missing) {
        qWarning(
            "The settings file %s %s; it holds passwords and should be readable by you "
            "alone.",
            qPrintable(m_file.FileName()), qPrintable(DescribePrivateFileState(state)));
    }
}

// An empty result means a refused name or an absent value; the getters turn both into the caller's
// default. The result of Refresh is not looked at here: ReadProblem and Sync are the calls that
// tell of a file that cannot be read.
std::optional<QVariant> Settings::Read(const QString& name) const {
    if (!IsValueName(name)) {
        return std::nullopt;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_file.Refresh();
    return m_file.Document().Value(kGroup, name);
}

void Settings::Write(const QString& name, const QVariant& value) {
    if (!IsValueName(name)) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    PrepareWrite(true);
    if (!m_file.Set(kGroup, name, value)) {
        m_writeFailed = true;
    }
    // Checked again because the rewrite puts a new file in place of the one tightened before.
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
    if (!QFileInfo::exists(QFileInfo(m_file.FileName()).absolutePath())) {
        return;  // no folder, no file, nothing to remove
    }
    PrepareWrite(false);
    if (!m_file.Remove(kGroup, name)) {
        m_writeFailed = true;
    }
    KeepPrivate();
}

// The default makes the round trip through unsigned unchanged: -1 goes in as 4294967295 and comes
// back as -1.
int Settings::GetInt(const QString& name, int defaultValue) const {
    return static_cast<int>(GetDword(name, static_cast<std::uint32_t>(defaultValue)));
}

void Settings::SetInt(const QString& name, int value) {
    Write(name, QVariant(value));
}

// The default covers both an absent value and a text that is no number of 32 bits.
std::uint32_t Settings::GetDword(const QString& name, std::uint32_t defaultValue) const {
    const std::optional<QVariant> v = Read(name);
    if (!v) {
        return defaultValue;
    }
    return ToDword(*v).value_or(defaultValue);
}

// Stored as an unsigned decimal, so large values are written without a minus sign.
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

// A stored 2 is false even when the default is true, but a text that is no number falls back to
// the default.
bool Settings::GetFlag(const QString& name, bool defaultValue) const {
    return GetInt(name, defaultValue ? 1 : 0) == 1;
}

void Settings::SetFlag(const QString& name, bool value) {
    SetInt(name, value ? 1 : 0);
}

QVariant Settings::Get(SettingKey key, Reader reader) const {
    const SettingInfo& info = SettingInfoOf(key);
    const QString name = QLatin1String(info.name);
    // Only rows with a livmorNumber differ by reader: an absent Deinterace gives 1 for Livmor and
    // 0 for Viewer.
    const std::uint32_t number =
        reader == Reader::Livmor ? info.livmorNumber.value_or(info.number) : info.number;
    switch (info.type) {
        case SettingType::Flag:
            return GetFlag(name, number == 1);
        case SettingType::Dword:
        case SettingType::Int: {
            // Compared as unsigned, so only a true 0 is replaced: for HDDFree a stored 0 becomes
            // 1, while -5 is held as 4294967291 and cast back to -5.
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
            // Without the rule an empty text is a value of its own: an empty FontName reads as its
            // default, an empty Connecting stays empty.
            return value.isEmpty() && info.rule == SettingRule::EmptyIsDefault ? text : value;
        }
    }
    return {};
}

// The table's rules apply to reading alone: setting HddFree to 0 stores 0, which Get then reads as
// 1. A value that cannot be converted is stored as false, 0 or an empty text.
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

// "/opt/app" and "/opt/app/" both give "/opt/app/Image". A stored folder is returned as it stands,
// with no slash added.
QString Settings::JpegFolderOr(const QString& programFolder) const {
    const QString stored = JpegFolder();
    return stored.isEmpty() ? WithTrailingSlash(programFolder) + QStringLiteral("Image") : stored;
}

QString Settings::RecordFolderOr(const QString& programFolder) const {
    const QString stored = RecordFolder();
    return stored.isEmpty() ? WithTrailingSlash(programFolder) + QStringLiteral("Record") : stored;
}

QString Settings::DevicePassword(std::uint16_t modelCode) const {
    // The border belongs to the upper range: 0x7FFF gets DeviceAccount, 0x8000 gets DvrPassword.
    return modelCode < 0x8000 ? DeviceAccount() : DvrPassword();
}

// Needs the application object to exist, since Qt takes the folder from it.
QString Settings::ProgramFolder() {
    return WithTrailingSlash(QCoreApplication::applicationDirPath());
}

}  // namespace platform
