/*
 * Reads a whole query result into memory and lets the caller walk and change it one row at a time
 * through the bound members. Open or Requery fills the row list, the Move methods copy a row into
 * the members, and AddNew or Edit followed by Update writes the members back by rowid. Position,
 * edit mode and row list are shared by all these methods, and moving or querying drops a pending
 * edit. Other connections' changes show up only after Requery.
 */
#include "common/db/CDaoRecordset.h"

#include <QStringList>

#include <sqlite3.h>

#include <optional>

#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoException.h"
#include "common/db/CLoginPwCipher.h"

namespace {

[[noreturn]] void Misuse(const char* text) {
    throw CDaoException(SQLITE_MISUSE, QString::fromUtf8(text));
}

// One prepared statement with its values bound; finalised on every path.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql) : m_db(db) {
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db, text.constData(), -1, &m_stmt, &tail);
        if (rc != SQLITE_OK) {
            Fail(rc);
        }
        // A second statement after the first would run unseen by the caller.
        if (tail && !QByteArray(tail).trimmed().isEmpty()) {
            // The destructor does not run when a constructor throws, so the statement has to be
            // released here.
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            Misuse("Only one statement is allowed in a query.");
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int ParameterCount() const { return sqlite3_bind_parameter_count(m_stmt); }

    // The index counts from 1, as SQLite numbers its parameters.
    void Bind(int index, const QVariant& v) {
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, index);
        } else if (v.typeId() == QMetaType::QString) {
            const QByteArray s = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes; the local buffer is gone before the
            // statement runs.
            rc = sqlite3_bind_text(m_stmt, index, s.constData(), static_cast<int>(s.size()),
                                   SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, index, b.constData(), static_cast<int>(b.size()),
                                   SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
        } else {
            rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
        }
        if (rc != SQLITE_OK) {
            Fail(rc);
        }
    }

    // True while a row is available.
    bool Step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc != SQLITE_DONE) {
            Fail(rc);
        }
        return false;
    }

    // SQLite types each value, not each column, so the choice is made per row. Text and blobs are
    // copied because SQLite's pointers last only until the next step; NULL gives an invalid
    // QVariant.
    QVariant Column(int i) const {
        switch (sqlite3_column_type(m_stmt, i)) {
            case SQLITE_INTEGER:
                return QVariant::fromValue<qlonglong>(sqlite3_column_int64(m_stmt, i));
            case SQLITE_FLOAT:
                return sqlite3_column_double(m_stmt, i);
            case SQLITE_TEXT:
                return QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                    sqlite3_column_bytes(m_stmt, i));
            case SQLITE_BLOB:
                return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, i)),
                                  sqlite3_column_bytes(m_stmt, i));
            default:
                return {};
        }
    }

private:
    // The file path lets DescribeFailure add a cause from the file system; without a path the
    // engine's text stands alone.
    [[noreturn]] void Fail(int rc) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        const char* file = sqlite3_db_filename(m_db, "main");
        throw CDaoException(
            rc, CDaoDatabase::DescribeFailure(file != nullptr ? QString::fromUtf8(file) : QString(),
                                              rc, msg));
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace

CDaoRecordset::CDaoRecordset(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase) {}

CDaoRecordset::~CDaoRecordset() = default;

QString CDaoRecordset::GetDefaultDBName() {
    return {};
}

// Takes effect at the next Open or Requery; rows already loaded stay as they are.
void CDaoRecordset::SetFilter(const QString& condition, const QList<QVariant>& params) {
    m_strFilter = condition;
    m_filterParams = params;
}

void CDaoRecordset::Bind() {
    // Binding waits until Open because a virtual call in the base constructor would not reach the
    // derived class. It happens once, since a second pass would list every column twice.
    if (!m_bBound) {
        DoFieldExchange(&m_fx);
        m_bBound = true;
    }
}

QString CDaoRecordset::Table() {
    return GetDefaultSQL();
}

void CDaoRecordset::CheckOpen() const {
    if (!m_bOpen) {
        Misuse("The recordset is not open.");
    }
}

// A deleted row keeps its place in the list, so after Delete this fails until the caller moves on.
void CDaoRecordset::CheckCurrent() const {
    CheckOpen();
    if (m_nPos >= m_rows.size() || m_rows[m_nPos].deleted) {
        Misuse("No current record.");
    }
}

void CDaoRecordset::Open() {
    if (!m_pDatabase || !m_pDatabase->IsOpen()) {
        Misuse("The database is not open.");
    }
    Bind();
    Query();
    // Set last, so a failed first query leaves the recordset closed.
    m_bOpen = true;
}

void CDaoRecordset::Requery() {
    if (!m_bOpen) {
        Open();
        return;
    }
    Query();
}

