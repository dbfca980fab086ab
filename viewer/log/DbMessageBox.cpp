/*
 * Shows each failure text in a modal warning box; the QPointer turns null if the parent is
 * destroyed first.
 */
#include "viewer/log/DbMessageBox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "common/db/DbErrors.h"

namespace kxdb {

void InstallMessageBoxSink(QWidget* parent) {
    QPointer<QWidget> owner(parent);
    SetMessageSink([owner](const QString& text) {
        QMessageBox::warning(owner, QCoreApplication::applicationName(), text);
    });
}

}  // namespace kxdb
