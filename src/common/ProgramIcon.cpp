#include "ProgramIcon.h"

// The icon lives with the string table in the common library's resources.
static void initProgramIconResource() { Q_INIT_RESOURCE(strings); }

QIcon ProgramIcon()
{
    initProgramIconResource();
    return QIcon(QStringLiteral(":/tavaro/tavaro.png"));
}
