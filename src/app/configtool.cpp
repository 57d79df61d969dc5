// tavaro-config: writes a connection file, for set-up scripts.
//   tavaro-config <file> Key=Value [Key=Value …]
// Values are shifted as the program expects; the file is readable by its user only.

#include "ConnectionFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tavaro-config <file> Key=Value [Key=Value ...]\n");
        return 2;
    }
    ConnectionFile f = QFileInfo::exists(args[0]) ? ConnectionFile::read(args[0]) : ConnectionFile{};
    for (const QString& kv : args.mid(1)) {
        const qsizetype eq = kv.indexOf(u'=');
        if (eq <= 0) {
            std::fprintf(stderr, "tavaro-config: not Key=Value: %s\n", qPrintable(kv.left(eq < 0 ? kv.size() : eq)));
            return 2;
        }
        f.setValue(kv.left(eq), kv.mid(eq + 1));
    }
    if (!f.write(args[0])) {
        std::fprintf(stderr, "tavaro-config: cannot write %s\n", qPrintable(args[0]));
        return 1;
    }
    return 0;
}
