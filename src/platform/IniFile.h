#pragma once
// A Windows-style INI file in the Simplified-Chinese code page: sections in brackets, key=value
// lines, names compared without regard to letter case. Written with CRLF line ends and user-only
// permissions, since such files may hold connection secrets.

#include <QString>
#include <QVector>

namespace tav {

class IniFile
{
public:
    bool load(const QString& path); // false when the file cannot be read (the object is then empty)
    bool save(const QString& path) const;

    QString value(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    bool contains(const QString& section, const QString& key) const;
    QStringList keys(const QString& section) const;

private:
    struct Entry
    {
        QString key, value;
    };
    struct Section
    {
        QString name;
        QVector<Entry> entries;
    };
    Section* find(const QString& section);
    const Section* find(const QString& section) const;
    QVector<Section> sections_;
};

} // namespace tav
