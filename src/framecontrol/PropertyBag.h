#pragma once
// The host's property storage of a control: values read with the default the control gives, and
// written with their default so that the storage leaves out a value equal to it.

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace panelyx {

class PropertyBag
{
public:
    virtual ~PropertyBag() = default;
    virtual QVariant read(const QString& key, const QVariant& defaultValue) = 0;
    virtual void write(const QString& key, const QVariant& value, const QVariant& defaultValue) = 0;
};

// A bag over a map, for hosts that keep properties themselves (and for tests).
class VariantMapBag : public PropertyBag
{
public:
    QVariantMap values;
    QStringList writes; // keys in the order written, left-out ones included

    QVariant read(const QString& key, const QVariant& defaultValue) override
    {
        return values.value(key, defaultValue);
    }
    void write(const QString& key, const QVariant& value, const QVariant& defaultValue) override
    {
        writes << key;
        if (value == defaultValue)
            values.remove(key);
        else
            values.insert(key, value);
    }
};

} // namespace panelyx
