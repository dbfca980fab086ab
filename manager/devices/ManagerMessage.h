// The manager's message boxes go through one call, so that tests see each
// text and give the answer without a nested modal loop.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

using ManagerMessageRunner = std::function<QMessageBox::StandardButton(
    QWidget* parent, const QString& text, QMessageBox::Icon icon,
    QMessageBox::StandardButtons buttons)>;

// Replaces the runner (empty: real boxes); returns the one before.
ManagerMessageRunner SetManagerMessageRunner(ManagerMessageRunner runner);

QMessageBox::StandardButton ManagerMessage(QWidget* parent, const QString& text,
                                           QMessageBox::Icon icon = QMessageBox::Warning,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok);
