// The folder chooser: the host sets flags, a title and the folder to start
// in, shows it for a window and gets the chosen folder and a result code.
#pragma once

#include "uictrl/UtrixExport.h"

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

class UTRIX_API CXSBrowseFolder {
public:
    enum retCode { RET_CANCEL = 0, RET_NOPATH = 1, RET_OK = 2 };

    // What the folder dialog answered: cancelled, or accepted with the chosen
    // item's file-system path (empty when the item has none).
    struct Answer {
        bool accepted = false;
        QString path;
    };
    using Runner = std::function<Answer(QWidget* owner, const QString& title,
                                        const QString& initialPath, std::uint32_t style)>;

    CXSBrowseFolder() = default;

    std::uint32_t ModifyStyle(std::uint32_t add, std::uint32_t remove);
    std::uint32_t GetStyle() const { return m_style; }

    // A null string leaves the title as it is; it keeps 259 characters.
    void SetTitle(const QString& title);
    const QString& GetTitle() const { return m_title; }

    // The folder every browser of the program opens in (shared by all).
    void SetInitPath(const QString& path);
    static QString GetInitPath();

    // Writes the chosen folder to *path (left alone unless RET_OK).
    retCode Show(QWidget* owner, QString* path);

    const QString& GetDisplayName() const { return m_displayName; }

    // Replaces the dialog (tests, or hosts with their own).
    static void SetRunner(Runner runner);

private:
    std::uint32_t m_style = 0;
    QString m_displayName;
    QString m_title;
};
