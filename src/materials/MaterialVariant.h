#pragma once
// What the metal and the stone receipt windows say about themselves: one window class serves both,
// and every rule that differs between them reads it from here.

#include <QString>
#include <QStringList>

struct MaterialVariant
{
    QString formName;     // frmMetalMtrIn / frmStoneMtrIn
    QString title;
    QString model;        // bill model
    QString prefix;       // bill-number prefix
    QString materialType; // "metalmtr" / "stonemtr": the goods view's type of its pieces
    QString codeColumn;   // the bar-code column
    QString idColumn;     // the material id column
    QString statusColumn; // look-up state of a row
    QString nameColumn;
    const char* autoCreateButton;
    QString costFormula;
    QStringList columns;  // listGrid's columns in their order
    bool showsUnknownId;  // an unknown material id is told
    bool resolvesOnIdEdit; // the drop-down fill-in also runs after an edit of the id column
    bool quantityForEveryRow; // the auto-create button sets qty 1 on every row, not only counted ones
    QString barCodePrefix; // of new bar codes drawn from the counter "SerNo"
    QString checkProcedure;
    QString checkRefusalKey;
    QString codeEmptyKey;
    QString idEmptyKey;

    static const MaterialVariant& Metal();
    static const MaterialVariant& Stone();
};
