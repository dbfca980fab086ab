// The suite's one settings store: section "Config" of the Kestrin profile,
// kept as an INI file. Value names are matched without regard to case, as
// registry value names are, so "recordfolder" reads "RecordFolder" and
// writing it changes that entry instead of adding a second one.
//
// The file holds the program password and device passwords: it is made
// readable by its owner alone (0600, with 0700 for the folders made for it)
// and stays so on every rewrite; an existing file open to others is
// tightened at the next write or Sync. Folders that exist keep their mode.
//
// Read failures give the value's default and write failures are not
// reported (call Sync to learn about them). Instances are cheap; one
// instance may be shared between threads.
#pragma once

#include "platform/colorref.h"

#include <QByteArray>
#include <QSettings>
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
    // Writes pending changes and picks up changes by other processes; false
    // when the file cannot be read or written.
    bool Sync();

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

    // Deinterlacing when the value is absent: off for the viewer, on for the
    // live window library.
    bool Deinterace(Reader reader) const;
    void SetDeinterace(bool on);
    bool UseSelect() const;
    void SetUseSelect(bool on);
    COLORREF ColorSelect() const;
    void SetColorSelect(COLORREF c);
    bool UseRecord() const;
    void SetUseRecord(bool on);
    COLORREF ColorRecord() const;
    void SetColorRecord(COLORREF c);
    bool UseEvent() const;
    void SetUseEvent(bool on);
    COLORREF ColorEvent() const;
    void SetColorEvent(COLORREF c);

    // The folder texts as stored (empty by default) ...
    QString JpegFolder() const;
    void SetJpegFolder(const QString& folder);
    QString RecordFolder() const;
    void SetRecordFolder(const QString& folder);
    // ... and as used: an empty text means a subfolder of the program folder.
    QString JpegFolderOr(const QString& programFolder) const;
    QString RecordFolderOr(const QString& programFolder) const;

    bool NameSort() const;
    void SetNameSort(bool on);
    bool OldFileDelete() const;
    void SetOldFileDelete(bool on);
    // Gigabytes to keep free; a stored 0 reads as 1, negatives are kept.
    int HddFree() const;
    void SetHddFree(int gigabytes);
    // "MS Sans Serif" when absent or empty.
    QString FontName() const;
    void SetFontName(const QString& name);
    // The stored program password as written by the password dialog; empty
    // when absent (the caller then uses DefaultPassword()).
    QString Password() const;
    void SetPassword(const QString& stored);
    QString BackupFolder() const;
    void SetBackupFolder(const QString& folder);

    // Captions of the picture panes.
    QString ConnectingText() const;
    QString DnsCheckText() const;
    QString UserCheckText() const;
    QString ConnectFailedText() const;

    // Installation values that were built into the programs before.
    QString CipherKey() const;
    QString DefaultPassword() const;
    QString DeviceAccount() const;
    QString DvrPassword() const;
    // The password sent with DeviceAccount(): the account itself for devices
    // below model code 0x8000, DvrPassword() for the others.
    QString DevicePassword(std::uint16_t modelCode) const;

    // The running program's folder with a trailing '/', the base of the
    // default folders.
    static QString ProgramFolder();

    // Value names.
    static constexpr const char* kDeinterace = "Deinterace";
    static constexpr const char* kUseSelect = "UseSelect";
    static constexpr const char* kColorSelect = "ColorSelect";
    static constexpr const char* kUseRecord = "UseRecord";
    static constexpr const char* kColorRecord = "ColorRecord";
    static constexpr const char* kUseEvent = "UseEvent";
    static constexpr const char* kColorEvent = "ColorEvent";
    static constexpr const char* kJpegFolder = "JpegFolder";
    static constexpr const char* kRecordFolder = "RecordFolder";
    static constexpr const char* kNameSort = "NameSort";
    static constexpr const char* kOldFileDelete = "OldFileDelete";
    static constexpr const char* kHddFree = "HDDFree";
    static constexpr const char* kFontName = "FontName";
    static constexpr const char* kPassword = "Password";
    static constexpr const char* kBackupFolder = "BackupFolder";
    static constexpr const char* kConnecting = "CONNECTING";
    static constexpr const char* kDnsCheck = "DNSCHECK";
    static constexpr const char* kUserCheck = "USERCHECK";
    static constexpr const char* kConnectFailed = "CONNECTFAILE";
    static constexpr const char* kCipherKey = "CipherKey";
    static constexpr const char* kDefaultPassword = "DefaultPassword";
    static constexpr const char* kDeviceAccount = "DeviceAccount";
    static constexpr const char* kDvrPassword = "DvrPassword";

private:
    std::optional<QVariant> Read(const QString& name) const;
    void Write(const QString& name, const QVariant& value);
    // The stored spelling of the section, "Config" when there is none yet.
    QString Group() const;
    // The stored spelling of `name`, when some spelling of it is stored.
    std::optional<QString> StoredKey(const QString& name) const;
    // Before a write: makes a missing file (when `create`) and its folders
    // private, and tightens an existing file.
    void PrepareWrite(bool create) const;
    // Takes group and other access away from the file, after every rewrite.
    void KeepPrivate() const;

    mutable std::mutex m_mutex;
    mutable QSettings m_settings;
};

}  // namespace platform
