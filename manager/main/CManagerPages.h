// The main window's page frame (1024): it holds the group page, the server
// information page and the six remote setup pages, all hidden but the one it
// shows, each filling the frame.
#pragma once

#include <QWidget>

#include <vector>

class CManagerPages : public QWidget {
    Q_OBJECT
public:
    CManagerPages(int pages, QWidget* parent);

    // Puts a page into the frame, hidden; the frame owns it from then on.
    void SetPage(int page, QWidget* widget);
    // Null for none.
    QWidget* Page(int page) const;
    // The page on show, -1 for none.
    int Current() const;
    // Hides the page on show and shows this one; nothing changes when it is
    // on show already. False for a page outside the frame.
    bool Show(int page);
    // Every page but the one on show fills the frame, hidden.
    void HideOthers();

private:
    void Fit(QWidget* page) const;

    std::vector<QWidget*> m_pages;
    QWidget* m_pCurrent = nullptr;
};
