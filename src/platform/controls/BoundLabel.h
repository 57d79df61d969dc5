#pragma once
// Label (its caption may show a field of an answer) and image (a picture file, or a stamp shown
// and hidden by a field).

#include "BoundControl.h"

#include <QLabel>

namespace tav {

class BoundLabel : public QLabel, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString tag READ tag WRITE setTag)
    Q_PROPERTY(int index READ index WRITE setIndex)

public:
    explicit BoundLabel(QWidget* parent = nullptr);
    explicit BoundLabel(const QString& caption, QWidget* parent = nullptr);
};

class BoundImage : public QLabel, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString tag READ tag WRITE setTag)
    Q_PROPERTY(int index READ index WRITE setIndex)
    Q_PROPERTY(QString pictureFile READ pictureFile WRITE setPictureFile)

public:
    explicit BoundImage(QWidget* parent = nullptr);

    // Shows the picture of a file, scaled into the control; an empty or unreadable file shows none.
    QString pictureFile() const { return pictureFile_; }
    bool setPictureFile(const QString& path);
    void clearPicture();
    bool hasPicture() const { return !pixmap().isNull(); }

private:
    QString pictureFile_;
};

} // namespace tav
