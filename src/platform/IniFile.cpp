#include "IniFile.h"

#include "Cp936.h"

#include <QFile>
#include <QSaveFile>

namespace tav {

bool IniFile::load(const QString& path)
{
    sections_.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text = cp936::decode(f.readAll());
    Section* current = nullptr;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';'))
            continue;
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            const QString name = t.mid(1, t.size() - 2).trimmed();
            current = find(name);
            if (!current) {
                sections_.append(Section{name, {}});
                current = &sections_.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        bool replaced = false;
        for (auto& e : current->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                replaced = true; // the first occurrence wins, as the platform's reader does
                break;
            }
        if (!replaced)
            current->entries.append(Entry{key, value});
    }
    return true;
}

bool IniFile::save(const QString& path) const
{
    QByteArray out;
    for (const auto& s : sections_) {
        out += cp936::encode(u'[' + s.name + u']') + "\r\n";
        for (const auto& e : s.entries)
            out += cp936::encode(e.key + u'=' + e.value) + "\r\n";
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(out);
    if (!f.commit())
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

IniFile::Section* IniFile::find(const QString& section)
{
    for (auto& s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const QString& section) const
{
    for (const auto& s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return defaultValue;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            out << e.key;
    return out;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    Section* s = find(section);
    if (!s) {
        sections_.append(Section{section, {}});
        s = &sections_.last();
    }
    if (key.isEmpty())
        return; // an empty key only creates the section
    for (auto& e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    s->entries.append(Entry{key, value});
}

} // namespace tav
