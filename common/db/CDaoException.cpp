/*
 * Keeps a UTF-8 copy so that what() can return a lasting pointer.
 */
#include "common/db/CDaoException.h"

CDaoException::CDaoException(int nCode, const QString& strDescription)
    : m_nCode(nCode), m_strDescription(strDescription), m_utf8(strDescription.toStdString()) {}
