#pragma once
// Qt's own texts (the buttons of message boxes, the printer, page set-up and file dialogs, the
// context menus of entry fields) in Simplified Chinese, from the translations Qt ships
// (Debian qt6-translations-l10n). Loaded once per application; without the files Qt keeps English.
//
// The shipped catalogue leaves three things of the file dialog's file list in English, each mended
// here where it comes from: the kind of a folder or drive ("Folder": the file icon provider's texts,
// which the catalogue lacks, are given by a translator of our own); the kinds of files (the MIME
// database's names, chosen by the default locale, set to Chinese); and the dates and sizes ("15 Dec
// 2026", "0 bytes", written in the operating system's formats: the program asks for the Chinese ones by
// LC_TIME and LC_MESSAGES, before Qt reads them as the program starts, unless LC_ALL fixes every
// category).

namespace tav {

// Installs the Simplified-Chinese translators of the Qt modules the program uses and makes Chinese the
// default locale; true when Qt's base translation was found. Later calls do nothing and give the first
// answer.
bool installQtTranslations();

} // namespace tav
