#pragma once
// The formula evaluator: arithmetic over exact decimals with + - * /, parentheses, unary minus,
// "{field}" placeholders and the functions min, max, range, gtz, ltz, if, case, de and mod (names
// in any letter case). A formula is compiled once and evaluated as often as needed, each time with
// the values of one line for its placeholders. Nothing here touches a database or a window.

#include "Decimal.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <memory>
#include <span>

namespace formula {

// Error codes of an evaluation; 0 means none. The codes 6 to 15 have texts of their own.
enum Error : int {
    NoError = 0,
    Syntax = 6,      // the expression is not well formed (also a wrong number of function arguments)
    BadToken = 7,    // an unknown word or character, an unknown function, an unfilled placeholder
    Balance = 8,     // parentheses do not balance
    DivBy0 = 9,      // division by zero, also the divisor of de and mod
    Domain = 10,     // a case selector out of range, an operand of de/mod beyond 32 bits
    Singularity = 11,
    Overflow = 12,   // a value beyond 38 digits
    PartialLoss = 13,
    TotalLoss = 14,
    Underflow = 15,
};

// The text shown to the user for an error code: "Error: aerSyntax" … for 6 to 15, "Error: Unknown"
// for any other non-zero code, empty for 0.
QString ErrorText(int code);

struct Result
{
    tav::Decimal value; // without trailing fraction zeros; zero after an error
    int error = NoError;
    bool ok() const { return error == NoError; }
};

// What a line puts in for one placeholder. A default-constructed value is a placeholder that no
// field of the line fills, which makes the evaluation fail like an unknown word.
class FieldValue
{
public:
    FieldValue() = default;
    // Null, empty or blank counts as 0; numbers and number texts as themselves; other text fails.
    static FieldValue of(const QVariant& v);
    static FieldValue of(const tav::Decimal& d);

    const tav::Decimal& value() const { return value_; }
    int error() const { return error_; }

private:
    tav::Decimal value_;
    int error_ = BadToken;
};

class Formula
{
public:
    Formula(); // the empty text: a syntax error
    explicit Formula(QStringView text);
    explicit Formula(const QString& text) : Formula(QStringView(text)) {}

    const QString& text() const;
    // 0 when the text compiled; the error every evaluation then reports otherwise.
    int compileError() const;
    // The placeholder names, each once, in the order of first appearance; evaluate() takes their
    // values in this order.
    const QStringList& fields() const;
    // True when the whole text is one function call ("min(1, 2)"), not a larger expression.
    bool isSingleCall() const;

    // values[i] fills fields()[i]; placeholders beyond the given values count as unfilled.
    Result evaluate(std::span<const FieldValue> values = {}) const;

    struct Program;

private:
    std::shared_ptr<const Program> p_; // shared by copies: a compiled formula never changes
};

// Compiles and evaluates a text in one go (a text with its placeholders already filled).
inline Result evaluate(QStringView text) { return Formula(text).evaluate(); }

} // namespace formula
