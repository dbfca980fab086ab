/*
 * Both overrides rest on LimitCp949: validate accepts text that comes back at its full length, and
 * fixup replaces the text with the shortened form.
 */
#include "manager/devices/Cp949LimitValidator.h"

#include "manager/devices/ServerEntryCheck.h"

Cp949LimitValidator::Cp949LimitValidator(int maxBytes, QObject* parent)
    : QValidator(parent), m_nMaxBytes(maxBytes) {}

QValidator::State Cp949LimitValidator::validate(QString& input, int& pos) const {
    (void)pos;
    return LimitCp949(input, m_nMaxBytes).size() == input.size() ? Acceptable : Invalid;
}

void Cp949LimitValidator::fixup(QString& input) const {
    input = LimitCp949(input, m_nMaxBytes);
}
