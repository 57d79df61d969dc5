#pragma once
// The member picker: a top-level window of its own (no tab of the main window), shown over the window
// that opened it, that finds members by ten conditions (Enter in a condition holding text runs the
// query) and hands a member to the window that opened it last, by calling that window's public
// SetVIP(vipNo, vipName) on a double-click. The choice closes the picker, unless the caller collects
// members (it says so by Q_CLASSINFO("MemberPicker", "collects")). It knows no type of its callers; a
// caller closed meanwhile is skipped. Closing the picker unloads it; the next ShowForm starts afresh.

#include <QPointer>
#include <QWidget>

namespace tav {
class BoundCombo;
class BoundText;
class Grid;
} // namespace tav

class frmQueryVIP : public QWidget
{
    Q_OBJECT

public:
    explicit frmQueryVIP(QWidget* parent = nullptr);
    ~frmQueryVIP() override;

    // Makes frm the caller and shows the picker (or brings it to the front, conditions and list kept).
    Q_INVOKABLE void ShowForm(QWidget* frm);
    // The same for a bill whose card box holds vipNo: the card goes into the picker's card box and,
    // when there is one, its members are listed.
    Q_INVOKABLE void ShowForm(QWidget* frm, const QString& vipNo);

    QWidget* Caller() const { return caller_; }
    tav::BoundText* Text(int index) const;   // txtData(0..5)
    tav::BoundCombo* Combo(int index) const; // tcbData(0..3)
    tav::Grid* ResultList() const { return listGrid_; }

    // The buttons' and the list's steps.
    void Query();
    void Clear();
    void HandOver(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildLayout();
    void Form_Load();
    void FillDeptByScope();

    QPointer<QWidget> caller_;
    QList<tav::BoundText*> texts_;
    QList<tav::BoundCombo*> combos_;
    tav::Grid* listGrid_ = nullptr;
};
