// The record settings of a DVR: setup page 2, shown as read-only texts, and
// setup page 6, kept unseen. The manager never sends either back.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class RecordSetupBlock {
public:
    static constexpr int kFirstMin = 558;  // the page reads up to byte 557
    static constexpr int kFirstKept = 559;
    static constexpr int kSecondKept = 2642;

    enum Item { kRecordMode, kManual, kPreEvent, kPostEvent, kRepeat, kWarning, kAudio, kItems };

    // False for a first block shorter than 558 bytes or an empty second one.
    bool LoadFirst(const QByteArray& block);
    bool LoadSecond(const QByteArray& block);
    void Clear();
    bool FirstLoaded() const { return m_firstLoaded; }
    bool SecondLoaded() const { return m_secondLoaded; }
    void ClearFirstLoaded() { m_firstLoaded = false; }
    const QByteArray& First() const { return m_first; }
    const QByteArray& Second() const { return m_second; }

    // The value table of an item, as its hidden combo box holds it.
    static QStringList Values(int item);
    static int Offset(int item);
    // The text a read-only edit shows; "(n)" for a byte outside the table.
    QString Text(int item) const;

private:
    QByteArray m_first;
    QByteArray m_second;
    bool m_firstLoaded = false;
    bool m_secondLoaded = false;
};
