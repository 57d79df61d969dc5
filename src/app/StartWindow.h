#pragma once

#include <QWidget>
#include <memory>

// The program's first window until the login and the main window take its place: it shows the
// product and company names read from the shop database and the state of the connection.
class StartWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StartWindow(QWidget* parent = nullptr);
    ~StartWindow() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
