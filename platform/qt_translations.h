// Qt's own texts (the standard buttons, the file, print and colour dialogs)
// in the language of the suite's texts, so a dialog that asks the user to
// press "[예]" shows a button that says so.
#pragma once

#include <QString>

namespace platform {

// The language of the suite's texts (the UI string table and the fixed
// texts of the programs).
inline constexpr char kUiLanguage[] = "ko";

// Where the system keeps Qt's translations (Debian: qt6-translations-l10n).
QString QtTranslationsFolder();

// Installs Qt's translations for `language` on the running application, once
// per language; false when the system has none for it (Qt then speaks
// English). Call after the application object exists.
bool InstallQtTranslations(const QString& language = QString::fromLatin1(kUiLanguage));

}  // namespace platform
