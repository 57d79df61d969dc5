/*
 * Holds the fixed table of archive kinds, built on first use and then handed to every caller by
 * const reference.
 */
#include "ArchiveKinds.h"

namespace updater {

const std::array<ArchiveKind, 3>& archiveKinds()
{
    static const std::array<ArchiveKind, 3> kinds = {{
        {Kind::Program, QStringLiteral("exe"), QStringLiteral("exe"), QStringLiteral("exe.RAR"), QString(), QString(),
         QStringLiteral("程序文件")},
        {Kind::Reports, QStringLiteral("rpt"), QStringLiteral("rp/rpt"), QStringLiteral("rp/rpt.RAR"), QStringLiteral("rp"),
         QStringLiteral("rp/rpt_version.version"), QStringLiteral("报表文件")},
        {Kind::Pictures, QStringLiteral("img"), QStringLiteral("image/img"), QStringLiteral("image/img.RAR"), QStringLiteral("image"),
         QStringLiteral("image/rpt_version.version"), QStringLiteral("图片文件")},
    }};
    return kinds;
}

// The enum value is the index, so rows must keep the order of Kind: Pictures is 2 and gives the
// third row, img.
const ArchiveKind& archiveKind(Kind kind) { return archiveKinds()[static_cast<std::size_t>(kind)]; }

} // namespace updater
