#pragma once
// Printing in window tests: the printer dialog accepted as a user accepts it (its print button), and
// the text a PDF file holds, read with pdftotext as a person would read the paper.

#include "UserInput.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QProcess>
#include <QString>
#include <functional>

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
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace printhands
