/*
 * Decides in two stages whether a program file can run here, and words the reason in Chinese when
 * it can't. First the file's leading bytes are compared with those of the running program; then
 * the file is started with the self-check argument and its start, end, exit code and output are
 * judged in that order. The first failing step fills `why` and returns with `ok` still false, so a
 * set `ok` means that all the steps passed.
 */
#include "ProgramCheck.h"

#include "ProgramFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace tav::programfiles {
namespace {
namespace program_check {

// The first bytes of an ELF file that tell what machine it is for: class, byte order, and the
// processor at offset 18.
struct ElfKind
{
    bool elf = false;
    char elfClass = 0;
    char byteOrder = 0;
    quint16 machine = 0;
    bool operator==(const ElfKind& o) const
    {
        return elf == o.elf && elfClass == o.elfClass && byteOrder == o.byteOrder && machine == o.machine;
    }
};

ElfKind elfKindOf(const QByteArray& head)
{
    ElfKind k;
    // Byte 19 is the last one read below, hence the minimum of 20. The literal is split because E
    // is a hex digit and would otherwise join the \x7f escape.
    if (head.size() < 20 || !head.startsWith("\x7f" "ELF"))
        return k;
    k.elf = true;
    k.elfClass = head[4];
    k.byteOrder = head[5];
    const auto lo = quint8(head[18]);
    const auto hi = quint8(head[19]);
    // Byte order 2 is big-endian, where the byte at 18 is the high one. A little-endian x86-64
    // file has 3E 00 there: lo = 0x3E, hi = 0, machine = 0x003E.
    k.machine = head[5] == 2 ? quint16(lo << 8 | hi) : quint16(hi << 8 | lo);
    return k;
}

QByteArray headOf(const QString& file)
{
    QFile f(file);
    // A file that can't be opened gives an empty head, which notRunnableHere then reports as not
    // being a program.
    return f.open(QIODevice::ReadOnly) ? f.read(64) : QByteArray();
}

// The dynamic loader's complaints in the user's words: what the program lacks on this machine.
QString loaderSays(const QString& output)
{
    static const QRegularExpression missingLibrary(QStringLiteral("loading shared libraries: ([^:\\s]+): cannot open"));
    static const QRegularExpression missingVersion(QStringLiteral("version [`']([^'`]+)' not found"));
    // A line such as "libc.so.6: version `GLIBC_2.38' not found" yields "GLIBC_2.38". Output that
    // fits neither pattern is quoted by its first line, cut to 200 characters.
    if (const auto m = missingVersion.match(output); m.hasMatch())
        return QStringLiteral("本机的系统库缺少它需要的版本“%1”，它是为比本机新的系统编译的").arg(m.captured(1));
    if (const auto m = missingLibrary.match(output); m.hasMatch())
        return QStringLiteral("本机缺少它需要的库“%1”").arg(m.captured(1));
    const QString first = output.trimmed().section(u'\n', 0, 0).trimmed().left(200);
    return first.isEmpty() ? QString() : QStringLiteral("它的输出是“%1”").arg(first);
}

QString lastLine(const QByteArray& output)
{
    const QStringList lines = QString::fromLocal8Bit(output).split(u'\n', Qt::SkipEmptyParts);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        if (!line->trimmed().isEmpty())
            return line->trimmed();
    return {};
}

} // namespace program_check
} // namespace

QString notRunnableHere(const QString& file)
{
    using namespace program_check;
    const QFileInfo info(file);
    if (!info.isFile())
        return QStringLiteral("文件不存在");
    const QByteArray head = headOf(file);
    // A script has no processor kind to compare; whether its interpreter exists shows when
    // checkProgram starts it.
    if (head.startsWith("#!"))
        return {};
    const ElfKind kind = elfKindOf(head);
    if (!kind.elf)
        return QStringLiteral("不是可以运行的程序");
    // /proc/self/exe leads to the file of the running program, so the expected kind needs no
    // constants for each architecture.
    if (!(kind == elfKindOf(headOf(QStringLiteral("/proc/self/exe")))))
        return QStringLiteral("是为另一类电脑（另一种处理器）编译的程序，本机不能运行");
    return {};
}

ProgramCheck checkProgram(const QString& file, int timeoutMs)
{
    using namespace program_check;
    ProgramCheck check;
    check.why = notRunnableHere(file);
    if (!check.why.isEmpty())
        return check;
    if (!QFileInfo(file).isExecutable()) {
        check.why = QStringLiteral("没有运行权限");
        return check;
    }
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // the check mode shows nothing; should a program that is not one open a window, none appears
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QFileInfo(file).absolutePath());
    program.start(file, {selfCheckArgument()});
    // A script whose interpreter is absent fails here although the file itself exists, so the
    // interpreter is named: "#!/opt/x/python3 -u" gives "/opt/x/python3".
    if (!program.waitForStarted(10000)) {
        const QString interpreter = headOf(file).startsWith("#!")
                                        ? QString::fromLocal8Bit(headOf(file).mid(2).split('\n').value(0)).trimmed()
                                        : QString();
        check.why = interpreter.isEmpty() ? QStringLiteral("无法启动")
                                          : QStringLiteral("无法启动：它要用的“%1”本机没有").arg(interpreter.section(u' ', 0, 0));
        return check;
    }
    if (!program.waitForFinished(timeoutMs)) {
        program.kill();
        // Gives the killed process time to end before the QProcess is destroyed.
        program.waitForFinished(5000);
        // Rounded up to whole seconds and at least 1: 1500 ms is shown as 2, 30000 as 30.
        check.why = QStringLiteral("启动后%1秒还没有结束").arg(qMax(1, (timeoutMs + 999) / 1000));
        return check;
    }
    const QString said = loaderSays(QString::fromLocal8Bit(program.readAllStandardError()));
    // Tested before the exit code, which has no meaning after a crash.
    if (program.exitStatus() == QProcess::CrashExit) {
        check.why = QStringLiteral("一启动就异常终止") + (said.isEmpty() ? QString() : QStringLiteral("（%1）").arg(said));
        return check;
    }
    if (program.exitCode() != 0) {
        check.why = said.isEmpty() ? QStringLiteral("一启动就出错退出（退出码%1）").arg(program.exitCode())
                                   : QStringLiteral("一启动就出错退出：%1").arg(said);
        return check;
    }
    // An empty version is no failure: a program may end with 0 and write nothing.
    check.version = lastLine(program.readAllStandardOutput());
    check.ok = true;
    return check;
}

} // namespace tav::programfiles
