/*
 * Draws a row of blocks that either bounces one lit block or fills up to a position. Recalc turns
 * the control's size, block count and padding into a block size; PlanBlocks and PlanText turn that
 * and the position into plain coordinates, which paintEvent hands to the virtual Draw methods. In
 * busy mode a timer calls StepIt, which moves the position and asks for a repaint. Posted notices
 * reach the same setters through event, so their limits hold on both ways in.
 */
#include "uictrl/CKCBusyProgressCtrl.h"

#include "uictrl/GuiTickTimer.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

CKCBusyProgressCtrl::CKCBusyProgressCtrl(int numSteps, int curPos, QWidget* parent)
    : QWidget(parent),
      m_nNumSteps(std::max(1, numSteps)),
      m_nPos(curPos),
      m_colBkg(platform::QColorToColorref(QApplication::palette().color(QPalette::Button))) {
    // Qt no longer clears the widget before a paint, so DrawBackground, or an override of it, has
    // to cover the whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The steps run on the GUI thread and stop with the control.
    m_ownTimer = std::make_unique<GuiTickTimer>();
    m_stepTimer = m_ownTimer.get();
}

void CKCBusyProgressCtrl::SetStepTimer(platform::TickTimer* timer) {
    // Must come before the switch, or the old timer would keep stepping the bar. The bar stays
    // stopped until the next Start.
    End();
    m_stepTimer = timer != nullptr ? timer : m_ownTimer.get();
}

bool CKCBusyProgressCtrl::IsRunning() const {
    return m_stepTimer->IsRunning();
}

CKCBusyProgressCtrl::~CKCBusyProgressCtrl() {
    // The step callback holds this object's address, and a host's timer outlives the bar.
    End();
}

bool CKCBusyProgressCtrl::Create(QWidget* parent, const QRect& rect, int id) {
    setParent(parent);
    setObjectName(QStringLiteral("ctl_%1").arg(id));
    setWindowTitle(QStringLiteral("BusyProgressCtrl"));
    setGeometry(rect);
    // Kept in the control's own coordinates, whereas the rect passed in is relative to the parent.
    m_rect = QRect(QPoint(0, 0), rect.size());
    Recalc();
    return true;
}

void CKCBusyProgressCtrl::SetNumSteps(int steps) {
    // A bar of no blocks would divide by zero; one block is the least.
    m_nNumSteps = std::max(1, steps);
    Recalc();
}

void CKCBusyProgressCtrl::SetCurPos(int pos) {
    m_nPos = pos;
    update();
}

void CKCBusyProgressCtrl::SetInterBlockPadding(int padding) {
    m_nIBPadding = std::max(0, padding);
    Recalc();
}

void CKCBusyProgressCtrl::SetSpeed(int ms) {
    m_nSpeed = std::max(1, ms);
    // A running timer keeps the interval it was started with, so it is started anew.
    if (IsRunning()) {
        Start();
    }
}

void CKCBusyProgressCtrl::SetRange(int lower, int upper) {
    m_nLower = lower;
    m_nUpper = upper;
}

void CKCBusyProgressCtrl::GetRange(int& lower, int& upper) const {
    lower = m_nLower;
    upper = m_nUpper;
}

void CKCBusyProgressCtrl::SetBlink(int blink) {
    m_nBlink = blink;
    update();
}

void CKCBusyProgressCtrl::SetTextShow(int show) {
    m_nShowText = show;
    update();
}

void CKCBusyProgressCtrl::SetColBkg(platform::COLORREF c) {
    m_colBkg = c;
    update();
}
void CKCBusyProgressCtrl::SetColBlockFace(platform::COLORREF c) {
    m_colBlockFace = c;
    update();
}
void CKCBusyProgressCtrl::SetColBlockEdge(platform::COLORREF c) {
    m_colBlockEdge = c;
    update();
}
void CKCBusyProgressCtrl::SetColBlockFaceHi(platform::COLORREF c) {
    m_colBlockFaceHi = c;
    update();
}
void CKCBusyProgressCtrl::SetColBlockEdgeHi(platform::COLORREF c) {
    m_colBlockEdgeHi = c;
    update();
}

void CKCBusyProgressCtrl::Recalc() {
    if (m_rect.isEmpty()) {
        m_rect = rect();
    }
    // Each block, the last included, is followed by one padding. With 200 pixels, 10 blocks and
    // padding 1 a block is (200 - 10) / 10 = 19 wide. Padding that uses up the width gives 0, not
    // a negative size.
    const double width = m_rect.width() - m_nNumSteps * m_nIBPadding;
    m_dBlockWidth = std::max(0.0, width / m_nNumSteps);
    m_dBlockHeight = m_rect.height();
    update();
}

