#include "SaleDialogParts.h"

#include "BillWindow.h"
#include "BoundButton.h"
#include "BoundContainer.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sale_dialog {

tav::BoundContainer* Frame(QDialog& dialog, const char* name, const QString& title, QVBoxLayout** outer)
{
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setWindowTitle(title);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint);
    *outer = new QVBoxLayout(&dialog);
    auto* frame = new tav::BoundContainer(&dialog);
    frame->setObjectName(QStringLiteral("C1Elastic1"));
    (*outer)->addWidget(frame);
    return frame;
}

void SureAndCancel(QDialog& dialog, QVBoxLayout* outer, const std::function<void()>& sure)
{
    auto* buttons = new QHBoxLayout;
    auto* ok = tav::BoundButton::create(&dialog, "cmdsure", QStringLiteral("sure"));
    auto* cancel = tav::BoundButton::create(&dialog, "cmdCancel", QStringLiteral("cancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    QObject::connect(ok, &QAbstractButton::clicked, &dialog, sure);
    QObject::connect(cancel, &QAbstractButton::clicked, &dialog, &QDialog::reject);
}

BillWindow* SaleWindowOf(QWidget* grid)
{
    for (QWidget* w = grid; w; w = w->parentWidget())
        if (auto* bill = qobject_cast<BillWindow*>(w))
            return bill;
    return nullptr;
}

} // namespace sale_dialog
