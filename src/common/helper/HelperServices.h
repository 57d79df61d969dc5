#pragma once
// Small services: unique ids, whole files, number texts, scale readings, focus, typed confirmations.

#include "Decimal.h"

#include <QByteArray>
#include <QString>
#include <optional>

class QWidget;

class HelperServices
{
public:
    // A new GUID as 32 upper-case hexadecimal digits without braces or dashes; empty when none can be made.
    static QString GetGUID();
    // Exactly the bytes of the file; nullopt (and the reason in *errorText) when it cannot be read.
    static std::optional<QByteArray> ReadFile(const QString& fileName, QString* errorText = nullptr);
    // Leaves the file holding exactly these bytes (created when missing); false on any failure.
    static bool WriteFile(const QString& fileName, const QByteArray& binaryFile);
    // "##########0" followed by the format from its first "." on: integer digits without grouping
    // and the decimals of the column's own format.
    static QString NumberFormatString(const QString& numberString);
    // The number in a scale reading ("12.345kg", "N.W.0.512"): labels and units are stripped from the
    // end, then prefixes from the front, until a number remains; 0 when none does.
    static tav::Decimal ConvertStringToNumeric(const QString& value);
    // Focus to the control with its whole text selected; failures are ignored.
    static void SetFocus(QWidget* ctl);
    // Input box with the prompt message; true when the answer equals compareString exactly.
    static bool ValidateInputString(const QString& message, const QString& compareString);

protected:
    HelperServices() = default;
    ~HelperServices() = default;
};
