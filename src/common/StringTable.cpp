/*
 * Loads the numbered texts once from a tab-separated resource and answers lookups by id. The first
 * call of instance() builds the table, which stays constant afterwards; if the resource cannot be
 * opened the table is empty and each lookup gives nullopt. Malformed lines are skipped.
 */
#include "StringTable.h"

#include <QFile>

static void initStringResources() { Q_INIT_RESOURCE(strings); }

const StringTable& StringTable::instance()
{
    static const StringTable table;
    return table;
}

StringTable::StringTable()
{
    initStringResources();
    QFile f(QStringLiteral(":/tavaro/strings.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString all = QString::fromUtf8(f.readAll());
    for (const QString& line : all.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(u'\t');
        // Skips a line without a tab as well as one whose id is empty.
        if (tab <= 0)
            continue;
        bool ok = false;
        const long id = line.left(tab).toLong(&ok);
        if (!ok)
            continue;
        QString text = line.mid(tab + 1);
        if (text.endsWith(u'\r'))
            text.chop(1);
        // \n, \t and \\ stand for a line break, a tab and a backslash
        QString decoded;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // One pass from left to right, so an escaped backslash followed by n stays a backslash
            // and an n.
            if (text[i] == u'\\' && i + 1 < text.size()) {
                const QChar n = text[i + 1];
                if (n == u'n' || n == u't' || n == u'\\') {
                    decoded += n == u'n' ? u'\n' : (n == u't' ? u'\t' : u'\\');
                    ++i;
                    continue;
                }
            }
            decoded += text[i];
        }
        texts_.insert(id, decoded);
    }
}

std::optional<QString> StringTable::text(long id) const
{
    const auto it = texts_.constFind(id);
    if (it == texts_.cend())
        return std::nullopt;
    return *it;
}
