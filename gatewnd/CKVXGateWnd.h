// The gateway video window of one tile. It has no connection of its own:
// its host hands it each compressed frame (DrawRawImage), which it decodes
// through Zentrel and shows at once. It draws its selection border, tells
// its parent of clicks (WM_GATE_CLICK), can be paused or inverted, copies
// its picture for printing and saves captioned JPEG snapshots.
#pragma once

#include "gatewnd/CGatePicture.h"
#include "gatewnd/GateNotices.h"
#include "gatewnd/GatvoExport.h"
#include "platform/colorref.h"
#include "platform/notice.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class GATVO_API CKVXGateWnd : public QWidget {
public:
    // Border states.
    static constexpr int kFramePlain = 0;
    static constexpr int kFrameSelected = 1;
    static constexpr int kFrameState2 = 2;

    CKVXGateWnd();
    // parent receives WM_GATE_CLICK. settingsFile is an INI file in place
    // of the user's profile (tools and tests).
    CKVXGateWnd(const QString& programFolder, QWidget* parent,
                const QString& settingsFile = QString());
    ~CKVXGateWnd() override;

    // Makes the window: place and size inside the parent, its id, and the
    // snapshot folder (OnCreate). The frame buffer waits for the first frame
    // (a viewer makes 80 tiles and shows few of them, if any).
    bool Create(int x, int y, int cx, int cy, int id);

    void CHConnect(int channel);
    void CHDisconnect();
    // Closes the decoder and frees the frame buffer; the tile then decodes,
    // copies and saves nothing.
    void CHClose();
    // The tab that showed this tile closed: the decoder and the frame buffer
    // are given back, and the next frame takes them anew. Until then the tile
    // shows no picture and copies and saves nothing.
    void ReleasePicture();
    void InitView(int x, int y, int cx, int cy, int imageWidth, int imageHeight, int mode);
    void SetShowRect(int x, int y, int cx, int cy);

    // Decodes and shows one frame unless paused; the data stays the caller's.
    void DrawRawImage(std::uint32_t length, short value, const std::uint8_t* data);
    void SetPause(bool pause) { m_bPause = pause; }
    bool GetPause() const { return m_bPause; }
    void SetInvert(bool invert) { m_picture.SetInvert(invert); }
    bool GetInvert() const { return m_picture.Invert(); }

    void SelectChannel();
    void DeselectChannel();
    void LButtonUP();
    void OnContextMenu();

    // The stored picture, top row first (360 x 243 x 3 bytes); nothing
    // without a frame buffer.
    void CopyFrameImage(std::uint8_t* destination);
    // Writes a captioned snapshot; the file written, or empty.
    QString SaveJpeg();

    int Channel() const { return m_nChannel; }
    int FrameState() const { return m_nFrameState; }
    bool IsDisconnected() const { return m_bDisconnected; }
    const QString& Caption() const { return m_strCaption; }
    const QString& JpegFolder() const { return m_strJpegFolder; }
    const CGatePicture& Picture() const { return m_picture; }
    platform::COLORREF BorderColor() const;

    // Border colours: selected, state 2, and one that is never drawn.
    platform::COLORREF m_crSelect = 0xFFFF;
    platform::COLORREF m_crState2 = 0xFF00;
    platform::COLORREF m_crThird = 0xFF;

protected:
    void OnCreate();
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void PostToParent(platform::LPARAM lParam);

    bool m_bPause = false;
    bool m_bDisconnected = false;
    bool m_bClosed = false;  // CHClose: no frame buffer is taken again
    bool m_bFlags[4] = {false, false, false, false};
    QPointer<QObject> m_pParent;
    CGatePicture m_picture;
    QString m_strProgramFolder;
    QString m_strSettingsFile;
    QString m_strJpegFolder;
    QString m_strCaption = QStringLiteral("CH x");
    bool m_bButtonDown = false;
    int m_nX = 0;
    int m_nY = 0;
    int m_nCX = 0;
    int m_nCY = 0;
    int m_nChannel = 0;
    int m_nFrameState = kFramePlain;
};
