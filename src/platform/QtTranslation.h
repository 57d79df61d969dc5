#pragma once
// Qt's own texts (the buttons of message boxes, the printer, page set-up and file dialogs, the
// context menus of entry fields) in Simplified Chinese, from the translations Qt ships
// (Debian qt6-translations-l10n). Loaded once per application; without the files Qt keeps English.

namespace tav {

// Installs the Simplified-Chinese translators of the Qt modules the program uses; true when Qt's base
// translation was found. Later calls do nothing and give the first answer.
bool installQtTranslations();

} // namespace tav
