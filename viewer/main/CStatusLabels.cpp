/*
 * Decides which of the five label texts a notice may change. SetStatus and Reset overwrite all
 * five; the two update calls never touch the name, and in full screen they leave the mode texts
 * alone as well.
 */
#include "viewer/main/CStatusLabels.h"

#include "viewer/main/LayoutGeometry.h"

void CStatusLabels::SetStatus(const QString& name, const QString& time, const QString& text1,
                              const QString& text2) {
    m_texts[kName] = name;
    m_texts[kTime] = time;
    m_texts[kNow] = QStringLiteral("00:00:00");
    m_texts[kText1] = text1;
    m_texts[kText2] = text2;
    if (!time.isEmpty()) {
        m_strLastStatusTime = time.mid(kxlayout::kStatusTimeFrom, kxlayout::kStatusTimeLength);
    }
}

void CStatusLabels::Reset(const std::array<QString, 5>& texts) {
    m_texts = texts;
    m_strLastStatusTime.clear();
}

void CStatusLabels::UpdateStatus(int flag, const QString& time, const QString& now,
                                 const QString& text1, const QString& text2) {
    // A flag of -1 skips both times. A time equal to the last one is not written, so the longer
    // text from SetStatus stays until the time moves on.
    if (flag != -1) {
        if (time != m_strLastStatusTime) {
            m_strLastStatusTime = time;
            m_texts[kTime] = time;
        }
        if (!m_bFullScreen) {
            m_texts[kNow] = now;
        }
    }
    SetTexts(text1, text2);
}

void CStatusLabels::SetStatusTimes(const QString& time, const QString& now, const QString& text1,
                                   const QString& text2) {
    // One non-empty time is enough to write both, so the other label can go blank.
    if (!time.isEmpty() || !now.isEmpty()) {
        m_texts[kTime] = time;
        m_texts[kNow] = now;
    }
    SetTexts(text1, text2);
}

void CStatusLabels::SetTexts(const QString& text1, const QString& text2) {
    if (m_bFullScreen) {
        return;
    }
    if (!text1.isEmpty()) {
        m_texts[kText1] = text1;
    }
    if (!text2.isEmpty()) {
        m_texts[kText2] = text2;
    }
}
