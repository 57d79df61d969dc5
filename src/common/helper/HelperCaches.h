#pragma once
// Start-up caches of the shop database's small tables, the field dictionary and the serial-number
// prefix. Windows ask for captions, formats and messages on every control they dress, so these are
// answered from memory by hash look-ups, never by a server round trip.

#include "Decimal.h"
#include "FieldConfig.h"
#include "RecordSet.h"
#include "RowSource.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class HelperCaches
{
public:
    // Reload one copy from the server and replace the old one.
    void RefreshFieldName();
    void RefreshMessage();
    void RefreshFormat();

    // The prefix template with today's date in its YY, MM and DD parts and its [field] parts kept.
    QString GetSerPrefix() const;
    int GetSerLengh() const;
    // The field names of the template's [field] parts in order; one empty element when it has none.
    QStringList GetSerPrefixFields() const;

    tav::Decimal GetCustWholesaleDiscount(const QString& serNo, const QString& deptNo) const;

    // Field dictionary: the window's row, else the "global" row, else each member's own answer.
    // Rows whose code equals Key: a narrowed copy, on its first row.
    tav::RecordSetPtr GetWordRS(const QString& Key) const;
    // Rows whose chinese_name equals Key and whose field_no equals fieldName.
    tav::RecordSetPtr GetWordRSByChinese(const QString& Key, const QString& fieldName) const;
    QString GetWordChinese(const QString& formName, const QString& Key) const;
    QString GetFormatType(const QString& formName, const QString& Key) const;
    bool GetMustInput(const QString& formName, const QString& Key) const;
    bool GetVisible(const QString& formName, const QString& Key) const;
    QString GetControlType(const QString& formName, const QString& Key) const;
    FieldConfig GetFieldConfig(const QString& formName, const QString& Key) const;
    // Captions of a grid's or a list's columns (fields and captions in one order): a code column
    // (xxx_no, or xxx) that stands beside its name column (xxx_name) under the same caption, as the
    // dictionary gives 柜台 to store_no and store_name, is captioned apart as "柜台编号".
    static void TellCodesFromNames(const QStringList& fields, QStringList& captions);
    // The columns of a drop-down list shown under the window's dictionary captions: a name column
    // without an entry takes its code column's caption, codes and names the dictionary does not know
    // read 编号 and 名称, and a list's line numbers, ticks and fields the dictionary does not know are
    // hidden. The list's first two columns (the code and the name it binds) always stay shown; with a
    // caption key (the field's own label) they are headed by its caption.
    void DressListColumns(const QString& formName, QVector<tav::ListColumn>& columns,
                          const QString& captionKey = {}) const;

    // Look-ups of the other copies, for the member groups that answer from them.
    std::optional<QString> CachedModelName(const QString& modelNo) const;
    bool CachedCostField(const QString& dataField) const;
    // The message of the key's row (Null when the row holds none); nullopt when there is no row.
    std::optional<QVariant> CachedMessage(const QString& messageId) const;
    // The remark of the format kind's row; nullopt when there is no such kind.
    std::optional<QVariant> CachedFormatRemark(const QString& kindNo) const;

    // Fills every copy in the order the start-up needs: modules, cost fields, dictionary, messages,
    // format kinds, serial-number prefix. A copy whose query fails stays empty.
    void LoadCaches();

protected:
    HelperCaches();
    ~HelperCaches();
    HelperCaches(const HelperCaches&) = delete;
    HelperCaches& operator=(const HelperCaches&) = delete;

private:
    // One column of a dictionary row as text (Null as empty); the field name as passed when the
    // row does not exist; nullopt when the column cannot be read.
    std::optional<QString> GetGlobalFieldAttr(const QString& field, const QString& attribute) const;
    std::optional<QString> GetModelFieldAttr(const QString& form, const QString& field,
                                             const QString& attribute) const;
    std::optional<QString> FieldAttr(const QString& formName, const QString& Key,
                                     const QString& attribute) const;
    int FieldRow(const QString& form, const QString& field) const;
    void LoadSerPrefix();
    QString ExpandSerPrefixDate(const QDate& day) const;

    struct Data;
    std::unique_ptr<Data> d;
};
