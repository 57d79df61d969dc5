/*
 * Holds client-side copies of the server's small reference tables and answers look-ups from them
 * without a query. LoadCaches fills them all, and most can be refreshed one by one afterwards.
 * Keys are folded to lower case on both storing and asking, and of several rows with one key the
 * first answers. Field questions go to the window's own dictionary row and then to the "global"
 * one. The serial-number template is kept raw and dated only when asked for, and list columns get
 * their captions from the same dictionary.
 */
#include "HelperCaches.h"

#include "DataAccessor.h"
#include "ErrorState.h"
#include "HelperClock.h"
#include "HelperText.h"
#include "SetData.h"

#include <QHash>
#include <QSet>

namespace {

// Codes and keys are stored without regard to case on the server, so the copies are keyed the same way.
QString fold(const QString& s)
{
    return s.toLower();
}

QString dictKey(const QString& form, const QString& field)
{
    // The separator is a control character that names do not normally contain, so "ab" + "c" and
    // "a" + "bc" stay different keys.
    return fold(form) + QChar(0x1F) + fold(field);
}

const QString kGlobal = QStringLiteral("global");

// Runs one cache statement. A failed statement has shown its box already (the data layer does so);
// a server that cannot be reached is reported once, and the remaining copies are not asked for.
tav::RecordSetPtr cacheQuery(const QString& sql, bool* unreachable)
{
    // The flag belongs to the caller: statements sharing one flag stop after the first lost
    // connection, and a new flag tries again.
    if (*unreachable)
        return nullptr;
    try {
        return SharedDataAccessor()->Execute(sql, false);
    } catch (const tav::DbError& e) {
        *unreachable = true;
        SetData::ShowErrorDescription(e.info().description);
        return nullptr;
    }
}

// The text answer of a dictionary flag read as a Boolean; nullopt when it cannot be read as one.
std::optional<bool> textToBool(const QString& text)
{
    // Empty text counts as false, not as unreadable. Numbers are tried before words, so "0" is
    // false and "-1" is true.
    if (text.isEmpty())
        return false;
    if (const auto d = tav::Decimal::parse(text))
        return !d->isZero();
    if (text.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

QString rightTrimBlanks(QString s)
{
    // Only blanks at the end go; trimmed() would also take leading ones, which may belong to the
    // template.
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

} // namespace

// fieldRow holds row numbers of fieldNames, so the two must be replaced together. fieldNames is
// never null; without data it is an empty record set.
struct HelperCaches::Data
{
    tav::RecordSetPtr fieldNames = tav::RecordSet::create();
    QHash<QString, int> fieldRow; // window + field → row of fieldNames
    QHash<QString, QString> modelName;
    QSet<QString> costField;
    QHash<QString, QVariant> message;
    QHash<QString, QVariant> formatRemark;
    QString serTemplate = QStringLiteral("1");
    int serLength = 8;
};

HelperCaches::HelperCaches() : d(std::make_unique<Data>()) {}
// Defined here because unique_ptr needs the complete Data type to delete it.
HelperCaches::~HelperCaches() = default;

void HelperCaches::LoadCaches()
{
    // One flag covers the two statements below. Each refresh further down uses its own, so they
    // are started only if the server answered here.
    bool unreachable = false;
    d->modelName.clear();
    if (auto rs = cacheQuery(QStringLiteral("select * from tbModel"), &unreachable)) {
        const int no = rs->fieldIndex(QStringLiteral("model_no")),
                  name = rs->fieldIndex(QStringLiteral("model_name"));
        // A missing column gives a negative index, which ends the loop before the first row.
        for (int r = 0; no >= 0 && name >= 0 && r < rs->count(); ++r) {
            const QString key = fold(rs->value(r, no).toString());
            if (!d->modelName.contains(key))
                d->modelName.insert(key, HelperValueText(rs->value(r, name)));
        }
    }
    d->costField.clear();
    if (auto rs = cacheQuery(QStringLiteral("select * from tbCostField"), &unreachable)) {
        const int c = rs->fieldIndex(QStringLiteral("data_field"));
        for (int r = 0; c >= 0 && r < rs->count(); ++r)
            d->costField.insert(fold(rs->value(r, c).toString()));
    }
    if (unreachable)
        return; // the copies stay empty; every look-up gives its not-found answer
    RefreshFieldName();
    RefreshMessage();
    RefreshFormat();
    LoadSerPrefix();
}

void HelperCaches::RefreshFieldName()
{
    bool unreachable = false;
    auto rs = cacheQuery(QStringLiteral("select  * from tbFieldName"), &unreachable);
    // An empty set stands in for a failed query, so look-ups can use the pointer untested.
    d->fieldNames = rs ? rs : tav::RecordSet::create();
    d->fieldRow.clear();
    const int form = d->fieldNames->fieldIndex(QStringLiteral("model_no"));
    const int field = d->fieldNames->fieldIndex(QStringLiteral("field_name"));
    // Without these columns the index stays empty and FieldRow finds nothing, though the rows can
    // still be searched by GetWordRS.
    if (form < 0 || field < 0)
        return;
    d->fieldRow.reserve(d->fieldNames->count());
    for (int r = 0; r < d->fieldNames->count(); ++r) {
        const QString key =
            dictKey(d->fieldNames->value(r, form).toString(), d->fieldNames->value(r, field).toString());
        if (!d->fieldRow.contains(key)) // the first matching row answers
            d->fieldRow.insert(key, r);
    }
}

void HelperCaches::RefreshMessage()
{
    bool unreachable = false;
    d->message.clear();
    auto rs = cacheQuery(QStringLiteral("select  * from tbSystemMessage"), &unreachable);
    if (!rs)
        return;
    const int id = rs->fieldIndex(QStringLiteral("message_id")),
              text = rs->fieldIndex(QStringLiteral("message"));
    if (id < 0 || text < 0)
        return;
    d->message.reserve(rs->count());
    for (int r = 0; r < rs->count(); ++r) {
        const QString key = fold(rs->value(r, id).toString());
        // The value is stored as it came, so a message that is Null on the server stays distinct
        // from one that has no row.
        if (!d->message.contains(key))
            d->message.insert(key, rs->value(r, text));
    }
}

void HelperCaches::RefreshFormat()
{
    bool unreachable = false;
    d->formatRemark.clear();
    auto rs = cacheQuery(QStringLiteral("select kind_no,remark from tbkind_dtl where type_no='format'"),
                         &unreachable);
    if (!rs)
        return;
    const int no = rs->fieldIndex(QStringLiteral("kind_no")),
              remark = rs->fieldIndex(QStringLiteral("remark"));
    for (int r = 0; no >= 0 && remark >= 0 && r < rs->count(); ++r) {
        const QString key = fold(rs->value(r, no).toString());
        if (!d->formatRemark.contains(key))
            d->formatRemark.insert(key, rs->value(r, remark));
    }
}

void HelperCaches::LoadSerPrefix()
{
    // Set before the query, so that a failed statement or a missing row leaves a template of "1"
    // and a length of 8, not the values of an earlier load.
    d->serTemplate = QStringLiteral("1");
    d->serLength = 8;
    bool unreachable = false;
    auto rs = cacheQuery(QStringLiteral("select * from tbParam where key_id='SerPrefix'"), &unreachable);
    if (!rs || rs->count() == 0)
        return;
    // A row without a template or a length keeps the defaults of a missing row for that part.
    const QVariant value = rs->value(0, QStringLiteral("key_value"));
    if (!value.isNull() && value.isValid())
        d->serTemplate = rightTrimBlanks(value.toString());
    // Halves go to the even neighbour: 8.5 gives 8 and 9.5 gives 10. A value that is no number
    // keeps the 8.
    if (const auto length = tav::toDecimal(rs->value(0, QStringLiteral("type"))))
        d->serLength = static_cast<int>(length->rounded(0, tav::Decimal::Rounding::HalfEven).toInt64());
}

// Date parts are filled when a number is made, with the date of that moment, and only outside the
// [field] parts: a field name such as ADD_NO keeps its letters.
QString HelperCaches::ExpandSerPrefixDate(const QDate& day) const
{
    const QString yy = QString::number(day.year()).right(2);
    const QString mm = QStringLiteral("%1").arg(day.month(), 2, 10, QChar(u'0'));
    const QString dd = QStringLiteral("%1").arg(day.day(), 2, 10, QChar(u'0'));
    // The marks are matched in capitals only, and each occurrence is replaced. The filled-in
    // digits cannot form a new mark for the next replacement.
    auto fill = [&](QString s) {
        return s.replace(QStringLiteral("YY"), yy)
            .replace(QStringLiteral("MM"), mm)
            .replace(QStringLiteral("DD"), dd);
    };

    const QString& t = d->serTemplate;
    QString out;
    qsizetype i = 0;
    // Text outside brackets is filled and bracketed text is copied. On 5 March 2024
    // "XSYYMM[ADD_NO]DD" becomes "XS2403[ADD_NO]05"; the DD inside ADD_NO is untouched.
    while (i < t.size()) {
        const qsizetype open = t.indexOf(u'[', i);
        if (open < 0) {
            out += fill(t.mid(i));
            break;
        }
        out += fill(t.mid(i, open - i));
        const qsizetype close = t.indexOf(u']', open + 1);
        // A bracket that is not closed takes the rest of the template with it, unfilled, and ends
        // the loop.
        const qsizetype end = close < 0 ? t.size() : close + 1;
        out += t.mid(open, end - open);
        i = end;
    }
    return out;
}

QString HelperCaches::GetSerPrefix() const
{
    return ExpandSerPrefixDate(HelperToday());
}

int HelperCaches::GetSerLengh() const
{
    return d->serLength;
}

QStringList HelperCaches::GetSerPrefixFields() const
{
    QStringList fields;
    // Splitting at "]" leaves at most one field to take from each piece: "XS[dept_no]YY[kind_no]"
    // gives "XS[dept_no", "YY[kind_no" and an empty piece, hence dept_no and kind_no.
    for (const QString& piece : d->serTemplate.split(u']')) {
        const qsizetype open = piece.indexOf(u'[');
        if (open >= 0)
            fields << piece.mid(open + 1);
    }
    // The list has at least one entry: a template without fields gives a single empty name.
    if (fields.isEmpty())
        fields << QString();
    return fields;
}

tav::Decimal HelperCaches::GetCustWholesaleDiscount(const QString&, const QString&) const
{
    return 0;
}

// ---- field dictionary ---------------------------------------------------------------------------

int HelperCaches::FieldRow(const QString& form, const QString& field) const
{
    // Outer blanks and case do not matter in either name; -1 means that there is no such row.
    return d->fieldRow.value(dictKey(form.trimmed(), field.trimmed()), -1);
}

std::optional<QString> HelperCaches::GetModelFieldAttr(const QString& form, const QString& field,
                                                       const QString& attribute) const
{
    // Three answers are possible: the field name itself when there is no row, nullopt when the
    // dictionary has no such column, otherwise the text of the cell.
    const int row = FieldRow(form, field);
    if (row < 0)
        return field; // the not-found mark: the name exactly as passed
    const int col = d->fieldNames->fieldIndex(attribute);
    if (col < 0)
        return std::nullopt;
    return HelperValueText(d->fieldNames->value(row, col));
}

std::optional<QString> HelperCaches::GetGlobalFieldAttr(const QString& field, const QString& attribute) const
{
    return GetModelFieldAttr(kGlobal, field, attribute);
}

// The window's answer, and the global row's when the window's equals the key itself.
std::optional<QString> HelperCaches::FieldAttr(const QString& formName, const QString& Key,
                                               const QString& attribute) const
{
    const auto own = GetModelFieldAttr(formName, Key, attribute);
    // A missing column returns at once, since the global row lies in the same table. If neither
    // row exists, the second call gives Key back, so callers read Key as "not found".
    if (!own || *own != Key)
        return own;
    return GetGlobalFieldAttr(Key, attribute);
}

QString HelperCaches::GetWordChinese(const QString& formName, const QString& Key) const
{
    if (Key.trimmed().isEmpty())
        return Key;
    return FieldAttr(formName, Key, QStringLiteral("chinese_name")).value_or(Key);
}

QString HelperCaches::GetFormatType(const QString& formName, const QString& Key) const
{
    // A key without an entry comes back as its own name here, not as an empty text.
    return FieldAttr(formName, Key, QStringLiteral("format_no")).value_or(Key);
}

QString HelperCaches::GetControlType(const QString& formName, const QString& Key) const
{
    const auto type = FieldAttr(formName, Key, QStringLiteral("control_type"));
    // A missing column, an empty cell and a key found nowhere all end in the plain text box.
    if (!type || type->isEmpty() || *type == Key)
        return QStringLiteral("TDBText");
    return *type;
}

bool HelperCaches::GetMustInput(const QString& formName, const QString& Key) const
{
    if (Key.trimmed().isEmpty())
        return false;
    const auto text = FieldAttr(formName, Key, QStringLiteral("must_input"));
    // A key found nowhere arrives as its own name; "dept_no", for instance, reads as neither
    // number nor Boolean and so gives false.
    return text && textToBool(*text).value_or(false);
}

bool HelperCaches::GetVisible(const QString& formName, const QString& Key) const
{
    if (Key.trimmed().isEmpty())
        return false;
    const auto text = FieldAttr(formName, Key, QStringLiteral("visible"));
    return text && textToBool(*text).value_or(false);
}

FieldConfig HelperCaches::GetFieldConfig(const QString& formName, const QString& Key) const
{
    // The choice is made for the row as a whole: once the window has a row, its empty cells are
    // not filled from the global one. With neither row the config keeps its defaults.
    int row = FieldRow(formName, Key);
    if (row < 0)
        row = FieldRow(kGlobal, Key);
    FieldConfig config;
    if (row >= 0)
        config.Init(*d->fieldNames, row);
    return config;
}

tav::RecordSetPtr HelperCaches::GetWordRS(const QString& Key) const
{
    const QString key = Key.trimmed();
    const int c = d->fieldNames->fieldIndex(QStringLiteral("code"));
    // The comparison respects case, unlike the keyed look-ups. Without a "code" column no row
    // matches and the result is empty.
    auto rs = d->fieldNames->filtered(
        [&](const tav::RecordSet& s, int r) { return c >= 0 && HelperValueText(s.value(r, c)) == key; });
    rs->moveFirst();
    return rs;
}

tav::RecordSetPtr HelperCaches::GetWordRSByChinese(const QString& Key, const QString& fieldName) const
{
    const QString key = Key.trimmed();
    const int caption = d->fieldNames->fieldIndex(QStringLiteral("chinese_name"));
    const int no = d->fieldNames->fieldIndex(QStringLiteral("field_no"));
    // Both conditions must hold. The caption is compared with the trimmed key, but fieldName is
    // used as passed, blanks included.
    auto rs = d->fieldNames->filtered([&](const tav::RecordSet& s, int r) {
        return caption >= 0 && no >= 0 && HelperValueText(s.value(r, caption)) == key &&
               tav::variantEquals(s.value(r, no), fieldName);
    });
    rs->moveFirst();
    return rs;
}

// ---- other copies -------------------------------------------------------------------------------

std::optional<QString> HelperCaches::CachedModelName(const QString& modelNo) const
{
    const auto it = d->modelName.constFind(fold(modelNo));
    // nullopt means an unknown module; a known one with an empty name gives an empty text.
    if (it == d->modelName.cend())
        return std::nullopt;
    return *it;
}

bool HelperCaches::CachedCostField(const QString& dataField) const
{
    return d->costField.contains(fold(dataField));
}

std::optional<QVariant> HelperCaches::CachedMessage(const QString& messageId) const
{
    const auto it = d->message.constFind(fold(messageId));
    if (it == d->message.cend())
        return std::nullopt;
    return *it;
}

std::optional<QVariant> HelperCaches::CachedFormatRemark(const QString& kindNo) const
{
    const auto it = d->formatRemark.constFind(fold(kindNo));
    if (it == d->formatRemark.cend())
        return std::nullopt;
    return *it;
}

// Tells a code column from its name column when both have the same caption. With dept_no and
// dept_name both headed "部门", the code column becomes "部门编号" and the name column keeps "部门".
void HelperCaches::TellCodesFromNames(const QStringList& fields, QStringList& captions)
{
    const auto indexOf = [&fields](const QString& field) {
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (fields[i].compare(field, Qt::CaseInsensitive) == 0)
                return i;
        return qsizetype(-1);
    };
    for (qsizetype n = 0; n < fields.size() && n < captions.size(); ++n) {
        const QString& name = fields[n];
        if (!name.endsWith(QLatin1String("_name"), Qt::CaseInsensitive))
            continue;
        const QString stem = name.left(name.size() - 5);
        // The code field may be written with "_no" or as the bare stem, so both are tried.
        // Captions that already differ, or are empty, are left alone.
        for (const QString& codeField : {stem + QStringLiteral("_no"), stem}) {
            const qsizetype c = indexOf(codeField);
            if (c >= 0 && c < captions.size() && captions[c] == captions[n] && !captions[n].isEmpty())
                captions[c] = captions[n] + QStringLiteral("编号");
        }
    }
}

void HelperCaches::DressListColumns(const QString& formName, QVector<tav::ListColumn>& columns,
                                    const QString& captionKey) const
{
    // Stays empty without a caption key or a dictionary entry for it; the columns then go by their
    // own entries.
    const QString ownCaption = captionKey.isEmpty() ? QString() : GetFieldConfig(formName, captionKey).ChineseName().trimmed();
    QStringList fields;
    QStringList captions;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        tav::ListColumn& col = columns[i];
        const QString field = col.dataField.trimmed();
        const bool bound = i < 2; // the code and the name the combo binds
        const FieldConfig entry = GetFieldConfig(formName, field);
        // a list headed by its combo's own caption: its code column is that caption's number
        QString caption = bound && !ownCaption.isEmpty() ? (i == 0 ? ownCaption + QStringLiteral("编号") : ownCaption)
                                                         : entry.ChineseName().trimmed();
        // A name column without a caption borrows that of its code field. Both then read the same
        // until TellCodesFromNames adds the suffix to the code column.
        if (caption.isEmpty() && field.endsWith(QLatin1String("_name"), Qt::CaseInsensitive))
            caption = GetFieldConfig(formName, field.left(field.size() - 5) + QStringLiteral("_no")).ChineseName().trimmed();
        // The two bound columns fall back to general words for number and name, so they are not
        // left without a heading.
        if (caption.isEmpty() && bound)
            caption = i == 0 ? QStringLiteral("编号") : QStringLiteral("名称");
        const bool internal = field.compare(QLatin1String("seq_no"), Qt::CaseInsensitive) == 0
                              || field.compare(QLatin1String("seq"), Qt::CaseInsensitive) == 0
                              || entry.controlType() == QLatin1String("CheckBox")
                              || field.compare(QLatin1String("selected"), Qt::CaseInsensitive) == 0;
        // The first two columns are not hidden here, whatever their field. Others are only
        // switched off: one that arrives hidden stays hidden.
        if (!bound && (internal || caption.isEmpty()))
            col.visible = false;
        // Hidden columns are added too, so that position i means the same column in all three
        // lists.
        fields << field;
        captions << (caption.isEmpty() ? field : caption);
    }
    // Has to wait for the loop to end, as a code column may stand before or after its name column.
    // Captions made from the combo's own one already differ and get no second suffix.
    TellCodesFromNames(fields, captions);
    for (qsizetype i = 0; i < columns.size(); ++i)
        columns[i].caption = captions[i];
}
