#pragma once

#include <QString>

class QCoreApplication;

// The program's texts in the session's language, with Qt's own texts (dialog buttons, file
// dialogs) in the same language beside them.
namespace Translations {

// Installs the translators for the language the session asks for: LANGUAGE, then LC_ALL,
// LC_MESSAGES and LANG, as the desktop sets them. English, the source language, needs none.
// Call before any window loads. Returns the language of ours that was loaded ("de"), or an
// empty string.
QString install(QCoreApplication *app);

} // namespace Translations
