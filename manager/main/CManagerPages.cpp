/*
 * Keeps a fixed number of page slots, set at construction, and swaps which page is visible by
 * moving m_pCurrent. A page gets the frame's size when it is placed, shown or passed over by
 * HideOthers.
 */
#include "manager/main/CManagerPages.h"

CManagerPages::CManagerPages(int pages, QWidget* parent)
    : QWidget(parent), m_pages(static_cast<std::size_t>(pages), nullptr) {}

void CManagerPages::Fit(QWidget* page) const {
    page->setGeometry(0, 0, width(), height());
}

void CManagerPages::SetPage(int page, QWidget* widget) {
    if (page < 0 || page >= static_cast<int>(m_pages.size()) || widget == nullptr) {
        return;
    }
    m_pages[static_cast<std::size_t>(page)] = widget;
    widget->setParent(this);
    Fit(widget);
    widget->hide();
}

QWidget* CManagerPages::Page(int page) const {
    return page >= 0 && page < static_cast<int>(m_pages.size())
               ? m_pages[static_cast<std::size_t>(page)]
               : nullptr;
}

int CManagerPages::Current() const {
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        // Without the null test, an empty slot would match a null m_pCurrent and be reported as
        // the page on show.
        if (m_pCurrent != nullptr && m_pages[i] == m_pCurrent) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CManagerPages::Show(int page) {
    if (page < 0 || page >= static_cast<int>(m_pages.size())) {
        return false;
    }
    QWidget* next = m_pages[static_cast<std::size_t>(page)];
    // Comparing pointers also covers an empty slot asked for while nothing is shown. Otherwise an
    // empty slot blanks the frame, and Current then gives -1.
    if (next == m_pCurrent) {
        return true;
    }
    if (m_pCurrent != nullptr) {
        m_pCurrent->hide();
    }
    if (next != nullptr) {
        Fit(next);
        next->show();
    }
    m_pCurrent = next;
    return true;
}

void CManagerPages::HideOthers() {
    for (QWidget* page : m_pages) {
        if (page != nullptr && page != m_pCurrent) {
            Fit(page);
            page->hide();
        }
    }
}
