#pragma once
// The fixed registry of the main program's windows by form name. Each subsystem registers the
// factories of its windows when the program starts (so no lower layer includes a window of a
// higher one); a window that does not exist yet is simply not registered. Each registered window
// has one instance, created when first asked for and created again after it was closed and deleted.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

class FormRegistry
{
public:
    using Factory = std::function<QWidget*()>;
    using Presenter = std::function<void(QWidget*)>;
    using Notice = std::function<void(const QString& formName)>;

    static FormRegistry& instance();

    // The form names the program can open, exactly as written ("frmVip" opens the window frmVIP).
    static const QStringList& FormNames();

    // Registers the factory of a listed name, of a shell window ("frmMDImain", "frmConfig") or of a
    // side window a bill opens by name ("frmGoodsInMaterial");
    // any other name is refused (false).
    bool Register(const QString& formName, Factory factory);
    bool IsRegistered(const QString& formName) const;
    // The window of a registered name (names compare exactly, case included); nullptr for any other.
    QWidget* Window(const QString& formName);
    // The registered name of a window the registry made; empty for any other window.
    QString NameOf(const QWidget* window) const;

    // The window of a registered name, brought to its tab first when `present`, for the caller to hand
    // it what it should show (a bill, a grid); nullptr after telling the user the function is not
    // available (with the window's caption) when the name has no window.
    QWidget* Open(const QString& formName, bool present = true);
    // Open, then the window's public ShowForm called at once with the arguments (made with Q_ARG): the
    // way a bill hands itself, its grid or its shop to a side window. The window, or nullptr as Open.
    QWidget* OpenShowForm(const QString& formName, bool present,
                          QGenericArgument a0 = QGenericArgument(nullptr),
                          QGenericArgument a1 = QGenericArgument(nullptr),
                          QGenericArgument a2 = QGenericArgument(nullptr),
                          QGenericArgument a3 = QGenericArgument(nullptr));

    // Windows that every caller makes for itself (a bill window's search window, the print dialog):
    // a new one for each Create; nullptr while the name has no creator.
    void RegisterCreator(const QString& name, Factory factory);
    QWidget* Create(const QString& name) const;

    // Selects or adds the window's tab in the main window and shows it. The shell installs the tab
    // service at start; until then the window is simply shown.
    void SetPresenter(Presenter presenter);
    void Present(QWidget* window) const;

    // What Open tells the user about a name without a window. The Helper installs it (the message and
    // the caption come from its caches); before it is set nothing is told.
    void SetUnavailableNotice(Notice notice);

    // Forgets every factory and deletes the windows it made that no other widget has taken over.
    void Clear();

private:
    FormRegistry() = default;
    QHash<QString, Factory> factories_;
    QHash<QString, Factory> creators_;
    QHash<QString, QPointer<QWidget>> windows_;
    Presenter presenter_;
    Notice unavailable_;
};
