#pragma once
// The rights of every role in one module: on the left the tree of the visible modules, on the right
// one grid row per role with its department scope and its ten rights. The rows of a module are
// edited and saved together as one document of model "right" keyed by the module.

#include "formHandler.h"

#include <QWidget>
#include <memory>

class frmRight : public QWidget
{
    Q_OBJECT

public:
    explicit frmRight(QWidget* parent = nullptr);
    ~frmRight() override;

    formHandler& Handler();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
