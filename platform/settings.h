// The suite's one settings store: section "Config" of the Kestrin profile,
// kept as an INI file in the layout QSettings writes, so files of earlier
// builds read as before and earlier builds read ours. Value names are
// matched without regard to case, as registry value names are, so
// "recordfolder" reads "RecordFolder" and writing it changes that entry
// instead of adding a second one.
//
// Every read looks at the file's bytes and parses them again when they
// changed (IniFile), so a value another program (the manager, the backup
// program) wrote is seen at the next read, whatever the edit did to the
// file's size and time stamp. Every write is read-modify-write under a lock
// shared with the other programs, with the file replaced at once: values
// written by several programs at the same time are all kept.
//
// The file holds the program password and device passwords: it is made
// readable by its owner alone (0600, with 0700 for the folders made for it)
// and stays so on every rewrite; an existing file open to others is
// tightened at the next write or Sync. Folders that exist keep their mode.
//
// The values the suite knows, with their names, types and defaults, are
// the rows of platform/setting_keys.h; the named accessors below read
// through that table. Read failures give the value's default and write
// failures are not reported (call Sync to learn about them). Instances are
// cheap; one instance may be shared between threads.
#pragma once

#include "platform/IniFile.h"
#include "platform/colorref.h"
#include "platform/setting_keys.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <mutex>
#include <optional>

namespace platform {

class Settings {
public:
    // Who reads a value whose default depends on the reader.
    enum class Reader { Viewer, Livmor };

    // The user's profile: organisation "Quellmar Ostvane", application "Kestrin".
    Settings();
    // An explicit INI file (tests, tools); the section is still "Config".
    explicit Settings(const QString& iniPath);

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    QString FileName() const;
    // Picks up changes by other processes (reads do so anyway) and makes the
    // file private again; false when the file cannot be read, or when a
    // write since the last Sync failed.
    bool Sync();
    // Why the file cannot be read now ("" when it can, or does not exist):
    // a program that cannot read it must not start on the defaults, the
    // default program password among them.
    QString ReadProblem() const;

    // Generic typed access. Names containing '/' or '\' are refused (they
    // would address other sections): reads give the default, writes do
    // nothing. A DWORD keeps its 32 bits: GetInt of a stored 4294967295 is -1.
    bool Contains(const QString& name) const;
    void Remove(const QString& name);
    int GetInt(const QString& name, int defaultValue) const;
    void SetInt(const QString& name, int value);
    std::uint32_t GetDword(const QString& name, std::uint32_t defaultValue) const;
    void SetDword(const QString& name, std::uint32_t value);
    QString GetString(const QString& name, const QString& defaultValue = QString()) const;
    void SetString(const QString& name, const QString& value);
    QByteArray GetBinary(const QString& name, const QByteArray& defaultValue = QByteArray()) const;
    void SetBinary(const QString& name, const QByteArray& value);
    // A flag counts as set only when its stored value is exactly 1.
    bool GetFlag(const QString& name, bool defaultValue) const;
    void SetFlag(const QString& name, bool value);

    // Typed access through the table (platform/setting_keys.h): a flag as
    // bool, a DWORD as uint, an int as int, a text as QString. Absent or
    // unreadable values give the row's default for `reader`. Writing converts
    // `value` to the row's type.
    QVariant Get(SettingKey key, Reader reader = Reader::Viewer) const;
    void Set(SettingKey key, const QVariant& value);

    // Deinterlacing when the value is absent: off for the viewer, on for the
    // live window library.
    bool Deinterace(Reader reader) const { return Get(SettingKey::Deinterace, reader).toBool(); }
    void SetDeinterace(bool on) { Set(SettingKey::Deinterace, on); }
    bool UseSelect() const { return Get(SettingKey::UseSelect).toBool(); }
    void SetUseSelect(bool on) { Set(SettingKey::UseSelect, on); }
    COLORREF ColorSelect() const { return Get(SettingKey::ColorSelect).toUInt(); }
    void SetColorSelect(COLORREF c) { Set(SettingKey::ColorSelect, c); }
    bool UseRecord() const { return Get(SettingKey::UseRecord).toBool(); }
    void SetUseRecord(bool on) { Set(SettingKey::UseRecord, on); }
    COLORREF ColorRecord() const { return Get(SettingKey::ColorRecord).toUInt(); }
    void SetColorRecord(COLORREF c) { Set(SettingKey::ColorRecord, c); }
    bool UseEvent() const { return Get(SettingKey::UseEvent).toBool(); }
    void SetUseEvent(bool on) { Set(SettingKey::UseEvent, on); }
    COLORREF ColorEvent() const { return Get(SettingKey::ColorEvent).toUInt(); }
    void SetColorEvent(COLORREF c) { Set(SettingKey::ColorEvent, c); }

    // The folder texts as stored (empty by default) ...
    QString JpegFolder() const { return Get(SettingKey::JpegFolder).toString(); }
    void SetJpegFolder(const QString& folder) { Set(SettingKey::JpegFolder, folder); }
    QString RecordFolder() const { return Get(SettingKey::RecordFolder).toString(); }
    void SetRecordFolder(const QString& folder) { Set(SettingKey::RecordFolder, folder); }
    // ... and as used: an empty text means a subfolder of the program folder.
    QString JpegFolderOr(const QString& programFolder) const;
    QString RecordFolderOr(const QString& programFolder) const;

