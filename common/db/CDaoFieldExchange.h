// Binding of a recordset's data members to its table's columns. Each
// recordset lists its columns in DoFieldExchange with the DFX_ function of
// the column's type, in the table's column order.
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

class CDaoFieldExchange {
public:
    enum FieldType { Long, Int64, Byte, Short, Text, SecretText };

    struct Field {
        QString name;  // bracketed column name, e.g. "[Index]"
        FieldType type;
        void* member;
        bool autoNumber;  // assigned by the database; never written
    };

    void Add(const QString& name, FieldType type, void* member, bool autoNumber = false);
    const std::vector<Field>& Fields() const { return m_fields; }

    // The member's value as it goes to the database, and back.
    static QVariant Get(const Field& f);
    static void Set(const Field& f, const QVariant& value);
    // Resets the member to 0 or the empty text.
    static void Clear(const Field& f);

private:
    std::vector<Field> m_fields;
};

enum DfxFlags { DFX_PLAIN = 0, DFX_AUTONUMBER = 1 };

void DFX_Long(CDaoFieldExchange* pFX, const char* name, int32_t& value, int flags = DFX_PLAIN);
// A Long column whose values outgrow 32 bits (seconds since 1970 after 2038).
void DFX_Int64(CDaoFieldExchange* pFX, const char* name, int64_t& value);
void DFX_Byte(CDaoFieldExchange* pFX, const char* name, uint8_t& value);
void DFX_Short(CDaoFieldExchange* pFX, const char* name, int16_t& value);
void DFX_Text(CDaoFieldExchange* pFX, const char* name, QString& value);
// A text column kept in the database in protected form (CLoginPwCipher); the
// member always holds the plain value.
void DFX_SecretText(CDaoFieldExchange* pFX, const char* name, QString& value);
