/*
 * Imports a legacy workbook by running a separate reader program on it and parsing what that
 * writes to standard output. readXls() starts the process, collects its output under a time and a
 * size bound, and passes the bytes to parseStream() only after a normal exit. There a sheet record
 * opens a sheet, and the cell records after it fill that sheet through putCell(). The result is ok
 * only for a complete stream and a zero exit code; otherwise the workbook comes back empty with an
 * error. The calling thread blocks throughout.
 */
#include "WorkbookPrivate.h"
#include "XlsStream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <cstring>

namespace tav::workbook_detail {

namespace {

using namespace tav::xlsstream;

// Legacy workbooks hold at most 65,536 rows of 256 columns.
constexpr quint32 MaxRows = 65536;
constexpr quint32 MaxColumns = 256;

// The configured program wins, then an executable beside the running program, then the path set at
// build time. That last path is not checked here; if nothing is there, readXls() reports that the
// reader does not start.
QString readerPath()
{
    if (!xlsReaderSettings().program.isEmpty())
        return xlsReaderSettings().program;
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/tavaro-xlsread");
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    return QStringLiteral(TAVARO_XLSREAD_PATH);
}

// Reads the stream of the reader process. Its output is as untrusted as the file it read: every
// length and index is checked before use.
class StreamReader
{
public:
    explicit StreamReader(const QByteArray& data) : data_(data) {}

