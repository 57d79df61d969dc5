#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tav {

// One cell as a user sees it in the spreadsheet: a text, a number, or nothing. Dates, times,
// booleans and error values arrive as the text the spreadsheet shows for them, so importers
// never have to know about styles or serial day numbers.
class WorkbookCell
{
public:
    enum class Type { Empty, Text, Number };

    WorkbookCell() = default;
    static WorkbookCell fromText(const QString& text);
    static WorkbookCell fromNumber(double number);

    Type type() const { return m_type; }
    bool isEmpty() const { return m_type == Type::Empty; }
    bool isText() const { return m_type == Type::Text; }
    bool isNumber() const { return m_type == Type::Number; }
    double number() const { return m_number; }
    // The cell as text: numbers in the spreadsheet's general form (up to 15 significant digits,
    // exponent written "E+nn"), an empty cell as an empty text.
    QString text() const;
    // The cell as an importer takes it: numbers as the exact decimal of every digit the cell holds
    // (the shortest text that reads back as the same double), written plainly without exponent;
    // other cells as text().
    QString plainText() const;

    bool operator==(const WorkbookCell& other) const;

private:
    Type m_type = Type::Empty;
    QString m_text;
    double m_number = 0;
};

using WorkbookRow = QList<WorkbookCell>;

// Rows and columns start at the sheet's top-left cell A1: rows[0] is sheet row 1, rows[r][0]
// column A. Rows may be shorter than others; missing cells are empty. Trailing empty rows and
// cells are not kept.
struct WorkbookSheet
{
    QString name;
    QList<WorkbookRow> rows;

    int rowCount() const { return int(rows.size()); }
    int columnCount() const; // width of the widest row
    WorkbookCell cell(int row, int column) const; // empty outside the rows read
};

// The block of a sheet that holds anything, as a spreadsheet's used range: first row and column
// (from 0) and the size. An empty sheet gives rows = columns = 0.
struct WorkbookRange
{
    int firstRow = 0, firstColumn = 0, rows = 0, columns = 0;
};
WorkbookRange usedRange(const WorkbookSheet& sheet);

// Spreadsheets show large or tiny numbers in exponent form ("1.5E+3"); importers keep the plain
// number with every digit of the text ("2.5E+7" as "25000000", "1.25E-3" as "0.00125"). Text that
// is no number stays.
QString plainNumberText(const QString& text);

struct Workbook
{
    QList<WorkbookSheet> sheets;

    QStringList sheetNames() const;
    // The sheet of that exact name (case counts), or nullptr.
    const WorkbookSheet* sheet(const QString& name) const;
};

struct WorkbookReadResult
{
    bool ok = false;
    QString error; // when !ok: what made the file or a sheet unreadable
    Workbook workbook;
};

struct WorkbookWriteResult
{
    bool ok = false;
    QString error; // when !ok
};

// Reads an .xlsx workbook or a legacy .xls one; the kind is told by the file's content, not its
// name. A file that cannot be read, or any sheet of it that cannot, gives !ok with a message.
WorkbookReadResult readWorkbook(const QString& fileName);

// A title (a report's, a window's) as a sheet may be named: the characters a sheet name may not hold
// ([]:*?/\) become blanks, apostrophes at either end go, at most 31 characters; "Sheet1" for nothing.
QString sheetNameOf(const QString& title);

// Writes the workbook as .xlsx. Only values are written: a text that starts with "=" stays that
// text and never becomes a formula. Sheet names must be valid spreadsheet names (at most 31
// characters, none of []:*?/\) and unique.
WorkbookWriteResult writeWorkbook(const Workbook& workbook, const QString& fileName);

} // namespace tav
