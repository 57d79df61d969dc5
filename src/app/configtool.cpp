// tavaro-config: writes a connection file, for set-up scripts. Values are shifted as the programs
// expect; the file is readable by its owner only, and written only as a regular file of its own at
// the path given (a link or a device there is refused). Passwords never come from the command line, where
// the process list and the shell's history would show them: from standard input or the environment.

#include "ConnectionFile.h"
#include "SetData.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The settings editor's words for a path that holds no regular file of its own.
constexpr long kFileNotOwn = 32015;

void usage(FILE* out)
{
    QString text = QStringLiteral(
        "usage: tavaro-config <file> [Key=Value ...] [--stdin] [--env Key=VARIABLE ...]\n"
        "  Key=Value          sets a key (not a password)\n"
        "  --stdin            reads Key=Value lines from standard input (the way to give passwords):\n"
        "                       printf 'Psw=%s\\n' \"$password\" | tavaro-config Tavaro_config.dat --stdin\n"
        "  --env Key=VARIABLE sets a key to the value of an environment variable:\n"
        "                       tavaro-config Tavaro_config.dat --env Psw=TAVARO_DB_PASSWORD\n"
        "Keys left out keep the value the file holds; Server, UserID, Psw and DBName take no empty value,\n"
        "and a new file must be given all four.\n"
        "Every key (* a password: --stdin or --env only):\n");
    for (const ConnectionFile::Key& k : ConnectionFile::keys())
    {
        const QString name = QString::fromLatin1(k.name) + (k.secret ? QStringLiteral("*") : QString());
        text += QStringLiteral("  ") + name.leftJustified(14) + QLatin1String(k.meaning) + u'\n';
    }
    std::fputs(text.toUtf8().constData(), out);
}

// Where a Key=Value came from. Any of them may carry a password by mistake (a till's password typed as
// an argument of its own, a line of standard input without its key), so a refusal names the argument by
// its number, the line by its number or the variable, and at most a key the file knows; never what was
// given.
struct Source
{
    enum Kind { CommandLine, StandardInput, Environment } kind = CommandLine;
    int line = 0;     // of the standard input, or the argument after the file's path, from 1
    QString variable; // of the environment
    QString key;      // the key --env names, as typed: the variable's value is never shown
    QString where() const
    {
        switch (kind) {
        case CommandLine:
            return QStringLiteral("argument %1: ").arg(line);
        case StandardInput:
            return QStringLiteral("line %1 of the standard input: ").arg(line);
        case Environment:
            return QStringLiteral("--env %1=%2: ").arg(key, variable);
        }
        return {};
    }
};

// The value a key takes, checked against what the usage says of it; an empty result is fine, else
// it says what is wrong, without the value. Programs read these keys
// without a word about a bad value (a server mode they do not know means "Double", a port they cannot
// parse ends in "no connection"), so a set-up script learns of the slip here or not at all.
QString refusalOf(const QString& key, const QString& value)
{
    // The login and the database the program cannot do without: an empty one (a set-up script's unset
    // variable) ends, at the till, in nothing better than "登录帐户或密码不正确".
    if (value.isEmpty()) {
        if (key == u"UserID")
            return QStringLiteral("UserID needs the till's database login: UserID=LOGIN");
        if (key == u"DBName")
            return QStringLiteral("DBName needs the shop's database: DBName=NAME");
        if (key == u"Psw")
            return QStringLiteral("Psw needs the database login's password: Psw=PASSWORD");
    }
    if (key == u"ServerMode" && value != u"Single" && value != u"Double")
        return QStringLiteral("ServerMode is Single or Double");
    if (key == u"ImgType" && value != u"oplocal" && value != u"opserver")
        return QStringLiteral("ImgType is oplocal or opserver");
    if (key == u"Server" || key == u"DServer") {
        if (value.isEmpty())
            return key == u"Server" ? QStringLiteral("Server needs a host: Server=host or Server=host,port")
                                    : QString(); // no backup server
        const QStringList parts = value.split(u',');
        const QString host = parts.constFirst().trimmed();
        if (parts.size() > 2 || host.isEmpty() || host.contains(u' '))
            return QStringLiteral("%1 is host or host,port").arg(key);
        if (parts.size() == 2) {
            bool number = false;
            const int port = parts.at(1).trimmed().toInt(&number);
            if (!number || port < 1 || port > 65535)
                return QStringLiteral("%1: the port is a number from 1 to 65535").arg(key);
        }
    }
    return {};
}

void refuse(const Source& from, const QString& text)
{
    std::fprintf(stderr, "tavaro-config: %s%s\n", qPrintable(from.where()), qPrintable(text));
}

