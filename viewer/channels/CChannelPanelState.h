// What the selected-channel panel (dialog 394) shows and sends, without its
// widgets: the three lists with their selections, the four value statics,
// the codec radio value, which view is up (read-only statics, editable lists
// or the mixed view), and the look of its ten action buttons. CChannelPanelDlg
// draws it; tests read it directly.
//
// The panel follows the selected live tile: each refresh, format and codec
// notice rewrites the values, and the tile's model decides what can be
// changed. A change made by the operator goes to the device of the tile's
// own session (never to a server picked in the tree meanwhile).
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class CInfoServer;
class CServerSession;
class IChannelCalls;
class IChannelTile;

class CChannelPanelState {
public:
    static constexpr int kButtons = 10;
    enum ButtonIndex {
        kInfo,
        kKeyFrames,
        kRecord,
        kPtz,
        kCameraMenu,
        kPause,
        kDoubleSize,
        kSnapshot,
        kPrint,
        kInvert,
    };
    // One action button: its id, the channel action (and flag) it runs, its
    // place in the panel, its bitmaps (normal / pressed or on / disabled) and
    // its tooltip text.
    struct ButtonSpec {
        int id;
        int action;
        int flag;
        int x, y;
        unsigned normal, pressed, disabled;
        int tooltip;
    };
    static const std::array<ButtonSpec, kButtons>& Buttons();
    static constexpr int kButtonSize = 32;

    // Value statics, labels, radios and lists.
    enum ControlId {
        kStaticResolution = 1156,
        kStaticFrameRate = 1158,
        kStaticBitrate = 1165,
        kStaticMode = 1178,
        kLabelMode = 1177,
        kLabelResolution = 1155,
        kLabelFrameRate = 1157,
        kLabelBitrate = 1164,
        kRadioMpeg4 = 1013,
        kRadioJpeg = 1014,
        kListResolution = 1015,
        kListFrameRate = 1016,
        kListBitrate = 1042,
    };

    // Read-only: statics only. Editable: lists and radios only. Mixed: the
    // frame-rate list, the other values as statics.
    enum class View { ReadOnly, Editable, Mixed };

    struct ButtonLook {
        bool enabled = false;
        // The bitmap drawn at rest: the pressed one while a state is on.
        unsigned normal = 0;
    };

    struct VideoSettings {
        std::uint8_t codec = 1;
        std::uint8_t resolution = 2;
        std::uint8_t frameRate = 1;
        std::uint8_t bitrate = 0;
        bool operator==(const VideoSettings&) const = default;
    };

    // Where the panel finds the selection, the sessions and the server list.
    struct Sources {
        std::function<IChannelTile*()> selectedLive;
        std::function<IChannelTile*()> selectedGate;
        std::function<CServerSession*()> currentSession;
        // A tab's session (the selected tile's own session is looked up by
        // the tile's session index).
        std::function<CServerSession*(int tab)> session;
        std::function<std::vector<CInfoServer*>()> servers;
    };

    CChannelPanelState(Sources sources, IChannelCalls* calls);

    // The first look: frame rate " 1 fps / 1 sec", resolution CIF, codec
    // MPEG-4, bit rate "-", the read-only view, every control disabled.
    void Init();

    void Refresh();
    void EnableControls(bool enable);
    void ShowFormat(int resolution, int frameRate);
    void ShowCodec(int bitrate, int codec);
    void ShowModel(std::uint16_t model, std::uint8_t caps);

    // The operator's choices (list items, radio value); each sends the
    // settings at once. False when nothing was sent.
    bool ChooseResolution(int item);
    bool ChooseFrameRate(int item);
    bool ChooseBitrate(int item);
    bool ChooseCodec(int radio);
    // The settings the current choices stand for.
    VideoSettings Settings() const;
    // Sends Settings() to the selected live tile's device.
    bool Apply();

    // Called after every change of what the panel shows.
    void SetChangedHook(std::function<void()> hook) { m_changed = std::move(hook); }

    // --- what the panel shows ---
    View GetView() const { return m_view; }
    static QStringList FrameRateItems();
    static QStringList BitrateItems();
    static QStringList InitialResolutionItems();
    const QStringList& ResolutionItems() const { return m_resolutionItems; }
    int ResolutionSelection() const { return m_nResolutionSel; }
    int FrameRateSelection() const { return m_nFrameRateSel; }
    int BitrateSelection() const { return m_nBitrateSel; }
    int CodecRadio() const { return m_nCodecRadio; }
    int PalFlag() const { return m_nPal; }
    // The text of a value static (1156, 1158, 1165, 1178).
    QString StaticText(int id) const;
    bool ListsEnabled() const { return m_bListsEnabled; }
    const ButtonLook& Button(int index) const { return m_buttons[static_cast<std::size_t>(index)]; }
    // Shown or hidden by the view: lists, radios and value statics.
    bool IsControlShown(int id) const;

    IChannelTile* RememberedLive() const { return m_pLive; }
    IChannelTile* RememberedGate() const { return m_pGate; }
    // Whether the last refresh found the selected live tile with video.
    bool ShowsLiveVideo() const { return m_bShowsLiveVideo; }

private:
    void Changed();
    void SetView(View view);
    void ShowState(int index, bool on);
    void SetButtonEnabled(int index, bool enabled);

    Sources m_sources;
    IChannelCalls* m_pCalls;
    std::function<void()> m_changed;
    IChannelTile* m_pLive = nullptr;
    IChannelTile* m_pGate = nullptr;
    View m_view = View::ReadOnly;
    QStringList m_resolutionItems;
    int m_nResolutionSel = 3;
    int m_nFrameRateSel = 0;
    int m_nBitrateSel = 0;
    int m_nCodecRadio = 0;
    int m_nPal = 0;
    QString m_strResolution;
    QString m_strFrameRate;
    QString m_strBitrate;
    QString m_strMode;
    bool m_bListsEnabled = false;
    bool m_bShowsLiveVideo = false;
    std::array<ButtonLook, kButtons> m_buttons{};
};
