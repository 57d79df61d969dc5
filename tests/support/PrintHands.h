#pragma once
// Printing in window tests: the printer dialog accepted as a user accepts it (its print button), the
// text a PDF file holds, read with pdftotext as a person would read the paper, the amounts on its
// lines, and the bar codes on its pages as a scanner reads them.

#include "UserInput.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace printhands {

// For RecordingDialogs::dialogActions: presses the printer dialog's print (OK) button.
inline std::function<void(QDialog&)> acceptPrintDialog()
{
    return [](QDialog& dialog) {
        for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
            if (QAbstractButton* ok = box->button(QDialogButtonBox::Ok); ok && ok->isVisible()) {
                user::click(ok);
                return;
            }
    };
}

// The text of a PDF file, empty when it cannot be read.
inline QString pdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(120000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The bar codes a PDF file's pages show, each as its text, read from the pages drawn at 300 dots per
// inch by a bar code reader (zbarimg) as a scanner at the counter would read the paper.
inline QStringList pdfBarcodes(const QString& file)
{
    const QString prefix = file + QStringLiteral("-page");
    QProcess draw;
    draw.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), file, prefix});
    if (!draw.waitForFinished(120000))
        return {};
    const QFileInfo info(file);
    QStringList pages;
    for (const QString& f : info.dir().entryList({info.fileName() + QStringLiteral("-page*.png")}, QDir::Files, QDir::Name))
        pages << info.dir().filePath(f);
    QProcess read;
    read.start(QStringLiteral("zbarimg"), QStringList{QStringLiteral("--raw"), QStringLiteral("-q"),
                                                      QStringLiteral("-Sdisable"), QStringLiteral("-Scode128.enable")} + pages);
    if (!read.waitForFinished(120000))
        return {};
    for (const QString& f : pages)
        QFile::remove(f);
    return QString::fromUtf8(read.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The amount a printed line ends with ("-1,234.50"), as a person reads it; nullopt when the line
// ends with no amount of two decimals.
inline std::optional<double> lineAmount(const QString& line)
{
    static const QRegularExpression amount(QStringLiteral("(-?[0-9][0-9,]*\\.[0-9]{2})\\s*$"));
    const QRegularExpressionMatch m = amount.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    return QString(m.captured(1)).remove(u',').toDouble();
}

// The lines of a printout from the first line that holds every title, each cut at its end of line.
inline QStringList linesFrom(const QString& text, const QStringList& titles)
{
    const QStringList all = text.split(u'\n');
    for (qsizetype i = 0; i < all.size(); ++i) {
        bool found = true;
        for (const QString& t : titles)
            found = found && all[i].contains(t);
        if (found)
            return all.mid(i + 1);
    }
    return {};
}

} // namespace printhands