// Key=Value into the file; false (and why on standard error) for an unknown key, a missing "=", a
// value the usage does not allow or a password on the command line.
bool set(ConnectionFile& file, const QString& keyValue, const Source& from)
{
    const qsizetype eq = keyValue.indexOf(u'=');
    const QString name = eq < 0 ? keyValue : keyValue.left(eq);
    const ConnectionFile::Key* key = ConnectionFile::key(name);
    if (!key) {
        // a key spelt in another case is named by its own spelling, which is no secret
        QString near;
        for (const ConnectionFile::Key& k : ConnectionFile::keys())
            if (name.trimmed().compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
                near = QStringLiteral(" (keys are spelt exactly: %1)").arg(QLatin1String(k.name));
        if (eq < 0)
            refuse(from, QStringLiteral("not Key=Value (a password alone is written Psw=PASSWORD)%1").arg(near));
        else
            refuse(from, QStringLiteral("not a key of the connection file%1").arg(near));
        return false;
    }
    if (key->secret && from.kind == Source::CommandLine) {
        refuse(from, QStringLiteral("%1 is a password: give it on standard input (--stdin) or from the "
                                    "environment (--env %1=VARIABLE), never on the command line")
                         .arg(QLatin1String(key->name)));
        return false;
    }
    if (eq < 0) {
        // what it suggests is what the next call takes: an empty value only where a key may be empty
        const QString emptied = refusalOf(name, QString());
        const QString k = QLatin1String(key->name);
        if (emptied.isEmpty())
            refuse(from, QStringLiteral("%1 has no value: write %1=VALUE (%1=, with nothing after it, empties it)").arg(k));
        else
            refuse(from, QStringLiteral("%1 has no value: %2").arg(k, emptied));
        return false;
    }
    // the value is stored trimmed, and checked as stored
    const QString value = keyValue.mid(eq + 1).trimmed();
    if (const QString refusal = refusalOf(name, value); !refusal.isEmpty()) {
        refuse(from, refusal);
        return false;
    }
    file.setValue(name, value);
    return true;
}

// Why a file could not be written, in the system's words: a file that is not there yet is made in
// its folder, so that folder is what must exist and take a new file; one that is there is written in
// place (keeping its owner).
QString whyNotWritable(const QString& path, int error)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("the folder %1: %2").arg(QFileInfo(path).absolutePath(), reason);
    return reason;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && (args[0] == u"--help" || args[0] == u"-h")) {
        usage(stdout);
        return 0;
    }
    if (args.isEmpty() || args[0].startsWith(u'-')) {
        usage(stderr);
        return 2;
    }
    const QString path = args[0];
    const bool isNew = !QFileInfo::exists(path);
    ConnectionFile f = isNew ? ConnectionFile{} : ConnectionFile::read(path);
    bool changed = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == u"--stdin") {
            QFile in;
            if (!in.open(stdin, QIODevice::ReadOnly)) {
                std::fprintf(stderr, "tavaro-config: cannot read standard input\n");
                return 2;
            }
            Source from{Source::StandardInput};
            while (!in.atEnd()) {
                ++from.line;
                QString line = QString::fromUtf8(in.readLine());
                while (line.endsWith(u'\n') || line.endsWith(u'\r'))
                    line.chop(1);
                if (line.trimmed().isEmpty())
                    continue;
                if (!set(f, line, from))
                    return 2;
                changed = true;
            }
        } else if (arg == u"--env") {
            const QString spec = args.value(++i);
            const qsizetype eq = spec.indexOf(u'=');
            if (eq <= 0 || eq == spec.size() - 1) {
                std::fprintf(stderr, "tavaro-config: --env takes Key=VARIABLE\n");
                return 2;
            }
            const QByteArray variable = spec.mid(eq + 1).toLocal8Bit();
            const Source from{Source::Environment, 0, QString::fromLocal8Bit(variable), spec.left(eq)};
            // what is wrong with the key is said of the key, before anything is asked of the variable
            if (!ConnectionFile::key(spec.left(eq))) {
                set(f, spec.left(eq) + u'=', from);
                return 2;
            }
            if (!qEnvironmentVariableIsSet(variable.constData())) {
                std::fprintf(stderr, "tavaro-config: --env %s: the environment variable %s is not set\n",
                             qPrintable(spec), variable.constData());
                return 2;
            }
            if (!set(f, spec.left(eq) + u'=' + qEnvironmentVariable(variable.constData()), from))
                return 2;
            changed = true;
        } else if (arg.startsWith(u"--")) {
            std::fprintf(stderr, "tavaro-config: unknown option %s\n", qPrintable(arg));
            usage(stderr);
            return 2;
        } else {
            if (!set(f, arg, Source{Source::CommandLine, int(i)}))
                return 2;
            changed = true;
        }
    }
    if (!changed) {
        usage(stderr);
        return 2;
    }
    // A new file names everything a till cannot connect without; one that lacks any of them would
    // reach the till as a refused login or a database "that does not exist", not as the slip it is.
    // A file that exists keeps what it holds for the keys left out.
    if (isNew) {
        QStringList missing;
        for (const char* key : {"Server", "UserID", "DBName", "Psw"})
            if (f.value(QLatin1String(key)).trimmed().isEmpty())
                missing << QLatin1String(key);
        if (!missing.isEmpty()) {
            std::fprintf(stderr,
                         "tavaro-config: %s is a new file and needs Server, UserID, DBName and Psw: %s missing "
                         "(Psw on standard input with --stdin, or --env Psw=VARIABLE); nothing was written\n",
                         qPrintable(path), qPrintable(missing.join(QStringLiteral(", "))));
            return 2;
        }
    }
    tav::IniFile::SaveFailure failure;
    if (!f.write(path, &failure)) {
        // A link, a device or another file's second name where the file belongs is never written
        // through (set-up runs as root): said as the settings editor says it, and left as it was.
        if (failure.refused)
            std::fprintf(stderr, "tavaro-config: %s\n",
                         qPrintable(SetData::FillPlaceholders(SetData::GetResourceText(kFileNotOwn),
                                                              {path, failure.why})));
        else
            std::fprintf(stderr, "tavaro-config: cannot write %s: %s\n", qPrintable(path),
                         qPrintable(whyNotWritable(path, failure.error)));
        return 1;
    }
    return 0;
}
