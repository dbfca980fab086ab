// What the five status labels (1138 server name, 1139 search time, 1140
// current time, 1141 recording or mode text, 1142 play state) show, kept
// apart from the labels so the rules can be checked without widgets. The
// main window copies the texts into its labels after every change.
#pragma once

#include <QString>

#include <array>

class CStatusLabels {
public:
    static constexpr int kFirstId = 1138;
    enum Label { kName = 0, kTime = 1, kNow = 2, kText1 = 3, kText2 = 4 };

    void SetStatus(const QString& name, const QString& time, const QString& text1,
                   const QString& text2);
    void UpdateStatus(int flag, const QString& time, const QString& now, const QString& text1,
                      const QString& text2);
    void SetStatusTimes(const QString& time, const QString& now, const QString& text1,
                        const QString& text2);

    // All five texts at once (a tab that plays nothing shows the labels'
    // own captions); the last status time is forgotten.
    void Reset(const std::array<QString, 5>& texts);

    // Outside full screen only the time labels and mode texts change.
    void SetFullScreen(bool fullScreen) { m_bFullScreen = fullScreen; }

    const QString& Text(int label) const { return m_texts[static_cast<std::size_t>(label)]; }
    const QString& LastStatusTime() const { return m_strLastStatusTime; }

private:
    void SetTexts(const QString& text1, const QString& text2);

    std::array<QString, 5> m_texts;
    QString m_strLastStatusTime;
    bool m_bFullScreen = false;
};
