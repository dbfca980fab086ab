// The search window's File page (dialog 388): a folder tree, and the
// recordings of the selected folder listed per channel by start time.
// Ticking a row gives its file the lowest free place 1-16; Play in the
// search window then plays each ticked file in its place.
//
// The search window creates the page with Create and reads the choice
// through HasChecked and Slots (or CheckedFiles).
#pragma once

#include "viewer/search/CFileSlots.h"
#include "viewer/search/CRecFileLists.h"

#include <QDialog>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <vector>

class CFolderTreeCtrl;
class QLabel;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidgetItem;

class CFileSearchDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 388 };
    static constexpr int kFolderCaptionId = 1101;
    static constexpr int kFolderTextId = 1102;
    static constexpr int kTreeId = 1166;
    static constexpr int kListId = 1046;
    // Acting on a tick a moment after it, so a double click that toggles
    // twice is seen as its outcome.
    static constexpr int kTickTimerId = 1575;
    static constexpr int kTickMs = 25;
    static constexpr int kPlaceText = 153;
    static constexpr int kNameText = 154;
    static constexpr int kFullText = 157;

    explicit CFileSearchDlg(QWidget* parent = nullptr);
    ~CFileSearchDlg() override;

    // Makes the page a child of the search window and fills the tree.
    bool Create(QWidget* searchWnd);

    // Lists the recordings of a folder; every place becomes free.
    void ScanFolder(const QString& folder);
    // Selects a folder in the tree as a click does (the list follows).
    bool SelectFolder(const QString& folder);

    // Updates the slot mask; true when any place holds a file.
    bool HasChecked();
    const CFileSlots& Slots() const { return m_slots; }
    // Each place in use (0-based) with its file, lowest place first.
    struct CheckedFile {
        int place;
        QString path;
    };
    std::vector<CheckedFile> CheckedFiles();

    QString FolderText() const { return m_strFolder; }
    CFolderTreeCtrl* Tree() const { return m_pTree; }
    QTableWidget* List() const { return m_pList; }
    int SortColumn() const { return m_nSortColumn; }
    bool SortAscending() const { return m_bSortAscending; }

    // Where the page's message boxes go (tests and hosts without a user
    // replace the modal box).
    using MessageSink = std::function<void(const QString& text)>;
    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }

protected:
    // Esc and Enter belong to the search window (hide, Play).
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override {}

private:
    void OnInitDialog();
    void OnSelChanged(QTreeWidgetItem* current);
    void OnItemChanged(QTableWidgetItem* item);
    void OnTimer();
    void OnColumnClick(int column);
    void FillList();
    void SetPlaceText(int row, const QString& text);
    void SetRowChecked(int row, bool checked);
    void ShowMessage(const QString& text);

    QWidget* m_pSearchWnd = nullptr;
    CFileSlots m_slots;
    int m_nLastRow = -1;
    CRecFileLists m_lists;
    int m_nSortColumn = -1;
    bool m_bSortAscending = true;
    QString m_strFolder;

    QLabel* m_pFolderText = nullptr;
    CFolderTreeCtrl* m_pTree = nullptr;
    QTableWidget* m_pList = nullptr;
    QTimer m_tickTimer;
    bool m_bUpdating = false;
    MessageSink m_messageSink;
};
