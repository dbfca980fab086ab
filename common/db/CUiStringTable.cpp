/*
 * Fills the table from a sorted recordset and serves texts by position. UiText reads the
 * process-wide instance, so Load must have run on that instance before any text is asked for.
 */
#include "common/db/CUiStringTable.h"

#include <memory>

#include "common/db/CDaoStringDataSet.h"

void CUiStringTable::Load(CDaoDatabase* pDatabase, int nProgram) {
    m_texts.clear();
    auto rs = std::make_unique<CDaoStringDataSet>(pDatabase);
    rs->SetFilter(QStringLiteral("[Program] = ?"), {nProgram});
    // The sort decides the numbering: rows with StrIndex 1, 2 and 5 become texts 0, 1 and 2.
    rs->m_strSort = QStringLiteral("[StrIndex]");
    rs->Open();
    if (rs->GetRecordCount() > 0) {
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
            m_texts.append(rs->m_StrData);
        }
    }
    rs->Close();
}

QString CUiStringTable::GetAt(int n) const {
    if (n < 0 || n >= m_texts.size()) {
        return {};
    }
    return m_texts.at(n);
}

// A number outside the loaded range is ignored; the table never grows here.
void CUiStringTable::SetAt(int n, const QString& text) {
    if (n >= 0 && n < m_texts.size()) {
        m_texts[n] = text;
    }
}

CUiStringTable& CUiStringTable::Instance() {
    static CUiStringTable table;
    return table;
}

QString UiText(int n) {
    return CUiStringTable::Instance().GetAt(n);
}
