// The server information page (131): everything the manager knows about the
// selected server, with its sixteen channels and, for a camera or video
// server whose right is known, a button that opens its web page. A child of
// the main window's page frame; Esc and Enter are swallowed.
#pragma once

#include <QDialog>

#include <QUrl>

#include <array>
#include <functional>

class CInfoServer;
class IManagerHost;
class QLabel;
class QPushButton;

class CServerInfoPage : public QDialog {
    Q_OBJECT
public:
    // Enabled channel numbers are drawn in this colour (COLORREF 0xFF2020).
    static constexpr unsigned kChannelNumberColour = 0xFF2020;

    explicit CServerInfoPage(IManagerHost* owner, QWidget* parent = nullptr);

    void Fill(CInfoServer* server);
    CInfoServer* Shown() const { return m_pServer; }

    // The web page of the shown server, through the desktop; false when its
    // address is not one we may open.
    bool OnHomepage();
    // Where the web page goes; tests replace it. Default: QDesktopServices.
    using UrlOpener = std::function<bool(const QUrl&)>;
    static void SetUrlOpener(UrlOpener opener);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* Static(int id) const;
    void SetTexts();
    void SetChannel(int n, const QString& name, bool enabled);

    IManagerHost* m_pOwner;
    CInfoServer* m_pServer = nullptr;
    std::array<QLabel*, 16> m_numbers{};
    std::array<QLabel*, 16> m_names{};
    QPushButton* m_pHomepage = nullptr;
};
