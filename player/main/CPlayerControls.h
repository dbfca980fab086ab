// The player window's skin and buttons: the skin pieces, the title and
// version lines, the labels of the folder and the open file, the position
// slider (1051), the three title buttons and the 21 tool buttons. It makes
// them, places them for a window size and shows which buttons are active;
// what a button does is the window's to say.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <map>

class CBitmapSlider;
class CLabel;
class CSkinButton;
class QLabel;
class QWidget;

class CPlayerControls {
public:
    // Makes every control as a child of window, placed for the smallest
    // window.
    explicit CPlayerControls(QWidget* window);
    CPlayerControls(const CPlayerControls&) = delete;
    CPlayerControls& operator=(const CPlayerControls&) = delete;

    // Places the skin, the slider and the title buttons for a window of w x h.
    void Layout(int w, int h, bool maximised);

    CSkinButton* Button(int id) const { return m_buttons.at(id); }
    CBitmapSlider* Slider() const { return m_pSlider; }

    // An active button shows its "_on" picture.
    void ShowActive(int id, bool active);

    // The labels: the folder (1009), and of the open file the channel
    // (1006), camera (1007), picture size (1019), date (1010) and time (1011)
    // of its first frame; the time then follows the play.
    void ShowFolder(const QString& folder);
    void ShowFile(int channel, const QString& camera, std::uint32_t firstTime);
    void ShowPictureSize(int width, int height);
    void ShowTime(std::uint32_t time);
    // Empties the labels of the open file.
    void ClearFileLabels();

private:
    void MakeButton(QWidget* window, int id, const QRect& rect, const char* tooltip);

    CLabel* m_pTitle = nullptr;
    CLabel* m_pVersion = nullptr;
    CBitmapSlider* m_pSlider = nullptr;
    std::map<int, QLabel*> m_labels;
    std::map<int, QLabel*> m_skins;
    std::map<int, CSkinButton*> m_buttons;
};
