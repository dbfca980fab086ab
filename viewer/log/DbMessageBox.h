// Sends the database failure texts of the shared library to a message box
// with the exclamation icon, as the GUI programs show them.
#pragma once

class QWidget;

namespace kxdb {

void InstallMessageBoxSink(QWidget* parent = nullptr);

}  // namespace kxdb
