/*
 * Keeps a list of typed pointers to a recordset's members and moves values between them and
 * QVariant. The DFX_ functions fill the list; Get, Set and Clear then pick the member's real type
 * from the field's type tag, so tag and pointer must agree. The pointers are not owned, and the
 * members must outlive the list.
 */
#include "common/db/CDaoFieldExchange.h"

void CDaoFieldExchange::Add(const QString& name, FieldType type, void* member, bool autoNumber) {
    m_fields.push_back(Field{name, type, member, autoNumber});
}

// Every integer width becomes qlonglong, so values taken at different times compare as the same
// type.
QVariant CDaoFieldExchange::Get(const Field& f) {
    switch (f.type) {
        case Long:
            return QVariant::fromValue<qlonglong>(*static_cast<int32_t*>(f.member));
        case Int64:
            return QVariant::fromValue<qlonglong>(*static_cast<int64_t*>(f.member));
        case Byte:
            return QVariant::fromValue<qlonglong>(*static_cast<uint8_t*>(f.member));
        case Short:
            return QVariant::fromValue<qlonglong>(*static_cast<int16_t*>(f.member));
        case Text:
        case SecretText:
            return *static_cast<QString*>(f.member);
    }
    return {};
}

// A null value gives 0 or empty text. Integers are narrowed without a range check: 300 stored into
// a Byte member becomes 44.
void CDaoFieldExchange::Set(const Field& f, const QVariant& value) {
    const qlonglong n = value.toLongLong();
    switch (f.type) {
        case Long:
            *static_cast<int32_t*>(f.member) = static_cast<int32_t>(n);
            break;
        case Int64:
            *static_cast<int64_t*>(f.member) = static_cast<int64_t>(n);
            break;
        case Byte:
            *static_cast<uint8_t*>(f.member) = static_cast<uint8_t>(n);
            break;
        case Short:
            *static_cast<int16_t*>(f.member) = static_cast<int16_t>(n);
            break;
        case Text:
        case SecretText:
            *static_cast<QString*>(f.member) = value.toString();
            break;
    }
}

void CDaoFieldExchange::Clear(const Field& f) {
    if (f.type == Text || f.type == SecretText) {
        static_cast<QString*>(f.member)->clear();
    } else {
        // Going through Set writes just the member's own width; a fixed-size write could spill
        // into the next member.
        Set(f, QVariant::fromValue<qlonglong>(0));
    }
}

void DFX_Long(CDaoFieldExchange* pFX, const char* name, int32_t& value, int flags) {
    pFX->Add(QString::fromLatin1(name), CDaoFieldExchange::Long, &value,
             (flags & DFX_AUTONUMBER) != 0);
}

void DFX_Int64(CDaoFieldExchange* pFX, const char* name, int64_t& value) {
    pFX->Add(QString::fromLatin1(name), CDaoFieldExchange::Int64, &value);
}

void DFX_Byte(CDaoFieldExchange* pFX, const char* name, uint8_t& value) {
    pFX->Add(QString::fromLatin1(name), CDaoFieldExchange::Byte, &value);
}

void DFX_Short(CDaoFieldExchange* pFX, const char* name, int16_t& value) {
    pFX->Add(QString::fromLatin1(name), CDaoFieldExchange::Short, &value);
}

void DFX_Text(CDaoFieldExchange* pFX, const char* name, QString& value) {
    pFX->Add(QString::fromLatin1(name), CDaoFieldExchange::Text, &value);
}

// Binds like DFX_Text; the separate tag is what makes CDaoRecordset convert the value when it
// loads and stores it.
void DFX_SecretText(CDaoFieldExchange* pFX, const char* name, QString& value) {
    pFX->Add(QString::fromLatin1(name), CDaoFieldExchange::SecretText, &value);
}
