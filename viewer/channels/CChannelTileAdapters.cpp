/*
 * Lets the channel panel drive live and gateway tiles through one interface. Live and Gate look up
 * an adapter by the tile's address, make one on the first request and bind it to the tile again on
 * every request. The adapter then forwards calls to the tile, which it holds through a QPointer
 * that turns null when the tile is destroyed. The two maps own the adapters; callers get a plain
 * pointer.
 */
#include "viewer/channels/CChannelTileAdapters.h"

#include "gatewnd/CKVXGateWnd.h"
#include "livewnd/tile/CKVXLiveWnd.h"

#include <QPointer>

namespace {

// With client as an ancestor, the position is mapped through all the widgets in between, which
// mapTo allows only for an ancestor. Otherwise it is pos(), relative to the tile's direct parent.
// A null tile gives an empty rectangle.
QRect RectIn(const QWidget* tile, QWidget* client) {
    if (tile == nullptr) {
        return {};
    }
    const QPoint origin = client != nullptr && tile != client && client->isAncestorOf(tile)
                              ? tile->mapTo(client, QPoint(0, 0))
                              : tile->pos();
    return {origin, tile->size()};
}

class LiveAdapter final : public IChannelTile {
public:
    LiveAdapter(CKVXLiveWnd* tile, QWidget* client) : m_tile(tile), m_client(client) {}
    void Bind(CKVXLiveWnd* tile) { m_tile = tile; }
    CLiveTileState* LiveState() override { return m_tile.data(); }
    // The tile's address serves as the number, so it becomes 0 once the tile is destroyed.
    platform::WPARAM NoticeId() const override {
        return reinterpret_cast<platform::WPARAM>(m_tile.data());
    }
    // This and the other forwarding calls need a living tile; LiveState, NoticeId and WindowRect
    // also cope with one that is gone.
    void SetCHCmd(std::uint8_t code, bool flag, int value) override {
        m_tile->SetCHCmd(code, flag, value);
    }
    void RecordStart() override { m_tile->RecordStart(); }
    void RecordEnd() override { m_tile->RecordEnd(); }
    void SelectChannel() override { m_tile->SelectChannel(); }
    bool IsPaused() const override { return m_tile->m_bPause != 0; }
    void SetPause(bool pause) override { m_tile->SetPause(pause); }
    void SetChangeSizeCmd() override { m_tile->SetChangeSizeCmd(); }
    void SaveJpeg() override { m_tile->SaveJpeg(); }
    bool GetInvert() const override { return m_tile->GetInvert(); }
    void SetInvert(bool invert) override { m_tile->SetInvert(invert); }
    QString ChannelName() const override { return m_tile->GetCHName(); }
    QRect WindowRect() const override { return RectIn(m_tile, m_client); }

private:
    QPointer<CKVXLiveWnd> m_tile;
    QWidget* m_client;
};

class GateAdapter final : public IChannelTile {
public:
    GateAdapter(CKVXGateWnd* tile, QWidget* client) : m_tile(tile), m_client(client) {}
    void Bind(CKVXGateWnd* tile) { m_tile = tile; }
    // A gateway tile has no live state to give, and the empty bodies below make channel commands,
    // recording and size changes do nothing on it.
    CLiveTileState* LiveState() override { return nullptr; }
    platform::WPARAM NoticeId() const override {
        return reinterpret_cast<platform::WPARAM>(m_tile.data());
    }
    void SetCHCmd(std::uint8_t, bool, int) override {}
    void RecordStart() override {}
    void RecordEnd() override {}
    void SelectChannel() override { m_tile->SelectChannel(); }
    bool IsPaused() const override { return m_tile->GetPause(); }
    void SetPause(bool pause) override { m_tile->SetPause(pause); }
    void SetChangeSizeCmd() override {}
    void SaveJpeg() override { m_tile->SaveJpeg(); }
    bool GetInvert() const override { return m_tile->GetInvert(); }
    void SetInvert(bool invert) override {
        m_tile->SetInvert(invert);
        // Asks for a repaint after the change; the live adapter leaves that to its tile.
        m_tile->update();
    }
    QString ChannelName() const override { return QString(); }
    QRect WindowRect() const override { return RectIn(m_tile, m_client); }

private:
    QPointer<CKVXGateWnd> m_tile;
    QWidget* m_client;
};

}  // namespace

CChannelTileAdapters::CChannelTileAdapters(QWidget* client) : m_pClient(client) {}

CChannelTileAdapters::~CChannelTileAdapters() = default;

IChannelTile* CChannelTileAdapters::Live(CKVXLiveWnd* tile) {
    if (tile == nullptr) {
        return nullptr;
    }
    // operator[] adds an empty slot for an address not seen before, so the test below means first
    // use. Each map holds one adapter type, which is what makes the static_cast below valid.
    auto& slot = m_live[static_cast<const void*>(tile)];
    if (!slot) {
        slot = std::make_unique<LiveAdapter>(tile, m_pClient);
    }
    // A new tile can be allocated where a destroyed one was. The kept adapter's QPointer is null
    // by then, and this points it at the new tile.
    static_cast<LiveAdapter*>(slot.get())->Bind(tile);
    return slot.get();
}

IChannelTile* CChannelTileAdapters::Gate(CKVXGateWnd* tile) {
    if (tile == nullptr) {
        return nullptr;
    }
    auto& slot = m_gate[static_cast<const void*>(tile)];
    if (!slot) {
        slot = std::make_unique<GateAdapter>(tile, m_pClient);
    }
    static_cast<GateAdapter*>(slot.get())->Bind(tile);
    return slot.get();
}