void CKCBusyProgressCtrl::SetMode(int mode) {
    // Stops the timer even when the mode is unknown and therefore ignored. Going back to busy mode
    // needs a new Start.
    End();
    if (mode == kBusy || mode == kProgress) {
        m_nMode = mode;
    }
}

void CKCBusyProgressCtrl::StepIt() {
    if (m_nMode == kBusy) {
        // Turns round at the ends: of 10 blocks, position 9 sets the step to -1 and moves to 8. A
        // position set beyond the end is pulled back, 20 becoming 19 and then 9. With one block
        // both tests hold and the clamp keeps 0.
        const int last = m_nNumSteps - 1;
        if (m_nPos >= last) {
            m_nStep = -1;
        }
        if (m_nPos <= 0) {
            m_nStep = 1;
        }
        // A one-block bar keeps its only block lit instead of running off.
        m_nPos = std::clamp(m_nPos + m_nStep, 0, last);
    } else {
        // Not limited here; FillBlocks limits the drawn fill instead.
        ++m_nPos;
    }
    update();
}

void CKCBusyProgressCtrl::Reset() {
    m_nPos = 0;
    m_nStep = 1;
    update();
}

void CKCBusyProgressCtrl::Start() {
    // Only the busy mode runs by timer; a progress bar moves when the host calls StepIt or
    // SetCurPos.
    if (m_nMode != kBusy) {
        return;
    }
    End();
    m_stepTimer->Start(static_cast<unsigned>(m_nSpeed), [this] { StepIt(); });
}

void CKCBusyProgressCtrl::End() {
    m_stepTimer->Stop();
}

double CKCBusyProgressCtrl::FillBlocks() const {
    // Measured from the lower end; an empty or inverted range fills nothing.
    if (m_nUpper <= m_nLower) {
        return 0.0;
    }
    // Position 25 in 0 to 100 with 10 blocks gives 2.5. Converting before subtracting keeps a very
    // wide range from overflowing int.
    const double f = (static_cast<double>(m_nPos) - m_nLower) /
                     (static_cast<double>(m_nUpper) - m_nLower) * m_nNumSteps;
    return std::clamp(f, 0.0, static_cast<double>(m_nNumSteps));
}

std::vector<CKCBusyProgressCtrl::BlockPlan> CKCBusyProgressCtrl::PlanBlocks() const {
    std::vector<BlockPlan> blocks;
    blocks.reserve(static_cast<std::size_t>(m_nNumSteps));
    const double f = FillBlocks();
    // A fill of 2.5 with blocks 19 wide means 2 full blocks and int(0.5 * 19) = 9 pixels of the
    // third.
    const int full = static_cast<int>(f);
    const int partial = static_cast<int>((f - full) * m_dBlockWidth);
    // Stays fractional so that rounding errors do not add up; edges are cut to whole pixels one by
    // one. For 100 pixels, 7 blocks and padding 1 the lefts are 0, 14, 28, 42, 57, and the fourth
    // block is 14 wide where the first three are 13.
    double x = 0;
    for (int i = 0; i < m_nNumSteps; ++i) {
        BlockPlan b;
        b.left = static_cast<int>(x);
        b.right = static_cast<int>(x + m_dBlockWidth);
        if (m_nMode == kBusy) {
            b.hilite = i == m_nPos;
        } else {
            b.hilite = i < full;
            if (i == full && partial != 0) {
                // Starts inside the left edge line and stops before the right one. A third block
                // at 40 to 59 with 9 pixels filled gets 40 + 1 + 9 = 50.
                b.partialRight = std::min(b.left + 1 + partial, b.right - 1);
            }
        }
        blocks.push_back(b);
        x += m_dBlockWidth + m_nIBPadding;
    }
    return blocks;
}

CKCBusyProgressCtrl::TextPlan CKCBusyProgressCtrl::PlanText(
    const std::vector<BlockPlan>& blocks) const {
    TextPlan plan;
    // Only a one-block bar has a text; otherwise the plan comes back with shown false.
    if (m_nNumSteps != 1 || m_nShowText == 0 || blocks.empty()) {
        return plan;
    }
    plan.shown = true;
    const BlockPlan& b = blocks.front();
    // Becomes the x where the fill ends: the left for an empty block, the partial edge, or the
    // right for a full one.
    int edge = b.left;
    if (b.partialRight != 0) {
        edge = b.partialRight;
    } else if (b.hilite) {
        edge = b.right;
    }
    // Cut down to a whole percent; an empty or inverted range counts as 0, as in FillBlocks.
    const int p = m_nUpper > m_nLower ? static_cast<int>((static_cast<double>(m_nPos) - m_nLower) *
                                                         100.0 / (m_nUpper - m_nLower))
                                      : 0;
    const int total = m_rect.isEmpty() ? width() : m_rect.width();
    // The text goes into the larger part: at 30 it reads "70% Free" to the right of the fill, at
    // 80 "80% Use" inside it. 50 still counts as free, 51 as used.
    if (p < 51) {
        plan.text = QString::asprintf("%d%% Free", 100 - p);
        plan.color = 0xFFFFFF;
        plan.left = edge;
        plan.right = total;
    } else {
        plan.text = QString::asprintf("%d%% Use", p);
        // Blink only selects this other colour; no timer here switches it on and off.
        plan.color = m_nBlink != 0 ? 0x0000FFu : m_colBlockFace;
        plan.left = 0;
        plan.right = edge;
    }
    return plan;
}