void CDaoRecordset::Query() {
    // Refuses any single quote, so a condition such as Name = 'x' must be written as Name = ? with
    // the value passed to SetFilter.
    if (m_strFilter.contains(QLatin1Char('\'')) || m_strSort.contains(QLatin1Char('\''))) {
        Misuse("A filter takes its values as bound parameters, not as quoted text.");
    }
    // rowid comes first as the key for later UPDATE and DELETE, which puts field i in result
    // column i + 1.
    QStringList cols{QStringLiteral("rowid")};
    for (const auto& f : m_fx.Fields()) {
        cols << f.name;
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), Table());
    if (!m_strFilter.trimmed().isEmpty()) {
        sql += QStringLiteral(" WHERE (%1)").arg(m_strFilter);
    }
    // rowid last keeps rows with equal sort keys in the order they were added.
    sql += m_strSort.trimmed().isEmpty() ? QStringLiteral(" ORDER BY rowid")
                                         : QStringLiteral(" ORDER BY %1, rowid").arg(m_strSort);
    Statement st(m_pDatabase->Handle(), sql);
    // SQLite would treat an unbound placeholder as NULL and quietly match the wrong rows.
    if (st.ParameterCount() != m_filterParams.size()) {
        Misuse("The filter's parameters do not match its placeholders.");
    }
    for (int i = 0; i < m_filterParams.size(); ++i) {
        st.Bind(i + 1, m_filterParams[i]);
    }
    // Rows are gathered aside, so an error partway leaves the earlier rows, position and mode
    // untouched.
    std::vector<Row> rows;
    while (st.Step()) {
        Row row{st.Column(0).toLongLong(), {}, false};
        for (int i = 0; i < static_cast<int>(m_fx.Fields().size()); ++i) {
            row.values.push_back(st.Column(i + 1));
        }
        rows.push_back(std::move(row));
    }
    m_rows = std::move(rows);
    m_mode = None;
    m_nPos = 0;
    // With no rows this loads nothing and the members keep their old values; callers must test
    // IsEOF before using them.
    LoadCurrent();
}

void CDaoRecordset::Close() {
    m_rows.clear();
    m_nPos = 0;
    m_mode = None;
    m_bOpen = false;
}

// Counts the rows of the last query less those deleted here. Rows added through Update are not in
// the list until Requery.
long CDaoRecordset::GetRecordCount() const {
    long n = 0;
    for (const auto& r : m_rows) {
        n += r.deleted ? 0 : 1;
    }
    return n;
}

void CDaoRecordset::SkipDeleted() {
    while (m_nPos < m_rows.size() && m_rows[m_nPos].deleted) {
        ++m_nPos;
    }
}

// Throws when no row is left, so an empty result has to be ruled out with IsEOF first.
void CDaoRecordset::MoveFirst() {
    CheckOpen();
    m_mode = None;
    m_nPos = 0;
    SkipDeleted();
    if (m_nPos >= m_rows.size()) {
        Misuse("No current record.");
    }
    LoadCurrent();
}

// Stepping off the last row is allowed and sets IsEOF; one more call throws. With rows 0, 1 and 2
// and row 1 deleted, a move from 0 lands on 2.
void CDaoRecordset::MoveNext() {
    CheckOpen();
    if (m_nPos >= m_rows.size()) {
        Misuse("No current record.");
    }
    m_mode = None;
    ++m_nPos;
    SkipDeleted();
    LoadCurrent();
}

bool CDaoRecordset::IsEOF() const {
    return !m_bOpen || m_nPos >= m_rows.size();
}

// True just for a closed recordset or an empty list, not for standing on the first row. Deleted
// rows still count as entries here.
bool CDaoRecordset::IsBOF() const {
    return !m_bOpen || m_rows.empty();
}

QVariant CDaoRecordset::FromStored(const CDaoFieldExchange::Field& f,
                                   const QVariant& stored) const {
    if (f.type == CDaoFieldExchange::SecretText) {
        return CLoginPwCipher::Reveal(stored.toString());
    }
    if (f.type == CDaoFieldExchange::Text) {
        return stored.toString();
    }
    return stored;
}

QVariant CDaoRecordset::ToStored(const CDaoFieldExchange::Field& f) const {
    const QVariant v = CDaoFieldExchange::Get(f);
    if (f.type != CDaoFieldExchange::SecretText) {
        return v;
    }
    // A failed Protect stops the write, so the plain password never goes to the database in its
    // place.
    const std::optional<QString> sealed = CLoginPwCipher::Protect(v.toString());
    if (!sealed) {
        throw CDaoException(SQLITE_CANTOPEN,
                            QStringLiteral("The key file for stored passwords is not usable: %1")
                                .arg(CLoginPwCipher::KeyFilePath()));
    }
    return *sealed;
}

// Past the end or on a deleted row the members are left alone, which is why they still hold the
// last row's values there.
void CDaoRecordset::LoadCurrent() {
    if (m_nPos >= m_rows.size() || m_rows[m_nPos].deleted) {
        return;
    }
    const auto& fields = m_fx.Fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        CDaoFieldExchange::Set(fields[i], FromStored(fields[i], m_rows[m_nPos].values[i]));
    }
}

