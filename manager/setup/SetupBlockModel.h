// The editable values of one setup block, described by a field table.
//
// The model keeps the block as it arrived and decodes every field of the
// table from it. The page changes values; Encode gives the arrived block
// with exactly the changed elements written back, so a control the user
// never touched sends its byte back as it came (also a value outside the
// control's list), and every byte the table does not name travels
// unchanged.
#pragma once

#include "manager/setup/SetupField.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A typed value that the device would not take, found before anything is
// sent: which field, which element, and the message naming the range.
struct SetupFieldError {
    int field = 0;  // index into the block's table
    int index = 0;  // element (channel, entry) from 0
    int control = 0;
    QString message;
};

class SetupBlockModel {
public:
    explicit SetupBlockModel(std::span<const SetupField> table);

    // Takes a block; the fields are read from it. Fields lying past the end
    // of a short block read as 0 and are never written.
    void Load(const QByteArray& block);
    void Clear();
    bool IsLoaded() const { return m_loaded; }
    const QByteArray& Received() const { return m_block; }

    std::int64_t Value(int field, int index = 0) const;
    void SetValue(int field, std::int64_t value, int index = 0);
    std::int64_t ReceivedValue(int field, int index = 0) const;
    QString Text(int field, int index = 0) const;
    void SetText(int field, const QString& text, int index = 0);
    QString ReceivedText(int field, int index = 0) const;
    bool Changed(int field, int index = 0) const;
    bool AnyChanged() const;

    // The arrived block with every changed element of the given fields
    // written (all writable fields when `fields` is empty); skip: fields
    // never written this time.
    QByteArray Encode(const std::vector<int>& skip = {}) const;
    // Writes one element into a block as the encoder does.
    void WriteElement(QByteArray* block, int field, int index) const;

    // The first changed element (in table order) whose value the device
    // would not take; fields in `skip` are not checked.
    std::optional<SetupFieldError> Check(const std::vector<int>& skip = {}) const;

    const SetupField& Field(int field) const { return m_table[static_cast<std::size_t>(field)]; }
    int FieldCount() const { return static_cast<int>(m_table.size()); }
    int Offset(int field, int index = 0) const;
    bool Fits(int field, int index) const;  // the element lies inside the block

private:
    struct Slot {
        std::int64_t number = 0;
        QString text;
    };
    Slot Decode(int field, int index) const;
    std::size_t SlotIndex(int field, int index) const;

    std::span<const SetupField> m_table;
    std::vector<std::size_t> m_first;  // first slot of each field
    std::vector<Slot> m_arrived;
    std::vector<Slot> m_values;
    QByteArray m_block;  // as it arrived
    bool m_loaded = false;
};