bool CKCBusyProgressCtrl::event(QEvent* e) {
    // Null means an ordinary Qt event, which goes to the base class, as do notices with an unknown
    // number.
    platform::NoticeEvent* n = platform::AsNotice(e);
    if (n == nullptr) {
        return QWidget::event(e);
    }
    const int w = static_cast<int>(n->WParam());
    switch (n->Message()) {
        case WM_BUSY_SETNUMSTEPS:
            SetNumSteps(w);
            break;
        case WM_BUSY_SETCURPOS:
            SetCurPos(w);
            break;
        case WM_BUSY_SETIBPAD:
            SetInterBlockPadding(w);
            break;
        case WM_BUSY_SETSPEED:
            SetSpeed(w);
            break;
        case WM_BUSY_SETRANGE:
            // The lower end comes in WParam, the upper in LParam.
            SetRange(w, static_cast<int>(n->LParam()));
            break;
        case WM_BUSY_SETMODE:
            SetMode(w);
            break;
        case WM_BUSY_START:
            Start();
            break;
        case WM_BUSY_END:
            End();
            break;
        case WM_BUSY_STEPIT:
            StepIt();
            break;
        default:
            return QWidget::event(e);
    }
    return true;
}

void CKCBusyProgressCtrl::resizeEvent(QResizeEvent* e) {
    m_rect = QRect(QPoint(0, 0), e->size());
    QWidget::resizeEvent(e);
}

void CKCBusyProgressCtrl::DrawBackground(QPainter& painter, const QRect& r) {
    painter.fillRect(r, platform::ColorrefToQColor(m_colBkg));
}

void CKCBusyProgressCtrl::DrawBlock(QPainter& painter, const QRect& r) {
    // The edge colour fills the whole block and the face then covers all but a one-pixel border.
    painter.fillRect(r, platform::ColorrefToQColor(m_colBlockEdge));
    painter.fillRect(r.adjusted(1, 1, -1, -1), platform::ColorrefToQColor(m_colBlockFace));
}

void CKCBusyProgressCtrl::DrawHiliteBlock(QPainter& painter, const QRect& r) {
    painter.fillRect(r, platform::ColorrefToQColor(m_colBlockEdgeHi));
    painter.fillRect(r.adjusted(1, 1, -1, -1), platform::ColorrefToQColor(m_colBlockFaceHi));
}

void CKCBusyProgressCtrl::DrawPartialBlock(QPainter& painter, const QRect& r) {
    // Has no border of its own: the caller passes a rect already inside the block's edge.
    painter.fillRect(r, platform::ColorrefToQColor(m_colBlockFaceHi));
}

void CKCBusyProgressCtrl::paintEvent(QPaintEvent*) {
    if (m_dBlockWidth <= 0) {
        Recalc();
    }
    QPainter painter(this);
    DrawBackground(painter, rect());
    const int height = static_cast<int>(m_dBlockHeight);
    const std::vector<BlockPlan> blocks = PlanBlocks();
    for (const BlockPlan& b : blocks) {
        // The plan's right is exclusive, so the plain difference is the width.
        const QRect r(b.left, 0, b.right - b.left, height);
        if (b.hilite) {
            DrawHiliteBlock(painter, r);
        } else {
            DrawBlock(painter, r);
        }
        // Painted after DrawBlock, over the unlit face; height - 2 spares the top and bottom edge
        // lines.
        if (b.partialRight != 0) {
            DrawPartialBlock(painter,
                             QRect(b.left + 1, 1, b.partialRight - b.left - 1, height - 2));
        }
    }
    // Uses the same plan as the blocks, so the text area meets the fill exactly where it was
    // drawn.
    const TextPlan text = PlanText(blocks);
    if (text.shown && text.right > text.left) {
        painter.setPen(platform::ColorrefToQColor(text.color));
        painter.setFont(font());
        painter.drawText(QRect(text.left, 0, text.right - text.left, height),
                         Qt::AlignCenter | Qt::TextSingleLine, text.text);
    }
}
