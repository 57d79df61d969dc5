#include "ArchiveKinds.h"

namespace updater {

const std::array<ArchiveKind, 3>& archiveKinds()
{
    static const std::array<ArchiveKind, 3> kinds = {{
        {Kind::Program, QStringLiteral("exe"), QStringLiteral("exe.RAR"), QString(), QString()},
        {Kind::Reports, QStringLiteral("rpt"), QStringLiteral("rp/rpt.RAR"), QStringLiteral("rp"),
         QStringLiteral("rp/rpt_version.version")},
        {Kind::Pictures, QStringLiteral("img"), QStringLiteral("image/img.RAR"), QStringLiteral("image"),
         QStringLiteral("image/rpt_version.version")},
    }};
    return kinds;
}

const ArchiveKind& archiveKind(Kind kind) { return archiveKinds()[static_cast<std::size_t>(kind)]; }

} // namespace updater
