// The error of a database operation: the engine's own message, which the
// programs show after the table's error text.
#pragma once

#include <QString>

#include <exception>
#include <string>

class CDaoException : public std::exception {
public:
    CDaoException(int nCode, const QString& strDescription);

    // The engine's result code (SQLITE_*), or 0 for a misuse of a recordset.
    int m_nCode;
    // The text the programs show: the engine's message for the failure.
    QString m_strDescription;

    QString GetErrorMessage() const { return m_strDescription; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    std::string m_utf8;
};
