#pragma once
// A Windows-style INI file in the Simplified-Chinese code page: sections in brackets, key=value
// lines, names compared without regard to letter case. Written with CRLF line ends and user-only
// permissions, since such files may hold connection secrets.
//
// A save writes only a regular file of its own at the path: set-up runs as root, so a symbolic link,
// a device or a second name of another file standing there would otherwise hand that other file to
// the writer (its content replaced, its mode narrowed). Such a path is refused and left untouched. An
// existing file is rewritten in place, keeping its owner; a new one is created user-only.

#include <QString>
#include <QVector>

namespace tav {

class IniFile
{
public:
    // Why a save wrote nothing, in the user's words, to follow the file's name ("…是符号链接，不是普通文件").
    struct SaveFailure
    {
        bool refused = false; // what stands at the path is not a regular file of its own
        int error = 0;        // the system's error number of a write that failed, 0 for a refusal
        QString why;
    };

    // False when the file cannot be read, or is no regular file (a pipe or a device is never waited
    // on); the object is then empty.
    bool load(const QString& path);
    bool save(const QString& path, SaveFailure* failure = nullptr) const;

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
