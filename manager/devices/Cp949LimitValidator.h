// An edit limit in CP949 bytes: input that would take the text past the
// limit is refused whole, so a two-byte character is never cut.
#pragma once

#include <QValidator>

class Cp949LimitValidator : public QValidator {
public:
    Cp949LimitValidator(int maxBytes, QObject* parent);
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    int m_nMaxBytes;
};