    bool atEnd() const { return pos_ >= data_.size(); }
    bool byte(unsigned char& b)
    {
        if (pos_ + 1 > data_.size())
            return false;
        b = (unsigned char)data_[pos_++];
        return true;
    }
    bool u32(quint32& v)
    {
        if (pos_ + 4 > data_.size())
            return false;
        // The tool writes the lowest byte first, so the conversion gives the same value on any
        // host byte order.
        v = qFromLittleEndian<quint32>(data_.constData() + pos_);
        pos_ += 4;
        return true;
    }
    bool f64(double& d)
    {
        if (pos_ + 8 > data_.size())
            return false;
        const quint64 bits = qFromLittleEndian<quint64>(data_.constData() + pos_);
        std::memcpy(&d, &bits, sizeof d);
        pos_ += 8;
        return true;
    }
    bool text(QString& s)
    {
        quint32 n = 0;
        // The length comes from the stream and is compared with the bytes left before any are
        // touched. pos_ never passes the end, so the difference is not negative and can be
        // compared unsigned.
        if (!u32(n) || n > quint64(data_.size() - pos_))
            return false;
        s = QString::fromUtf8(data_.constData() + pos_, qsizetype(n));
        pos_ += n;
        return true;
    }
    bool skipMagic()
    {
        // The terminating zero of Magic is left out, just as the tool leaves it out when writing.
        const qsizetype n = qsizetype(sizeof Magic - 1);
        if (data_.size() < n || std::memcmp(data_.constData(), Magic, size_t(n)) != 0)
            return false;
        pos_ = n;
        return true;
    }

private:
    // Only a reference, so the byte array must outlive the reader.
    const QByteArray& data_;
    qsizetype pos_ = 0;
};

// Fills gaps with empty rows and cells so that list positions match sheet coordinates: row 4,
// column 2 in an empty sheet makes five rows, the last with three cells. The bounds are checked
// first, as a huge index would otherwise make these loops allocate without limit. A repeated
// position overwrites the earlier cell.
bool putCell(WorkbookSheet& sheet, quint32 row, quint32 column, const WorkbookCell& cell)
{
    if (row >= MaxRows || column >= MaxColumns)
        return false;
    while (sheet.rows.size() <= qsizetype(row))
        sheet.rows.append(WorkbookRow());
    WorkbookRow& cells = sheet.rows[qsizetype(row)];
    while (cells.size() <= qsizetype(column))
        cells.append(WorkbookCell());
    cells[qsizetype(column)] = cell;
    return true;
}

QString failureText(const QString& fileName, Failure kind, quint32 a, quint32 b, const Workbook& read)
{
    // The tool sends a sheet's name before its cells, so when a cell is damaged the last sheet
    // read is the one concerned. Sheet and row numbers in the stream count from 0 and are shown
    // from 1.
    const QString sheet = read.sheets.isEmpty() ? QString::number(a + 1) : read.sheets.constLast().name;
    switch (kind) {
    case Failure::Open:
        return QStringLiteral("%1 is not a readable Excel 97-2003 workbook (error %2)").arg(fileName).arg(qint32(a));
    case Failure::Protected: return QStringLiteral("%1 is protected by a password").arg(fileName);
    case Failure::NoSheet: return QStringLiteral("%1 holds no worksheet").arg(fileName);
    case Failure::SheetUnreadable: return QStringLiteral("%1: sheet %2 cannot be read").arg(fileName).arg(a + 1);
    case Failure::Damaged: return QStringLiteral("%1: sheet %2 is damaged at row %3").arg(fileName, sheet).arg(b + 1);
    // The kind is a raw byte from the stream, so a value without a case also ends at the general
    // message below.
    case Failure::Usage: break;
    }
    return QStringLiteral("%1 cannot be read: the workbook reader failed").arg(fileName);
}

// Turns the reader's stream into sheets; false with an error when it is not a whole, well-formed
// stream.
bool parseStream(const QString& fileName, const QByteArray& data, WorkbookReadResult& result)
{
    const QString malformed = QStringLiteral("%1 cannot be read: the workbook reader gave no usable answer").arg(fileName);
    StreamReader in(data);
    if (!in.skipMagic()) {
        result.error = malformed;
        return false;
    }
    Workbook& book = result.workbook;
    // The loop ends only by a return. Running out of data before the end tag is an error, which is
    // how a stream cut off between records is noticed.
    while (true) {
        unsigned char tag = 0;
        if (!in.byte(tag)) {
            result.error = malformed;
            return false;
        }
        quint32 row = 0, column = 0;
        switch (tag) {
        case TagSheet: {
            WorkbookSheet sheet;
            if (!in.text(sheet.name)) {
                result.error = malformed;
                return false;
            }
            book.sheets.append(std::move(sheet));
            break;
        }
        case TagNumber: {
            double number = 0;
            // The operands run from left to right, so this order is the order of the fields in the
            // stream. A cell before the first sheet record has nowhere to go and makes the stream
            // malformed.
            if (book.sheets.isEmpty() || !in.u32(row) || !in.u32(column) || !in.f64(number)
                || !putCell(book.sheets.last(), row, column, WorkbookCell::fromNumber(number))) {
                result.error = malformed;
                return false;
            }
            break;
        }
        case TagText: {
            QString text;
            if (book.sheets.isEmpty() || !in.u32(row) || !in.u32(column) || !in.text(text)
                || !putCell(book.sheets.last(), row, column, WorkbookCell::fromText(text))) {
                result.error = malformed;
                return false;
            }
            break;
        }
        case TagError: {
            unsigned char kind = 0;
            quint32 a = 0, b = 0;
            if (!in.byte(kind) || !in.u32(a) || !in.u32(b))
                result.error = malformed;
            else
                result.error = failureText(fileName, Failure(kind), a, b, book);
            // An error record ends the parse even if sheets came before it; readXls() then
            // discards them.
            return false;
        }
        case TagEnd:
            if (!in.atEnd()) {
                result.error = malformed;
                return false;
            }
            // Trimming waits for the end tag, when no further cell can arrive.
            for (WorkbookSheet& sheet : book.sheets)
                trimSheet(sheet);
            return true;
        default:
            result.error = malformed;
            return false;
        }
    }
}

} // namespace

XlsReaderSettings& xlsReaderSettings()
{
    // One instance for the whole process: a changed program or bound applies to later reads until
    // it is set back.
    static XlsReaderSettings settings;
    return settings;
}

// libfreexl is not safe against crafted files (heap and stack corruption), so it runs in a
// short-lived process of our own: a crash, a hang or a flood of output there is an import error
// here, and the client with its unsaved bill lives on.
WorkbookReadResult readXls(const QString& fileName)
{
    WorkbookReadResult result;
    const XlsReaderSettings& bounds = xlsReaderSettings();
    const QString failed = QStringLiteral("%1 cannot be read: the workbook reader stopped on it (the file is damaged)").arg(fileName);
    QProcess reader;
    // Standard error is never read here, so it is discarded rather than left to pile up in
    // QProcess's buffer.
    reader.setStandardErrorFile(QProcess::nullDevice());
    reader.setStandardInputFile(QProcess::nullDevice());
    // The name is passed as an argument of its own, without a shell, so blanks in it do not split
    // it; the tool accepts exactly one argument.
    reader.start(readerPath(), {fileName}, QIODevice::ReadOnly);
    if (!reader.waitForStarted(bounds.timeoutMs)) {
        result.error = QStringLiteral("%1 cannot be read: the workbook reader %2 does not start (%3)")
                           .arg(fileName, readerPath(), reader.errorString());
        return result;
    }
    QByteArray data;
    // Started only now, so starting and reading each get the full timeoutMs.
    QElapsedTimer clock;
    clock.start();
    // Read as the output comes, chunk by chunk, so that a flood is cut off near the bound.
    while (reader.state() != QProcess::NotRunning) {
        // The short wait lets the bounds be checked even while a hanging reader sends nothing.
        reader.waitForReadyRead(50);
        data += reader.readAllStandardOutput();
        if (data.size() > bounds.maxOutput || clock.elapsed() > bounds.timeoutMs) {
            const bool tooLarge = data.size() > bounds.maxOutput;
            reader.kill();
            reader.waitForFinished(bounds.timeoutMs);
            result.error = tooLarge ? QStringLiteral("%1 cannot be read: the workbook is too large").arg(fileName)
                                    : QStringLiteral("%1 cannot be read: the workbook reader took too long").arg(fileName);
            return result;
        }
    }
    // Picks up output that arrived between the last read and the exit.
    data += reader.readAllStandardOutput();
    if (reader.exitStatus() != QProcess::NormalExit) {
        result.error = failed;
        return result;
    }
    const bool parsed = parseStream(fileName, data, result);
    // A failure the tool reports also gives a nonzero exit code, so the message from parseStream()
    // is kept and the general one is used only when the stream itself was complete. The sheets
    // read so far are dropped so that no partial workbook gets out.
    if (!parsed || reader.exitCode() != 0) {
        if (parsed)
            result.error = failed;
        result.workbook = {};
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace tav::workbook_detail
