#pragma once
// The component's keyed, ordered collection (items of a request, named results): keys compare
// without regard to letter case, positions count from 1, and misuse fails with the collection's
// own errors, which reach the caller unchanged.

#include "DbCore.h"

#include <QString>
#include <QVector>

namespace pelvan {

tav::DbError collectionError(long number);

template <class T> class Columns
{
public:
    struct Column
    {
        QString Name;
        T Value;
    };

    void Add(const QString& name, T value)
    {
        if (indexOf(name) >= 0)
            throw collectionError(Error::DuplicateKey);
        entries_.append(Column{name, std::move(value)});
    }
    const Column& Item(int position) const
    {
        if (position < 1 || position > entries_.size())
            throw collectionError(Error::SubscriptOutOfRange);
        return entries_.at(position - 1);
    }
    const Column& Item(const QString& key) const
    {
        const int i = indexOf(key);
        if (i < 0)
            throw collectionError(Error::InvalidArgument);
        return entries_.at(i);
    }
    bool contains(const QString& key) const { return indexOf(key) >= 0; }
    void remove(const QString& key)
    {
        if (const int i = indexOf(key); i >= 0)
            entries_.remove(i);
    }
    int Count() const { return entries_.size(); }
    const QVector<Column>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    int indexOf(const QString& key) const
    {
        for (int i = 0; i < entries_.size(); ++i)
            if (entries_[i].Name.compare(key, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QVector<Column> entries_;
};

} // namespace pelvan