    bool NameSort() const { return Get(SettingKey::NameSort).toBool(); }
    void SetNameSort(bool on) { Set(SettingKey::NameSort, on); }
    bool OldFileDelete() const { return Get(SettingKey::OldFileDelete).toBool(); }
    void SetOldFileDelete(bool on) { Set(SettingKey::OldFileDelete, on); }
    // Gigabytes to keep free; a stored 0 reads as 1, negatives are kept.
    int HddFree() const { return Get(SettingKey::HddFree).toInt(); }
    void SetHddFree(int gigabytes) { Set(SettingKey::HddFree, gigabytes); }
    // "MS Sans Serif" when absent or empty.
    QString FontName() const { return Get(SettingKey::FontName).toString(); }
    void SetFontName(const QString& name) { Set(SettingKey::FontName, name); }
    // The stored program password as written by the password dialog; empty
    // when absent (the caller then uses DefaultPassword()).
    QString Password() const { return Get(SettingKey::Password).toString(); }
    void SetPassword(const QString& stored) { Set(SettingKey::Password, stored); }
    QString BackupFolder() const { return Get(SettingKey::BackupFolder).toString(); }
    void SetBackupFolder(const QString& folder) { Set(SettingKey::BackupFolder, folder); }

    // Captions of the picture panes.
    QString ConnectingText() const { return Get(SettingKey::Connecting).toString(); }
    QString DnsCheckText() const { return Get(SettingKey::DnsCheck).toString(); }
    QString UserCheckText() const { return Get(SettingKey::UserCheck).toString(); }
    QString ConnectFailedText() const { return Get(SettingKey::ConnectFailed).toString(); }

    // Installation values that were built into the programs before.
    QString CipherKey() const { return Get(SettingKey::CipherKey).toString(); }
    QString DefaultPassword() const { return Get(SettingKey::DefaultPassword).toString(); }
    QString DeviceAccount() const { return Get(SettingKey::DeviceAccount).toString(); }
    QString DvrPassword() const { return Get(SettingKey::DvrPassword).toString(); }
    // The password sent with DeviceAccount(): the account itself for devices
    // below model code 0x8000, DvrPassword() for the others.
    QString DevicePassword(std::uint16_t modelCode) const;

    // The running program's folder with a trailing '/', the base of the
    // default folders.
    static QString ProgramFolder();

    // Value names, as the table gives them.
    static constexpr const char* kDeinterace = SettingName(SettingKey::Deinterace);
    static constexpr const char* kUseSelect = SettingName(SettingKey::UseSelect);
    static constexpr const char* kColorSelect = SettingName(SettingKey::ColorSelect);
    static constexpr const char* kUseRecord = SettingName(SettingKey::UseRecord);
    static constexpr const char* kColorRecord = SettingName(SettingKey::ColorRecord);
    static constexpr const char* kUseEvent = SettingName(SettingKey::UseEvent);
    static constexpr const char* kColorEvent = SettingName(SettingKey::ColorEvent);
    static constexpr const char* kJpegFolder = SettingName(SettingKey::JpegFolder);
    static constexpr const char* kRecordFolder = SettingName(SettingKey::RecordFolder);
    static constexpr const char* kNameSort = SettingName(SettingKey::NameSort);
    static constexpr const char* kOldFileDelete = SettingName(SettingKey::OldFileDelete);
    static constexpr const char* kHddFree = SettingName(SettingKey::HddFree);
    static constexpr const char* kFontName = SettingName(SettingKey::FontName);
    static constexpr const char* kPassword = SettingName(SettingKey::Password);
    static constexpr const char* kBackupFolder = SettingName(SettingKey::BackupFolder);
    static constexpr const char* kConnecting = SettingName(SettingKey::Connecting);
    static constexpr const char* kDnsCheck = SettingName(SettingKey::DnsCheck);
    static constexpr const char* kUserCheck = SettingName(SettingKey::UserCheck);
    static constexpr const char* kConnectFailed = SettingName(SettingKey::ConnectFailed);
    static constexpr const char* kCipherKey = SettingName(SettingKey::CipherKey);
    static constexpr const char* kDefaultPassword = SettingName(SettingKey::DefaultPassword);
    static constexpr const char* kDeviceAccount = SettingName(SettingKey::DeviceAccount);
    static constexpr const char* kDvrPassword = SettingName(SettingKey::DvrPassword);

private:
    std::optional<QVariant> Read(const QString& name) const;
    void Write(const QString& name, const QVariant& value);
    // Before a write: makes a missing file (when `create`) and its folders
    // private, and tightens an existing file.
    void PrepareWrite(bool create) const;
    // Takes group and other access away from the file, after every rewrite.
    void KeepPrivate() const;

    mutable std::mutex m_mutex;
    mutable IniFile m_file;
    bool m_writeFailed = false;
};

}  // namespace platform
