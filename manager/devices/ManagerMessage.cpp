/*
 * Sends each message to the installed runner if there is one; otherwise a modal QMessageBox blocks
 * the caller until it is closed.
 */
#include "manager/devices/ManagerMessage.h"

#include <QCoreApplication>

#include <utility>

namespace {

// Built on first use, so a runner can be installed at any point without depending on the order in
// which statics are initialised.
ManagerMessageRunner& Runner() {
    static ManagerMessageRunner runner;
    return runner;
}

}  // namespace

ManagerMessageRunner SetManagerMessageRunner(ManagerMessageRunner runner) {
    return std::exchange(Runner(), std::move(runner));
}

QMessageBox::StandardButton ManagerMessage(QWidget* parent, const QString& text,
                                           QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons) {
    if (Runner()) {
        return Runner()(parent, text, icon, buttons);
    }
    QMessageBox box(icon, QStringLiteral("Manzor"), text, buttons, parent);
    // Texts carry names typed by users or reported by devices: never mark-up.
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
