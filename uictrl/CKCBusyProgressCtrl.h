// A row of equal blocks: in busy mode one highlighted block runs back and
// forth; in progress mode the blocks fill from the left up to the position,
// with a partly filled block at the edge. A one-block bar can write its fill
// as a percentage. Stepped by the host or by its own GUI-thread timer.
#pragma once

#include "uictrl/UtrixExport.h"

#include "platform/colorref.h"
#include "platform/notice.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace platform {
class TickTimer;
}

constexpr unsigned WM_BUSY_SETNUMSTEPS = platform::WM_USER + 1;
constexpr unsigned WM_BUSY_SETCURPOS = platform::WM_USER + 2;
constexpr unsigned WM_BUSY_SETIBPAD = platform::WM_USER + 3;
constexpr unsigned WM_BUSY_SETSPEED = platform::WM_USER + 4;
constexpr unsigned WM_BUSY_SETRANGE = platform::WM_USER + 5;
constexpr unsigned WM_BUSY_SETMODE = platform::WM_USER + 6;
constexpr unsigned WM_BUSY_START = platform::WM_USER + 7;
constexpr unsigned WM_BUSY_END = platform::WM_USER + 8;
constexpr unsigned WM_BUSY_STEPIT = platform::WM_USER + 9;

class UTRIX_API CKCBusyProgressCtrl : public QWidget {
    Q_OBJECT

public:
    enum Mode { kBusy = 1, kProgress = 2 };

    // What one paint draws, worked out apart from the painting.
    struct BlockPlan {
        int left = 0;
        int right = 0;  // exclusive
        bool hilite = false;
        int partialRight = 0;  // exclusive right edge of the partial fill, 0 for none
        bool operator==(const BlockPlan&) const = default;
    };
    struct TextPlan {
        bool shown = false;
        QString text;
        platform::COLORREF color = 0;
        int left = 0;
        int right = 0;
    };

    explicit CKCBusyProgressCtrl(int numSteps = 10, int curPos = 0, QWidget* parent = nullptr);
    ~CKCBusyProgressCtrl() override;

    // Places the control in its parent with its control id, then Recalc.
    virtual bool Create(QWidget* parent, const QRect& rect, int id);

    void SetNumSteps(int steps);
    int GetNumSteps() const { return m_nNumSteps; }
    void SetCurPos(int pos);
    int GetCurPos() const { return m_nPos; }
    void SetInterBlockPadding(int padding);
    int GetInterBlockPadding() const { return m_nIBPadding; }
    void SetSpeed(int ms);
    int GetSpeed() const { return m_nSpeed; }
    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    void SetBlink(int blink);
    int GetBlink() const { return m_nBlink; }
    void SetTextShow(int show);
    int GetMode() const { return m_nMode; }
    bool IsRunning() const;
    // The timer that steps a started bar: a GUI-thread timer by default, a
    // timer ticked by hand in tests (not owned: it must outlive the bar).
    void SetStepTimer(platform::TickTimer* timer);

    platform::COLORREF GetColBkg() const { return m_colBkg; }
    void SetColBkg(platform::COLORREF c);
    platform::COLORREF GetColBlockFace() const { return m_colBlockFace; }
    void SetColBlockFace(platform::COLORREF c);
    platform::COLORREF GetColBlockEdge() const { return m_colBlockEdge; }
    void SetColBlockEdge(platform::COLORREF c);
    platform::COLORREF GetColBlockFaceHi() const { return m_colBlockFaceHi; }
    void SetColBlockFaceHi(platform::COLORREF c);
    platform::COLORREF GetColBlockEdgeHi() const { return m_colBlockEdgeHi; }
    void SetColBlockEdgeHi(platform::COLORREF c);

    void Recalc();
    void SetMode(int mode);
    void StepIt();
    void Reset();
    void Start();
    void End();

    double BlockWidth() const { return m_dBlockWidth; }
    std::vector<BlockPlan> PlanBlocks() const;
    TextPlan PlanText(const std::vector<BlockPlan>& blocks) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    virtual void DrawBackground(class QPainter& painter, const QRect& rect);
    virtual void DrawBlock(QPainter& painter, const QRect& rect);
    virtual void DrawHiliteBlock(QPainter& painter, const QRect& rect);
    virtual void DrawPartialBlock(QPainter& painter, const QRect& rect);

private:
    // Progress fill in blocks, 0 to the number of blocks.
    double FillBlocks() const;

    int m_nNumSteps;
    int m_nPos;
    int m_nStep = 1;
    QRect m_rect;
    double m_dBlockWidth = 0;
    double m_dBlockHeight = 0;
    int m_nIBPadding = 1;
    int m_nSpeed = 100;
    int m_nMode = kBusy;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nShowText = 0;
    int m_nBlink = 0;
    platform::COLORREF m_colBkg;
    platform::COLORREF m_colBlockFace = 0xDCBEA0;
    platform::COLORREF m_colBlockEdge = 0x875A32;
    platform::COLORREF m_colBlockFaceHi = 0xFFDCBE;
    platform::COLORREF m_colBlockEdgeHi = 0x875A32;
    std::unique_ptr<platform::TickTimer> m_ownTimer;
    platform::TickTimer* m_stepTimer = nullptr;
};
