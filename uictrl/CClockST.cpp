/*
 * Start stores the three bitmaps, reads the time once and sets a 1000 ms timer. Each tick calls
 * Refresh, which splits the time into m_digits and asks for a repaint; paintEvent then builds the
 * picture afresh through Compose. The timer's running state is the only sign that the clock has
 * started, and it selects between clock and plain label painting.
 */
#include "uictrl/CClockST.h"

#include "uictrl/GuiTickTimer.h"
#include "uictrl/UtrixSupport.h"

#include <QPainter>

namespace {

constexpr int kSmallW = 8;
constexpr int kSmallH = 13;
constexpr int kBigW = 11;
constexpr int kBigH = 17;

// The strip holds the digits side by side from 0, so a small 7 is cut from x = 7 * 8 = 56.
void CopyDigit(QPainter& painter, const QImage& strip, int digitWidth, int digitHeight, int digit,
               int x, int y) {
    painter.drawImage(QPoint(x, y), strip, QRect(digit * digitWidth, 0, digitWidth, digitHeight));
}

}  // namespace

CClockST::CClockST(QWidget* parent) : QLabel(parent) {
    m_now = [] { return QDateTime::currentDateTime(); };
    m_ownTimer = std::make_unique<GuiTickTimer>();
    m_timer = m_ownTimer.get();
}

bool CClockST::IsRunning() const {
    return m_timer->IsRunning();
}

// The old timer stops before the switch so that two never tick at once, and a running clock
// carries on with the new one. Null goes back to the owned timer.
void CClockST::SetTimer(platform::TickTimer* timer) {
    const bool running = IsRunning();
    m_timer->Stop();
    m_timer = timer != nullptr ? timer : m_ownTimer.get();
    if (running) {
        m_timer->Start(1000, [this] { Refresh(); });
    }
}

CClockST::~CClockST() {
    // The callback captures this, and a timer set from outside can outlive the clock, so it must
    // stop here.
    m_timer->Stop();
    Clean();
}

void CClockST::Clean() {
    m_background = QImage();
    m_bigDigits = QImage();
    m_smallDigits = QImage();
}

std::uint32_t CClockST::Start(unsigned backgroundId, unsigned bigDigitsId, unsigned smallDigitsId,
                              int dateOrder) {
    if (IsRunning()) {
        return 0;
    }
    return Start(utrix::LoadBitmapResource(backgroundId), utrix::LoadBitmapResource(bigDigitsId),
                 utrix::LoadBitmapResource(smallDigitsId), dateOrder);
}

std::uint32_t CClockST::Start(const QImage& background, const QImage& bigDigits,
                              const QImage& smallDigits, int dateOrder) {
    if (IsRunning()) {
        return 0;
    }
    if (background.isNull() || bigDigits.isNull() || smallDigits.isNull()) {
        Clean();
        return 1;
    }
    m_background = background.convertToFormat(QImage::Format_RGB32);
    m_bigDigits = bigDigits;
    m_smallDigits = smallDigits;
    m_dateOrder = dateOrder;
    resize(m_background.size());
    // Fills the digits at once; otherwise the first second would show zeros.
    Refresh();
    m_timer->Start(1000, [this] { Refresh(); });
    return 0;
}

void CClockST::Refresh() {
    const QDateTime now = m_now();
    const QDate d = now.date();
    const QTime t = now.time();
    const QString date = m_dateOrder == 1
                             ? QString::asprintf("%02d-%02d-%04d", d.month(), d.day(), d.year())
                             : QString::asprintf("%02d-%02d-%04d", d.day(), d.month(), d.year());
    const QString time = QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
    std::size_t k = 0;
    // Separators are skipped: day first, 05-03-2024 14:07:09 gives 0 5 0 3 2 0 2 4 in slots 0 to 7
    // and 1 4 0 7 0 9 in 8 to 13.
    for (const QString& s : {date, time}) {
        for (const QChar c : s) {
            if (c.isDigit() && k < m_digits.size()) {
                m_digits[k++] = c.digitValue();
            }
        }
    }
    update();
}

QImage CClockST::Compose() const {
    // Painting on the copy detaches it, so m_background stays free of digits for the next call.
    QImage out = m_background;
    if (out.isNull()) {
        return out;
    }
    QPainter painter(&out);
    const auto& g = m_digits;
    // Date: the year's last two digits, the second field, the first field.
    const int smallX[6] = {7, 17, 37, 47, 67, 77};
    const int smallDigit[6] = {g[6], g[7], g[2], g[3], g[0], g[1]};
    for (int i = 0; i < 6; ++i) {
        CopyDigit(painter, m_smallDigits, kSmallW, kSmallH, smallDigit[i], smallX[i], 3);
    }
    CopyDigit(painter, m_smallDigits, kSmallW, kSmallH, g[12], 70, 26);
    CopyDigit(painter, m_smallDigits, kSmallW, kSmallH, g[13], 80, 26);
    const int bigX[4] = {4, 18, 39, 53};
    const int bigDigit[4] = {g[8], g[9], g[10], g[11]};
    for (int i = 0; i < 4; ++i) {
        CopyDigit(painter, m_bigDigits, kBigW, kBigH, bigDigit[i], bigX[i], 22);
    }
    return out;
}

void CClockST::paintEvent(QPaintEvent* event) {
    if (!IsRunning()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, Compose());
}