// The position does not move, so CancelUpdate or a finished Update can bring the current row back
// into the members.
void CDaoRecordset::AddNew() {
    CheckOpen();
    for (const auto& f : m_fx.Fields()) {
        CDaoFieldExchange::Clear(f);
    }
    m_mode = Adding;
}

void CDaoRecordset::Edit() {
    CheckCurrent();
    // Snapshot of the members as the caller sees them, secrets in plain form; NeedsWrite compares
    // against it to find the changed columns.
    m_editStart.clear();
    for (const auto& f : m_fx.Fields()) {
        m_editStart.push_back(CDaoFieldExchange::Get(f));
    }
    m_mode = Editing;
}

void CDaoRecordset::CancelUpdate() {
    m_mode = None;
    LoadCurrent();
}

// The index is shared by the field list, the snapshot and the row's stored values, so all three
// must keep the same order.
bool CDaoRecordset::NeedsWrite(size_t i) const {
    const auto& f = m_fx.Fields()[i];
    if (f.autoNumber) {
        return false;
    }
    if (CDaoFieldExchange::Get(f) != m_editStart[i]) {
        return true;
    }
    // A password an earlier installation stored in clear is sealed on the
    // next change of its row.
    if (f.type == CDaoFieldExchange::SecretText) {
        const QString stored = m_rows[m_nPos].values[i].toString();
        return !stored.isEmpty() && !CLoginPwCipher::IsProtected(stored);
    }
    return false;
}

void CDaoRecordset::Update() {
    CheckOpen();
    const auto& fields = m_fx.Fields();
    if (m_mode == Adding) {
        QStringList cols;
        QStringList marks;
        std::vector<QVariant> values;
        for (const auto& f : fields) {
            if (!f.autoNumber) {
                cols << f.name;
                marks << QStringLiteral("?");
                values.push_back(ToStored(f));
            }
        }
        Statement st(m_pDatabase->Handle(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(Table(), cols.join(QStringLiteral(", ")),
                                                     marks.join(QStringLiteral(", "))));
        for (size_t i = 0; i < values.size(); ++i) {
            st.Bind(static_cast<int>(i + 1), values[i]);
        }
        st.Step();
        // Read straight after the insert, as the next insert on this connection would replace it.
        m_nLastAdded = sqlite3_last_insert_rowid(m_pDatabase->Handle());
        // Reached only on success; if the insert throws, the mode stays Adding and the members are
        // kept, so Update can be called again.
        m_mode = None;
        // The new row is not in the list, so the members go back to the row that was current
        // before AddNew.
        LoadCurrent();
        return;
    }
    if (m_mode != Editing) {
        Misuse("Update without AddNew or Edit.");
    }
    CheckCurrent();
    QStringList sets;
    std::vector<size_t> changed;
    std::vector<QVariant> values;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (NeedsWrite(i)) {
            sets << QStringLiteral("%1 = ?").arg(fields[i].name);
            changed.push_back(i);
            values.push_back(ToStored(fields[i]));
        }
    }
    // Cleared before the write: if the UPDATE fails, Edit must be called again. A failure in
    // ToStored above comes earlier and leaves the edit open.
    m_mode = None;
    // An edit without changes succeeds without touching the database.
    if (changed.empty()) {
        return;
    }
    Row& row = m_rows[m_nPos];
    Statement st(m_pDatabase->Handle(), QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                            .arg(Table(), sets.join(QStringLiteral(", "))));
    for (size_t i = 0; i < values.size(); ++i) {
        st.Bind(static_cast<int>(i + 1), values[i]);
    }
    // The rowid takes the last placeholder: with two changed columns they are parameters 1 and 2,
    // and the rowid is 3.
    st.Bind(static_cast<int>(values.size() + 1), QVariant::fromValue<qlonglong>(row.rowid));
    st.Step();
    // SQLite counts a matched row even when its values stay the same, so 0 means that the row is
    // gone, for example deleted by another program.
    if (sqlite3_changes(m_pDatabase->Handle()) == 0) {
        throw CDaoException(SQLITE_NOTFOUND, QStringLiteral("Record is deleted."));
    }
    // The cached row follows only after the write succeeded, and in stored form, so a later load
    // reveals secrets the same way as after a query.
    for (size_t k = 0; k < changed.size(); ++k) {
        row.values[changed[k]] = values[k];
    }
}

void CDaoRecordset::Delete() {
    CheckCurrent();
    m_mode = None;
    Row& row = m_rows[m_nPos];
    Statement st(m_pDatabase->Handle(),
                 QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Table()));
    st.Bind(1, QVariant::fromValue<qlonglong>(row.rowid));
    st.Step();
    if (sqlite3_changes(m_pDatabase->Handle()) == 0) {
        throw CDaoException(SQLITE_NOTFOUND, QStringLiteral("Record is deleted."));
    }
    // The row is marked rather than erased, which keeps the position valid; the caller goes on
    // with MoveNext, which skips it. The mark is set only once the database has deleted the row.
    row.deleted = true;
}
