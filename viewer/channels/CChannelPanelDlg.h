// The selected-channel panel (dialog 394): a child of the main window in its
// panel area that shows the selected tile's codec, resolution, frame rate and
// bit rate, lets the operator change them on the device, and carries the ten
// channel action buttons. What it shows is CChannelPanelState; this class
// only draws it and hands on the operator's choices.
#pragma once

#include "viewer/channels/CChannelPanelState.h"

#include <QDialog>

#include <array>
#include <functional>

class CSkinButton;
class CTalvekStatic;
class QButtonGroup;
class QComboBox;
class QLabel;
class QRadioButton;

class CChannelPanelDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 394 };
    static constexpr int kWidth = 189;
    static constexpr int kHeight = 261;

    // parent: the panel area's place in the main window.
    CChannelPanelDlg(CChannelPanelState::Sources sources, IChannelCalls* calls,
                     QWidget* parent = nullptr);
    ~CChannelPanelDlg() override;

    // Where the action buttons go (channel action, flag).
    void SetActionHandler(std::function<void(int, int)> handler) {
        m_onAction = std::move(handler);
    }

    CChannelPanelState& State() { return m_state; }
    void Refresh() { m_state.Refresh(); }
    void ShowFormat(int resolution, int frameRate) { m_state.ShowFormat(resolution, frameRate); }
    void ShowCodec(int bitrate, int codec) { m_state.ShowCodec(bitrate, codec); }
    void ShowModel(std::uint16_t model, std::uint8_t caps) { m_state.ShowModel(model, caps); }

    CSkinButton* ActionButton(int index) const {
        return m_pButton[static_cast<std::size_t>(index)];
    }

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Esc never closes the panel.
    void reject() override {}

private:
    void CreateControls();
    // Brings every control in line with the state.
    void Sync();

    CChannelPanelState m_state;
    std::function<void(int, int)> m_onAction;
    std::array<CTalvekStatic*, 4> m_pStatic{};
    std::array<QLabel*, 4> m_pLabel{};
    QComboBox* m_pResolution = nullptr;
    QComboBox* m_pFrameRate = nullptr;
    QComboBox* m_pBitrate = nullptr;
    QRadioButton* m_pMpeg4 = nullptr;
    QRadioButton* m_pJpeg = nullptr;
    QButtonGroup* m_pCodec = nullptr;
    std::array<CSkinButton*, CChannelPanelState::kButtons> m_pButton{};
};
