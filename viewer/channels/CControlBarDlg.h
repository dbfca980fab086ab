// The control bar (dialog 140) along the bottom of the video area. Live
// face: 16 channel buttons with their number captions (a click selects that
// channel's tile; a channel with an event blinks) and four relay buttons.
// Playback face: four speed buttons, six playback buttons and the
// record-time bar of the played file. What it does lives in
// CControlBarModel; this dialog shows it.
#pragma once

#include "platform/tick_timer.h"
#include "viewer/channels/CControlBarModel.h"
#include "viewer/channels/IControlBar.h"

#include <QDialog>

#include <map>
#include <memory>

class CSkinButton;
class CTimeLabel;
class IControlBarOwner;
class QLabel;

class CControlBarDlg : public QDialog, public IControlBar {
    Q_OBJECT
public:
    enum { IDD = 140 };
    static constexpr int kBlinkTimerId = CControlBarModel::kBlinkTimerId;
    static constexpr unsigned kTimeBarColour = 0xDCBEA0;

    // owner: the main window's side (not owned). timer: the blink timer; a
    // GUI timer when null.
    explicit CControlBarDlg(IControlBarOwner* owner, QWidget* parent = nullptr,
                            std::unique_ptr<platform::TickTimer> timer = nullptr);
    ~CControlBarDlg() override;

    // --- IControlBar ---
    void SetBarWidth(int width) override;
    void SetLiveMode(std::uint8_t live, std::uint8_t enable) override;
    void EnableChannelButtons(std::uint8_t enable, int count) override;
    void SetChannelMask(int first, int perPage, std::uint16_t mask) override;
    void ShowPage(int first, int perPage, int count) override;
    void SetChannelEvent(std::uint8_t state, int channel) override;
    void StopEventBlink() override;
    void ResetChannelButtons() override;
    void EnableRelayButtons(bool enable) override;
    void SetSpeed(int speed) override;
    void SetPlayMode(int mode) override;
    void ResumePlay(std::uint8_t resume) override;
    void StartPlay() override;
    void ResetSpeed() override;
    void EnablePlayButtons(std::uint8_t enable) override;
    int Speed() const override { return m_model.Speed(); }
    int PlayMode() const override { return m_model.PlayMode(); }
    void InitRecordTime() override;
    void SetRecordTime(const std::uint8_t* map) override;
    void SetRecordPosition(int second) override;

    const CControlBarModel& Model() const { return m_model; }
    CSkinButton* Button(int id) const;
    CTimeLabel* TimeBar() const { return m_pTimeBar; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override {}

private:
    void OnInitDialog();
    void Apply(int id);

    std::unique_ptr<platform::TickTimer> m_pTimer;
    CControlBarModel m_model;
    QLabel* m_pBackground = nullptr;
    CTimeLabel* m_pTimeBar = nullptr;
    std::map<int, QLabel*> m_labels;
    std::map<int, CSkinButton*> m_buttons;
    // The bitmaps each button was last given, so a change of state alone
    // does not load them again.
    std::map<int, kxbar::Look> m_applied;
    int m_nRecordSecond = -1;
};
