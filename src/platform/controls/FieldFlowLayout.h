#pragma once
// Header fields as label and field pairs, in as many columns as the width holds: a wide window shows
// them side by side, a narrow one stacks them, and a field never gets less than its minimum width.

#include <QLayout>
#include <QList>

namespace tav {

class FieldFlowLayout : public QLayout
{
    Q_OBJECT

public:
    explicit FieldFlowLayout(QWidget* parent = nullptr);
    ~FieldFlowLayout() override;

    // A label and its field, which becomes the label's buddy; either may be null (a field that needs
    // no label, a lone check box).
    void addPair(QWidget* label, QWidget* field);
    // The number of columns the last layout used.
    int columns() const { return columns_; }

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    struct Pair
    {
        QLayoutItem* label = nullptr;
        QLayoutItem* field = nullptr;
    };
    int labelWidth() const;
    int fieldWidth() const;
    int pairWidth() const;
    int columnsFor(int width) const;
    int layoutPairs(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    QList<Pair> pairs_;
    int columns_ = 1;
};

} // namespace tav
