#pragma once
// The names of the installed files that the programs find each other by, in one place: file names
// are case-sensitive here and carry no extension.

#include <QByteArray>
#include <QString>

namespace tav::programfiles {

inline QString mainProgram() { return QStringLiteral("Tavaro_main"); }
inline QString updater() { return QStringLiteral("Tavaro"); }
// The connection file both programs read (the main program as long as its file keeps its name).
inline QString connectionFile() { return QStringLiteral("Tavaro_config.dat"); }
inline QString databaseComponent() { return QStringLiteral("libPelvan.so"); }
// The marker in the main program's file that carries its version ("1.0.0.<revision>"), read by the
// updater without running the program.
inline QByteArray versionMarkerKey() { return QByteArrayLiteral("TAVARO_FILE_VERSION="); }
// Started with this one argument, Tavaro_main and the updater only show that they start: they load
// their libraries, write the version they take as their own (the updater: nothing) and end with 0,
// without a display or a database (ProgramCheck.h).
inline QString selfCheckArgument() { return QStringLiteral("--self-check"); }
// The environment variable in which the main program hands the updater the place of the window it
// was started from ("x,y,width,height"), so that the updater opens centred over it.
inline const char* windowPlaceVariable() { return "TAVARO_WINDOW_PLACE"; }
// The record of a forced program update that the main program and the updater share (UpdateAttempt.h).
inline QString updateAttemptFile() { return QStringLiteral("Tavaro_update.json"); }

} // namespace tav::programfiles
