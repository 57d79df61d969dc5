/*
 * Takes and shows a money amount in a row of one-digit line edits. The amount lives in m_digits as
 * a count of cents, with its sign apart in m_negative; m_value is derived from both. A key press
 * reaches eventFilter, where HandleKeyDown or HandleKeyPress edits the boxes; the key release then
 * has RefreshFromBoxes read them back into m_digits, show the tidied digits and renew m_value.
 * Setting an amount runs the other way, from SetDecimalValue through m_digits to the boxes.
 * m_digits has to be up to date before ShowDigits gets an empty text, which stands for the stored
 * digits.
 */
#include "ctlCashFormat.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace {

// The designed box is 105 twips wide; it takes the whole 9-pixel cell between two rules so that a
// digit fits beside the line edit's own margins.
constexpr int BoxWidth = 9;
constexpr int BoxHeight = 13; // 195 twips
constexpr int DefaultHeight = 47;

const QColor LightRule(0xC0, 0xC0, 0xC0);
const QColor DarkRule(0x80, 0x80, 0x80);
const QColor PointRule(0xFF, 0x00, 0x00);

// Left edge of box i: the hundredths box is the rightmost.
int boxLeft(int i) { return 109 - 10 * i; }

struct Rule
{
    int x; // pixels; 15 twips to a pixel
    QColor colour;
};

// From the left: a rule left of every box; darker ones between the thousands, red at the point.
const Rule Rules[] = {
    {-2, LightRule}, {8, DarkRule},  {18, LightRule}, {28, LightRule}, {38, DarkRule},  {48, LightRule},
    {58, LightRule}, {68, DarkRule}, {78, LightRule}, {88, LightRule}, {98, PointRule}, {108, LightRule},
};

// The whole number the box's text starts with, as the ledger reads a digit box.
int leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t[n].isDigit() && t[n].unicode() < 128)
        ++n;
    // Nine digits are sure to fit an int; toInt gives 0 for a number that does not.
    return n == 0 ? 0 : t.left(std::min<qsizetype>(n, 9)).toInt();
}

int boxDigit(const QLineEdit* box) { return leadingNumber(box->text()) % 10; }

} // namespace

ctlCashFormat::ctlCashFormat(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ctlCashFormat"));
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(FixedWidth);
    setMinimumHeight(BoxHeight);
    // paintEvent fills the whole rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Created from the left so that Tab walks the boxes as the digits are read.
    for (int i = BoxCount - 1; i >= 0; --i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("tCash%1").arg(i));
        box->setFrame(false);
        box->setAlignment(Qt::AlignCenter);
        box->setMaxLength(1);
        box->setTextMargins(-2, 0, -2, 0);
        box->setContentsMargins(0, 0, 0, 0);
        box->setStyleSheet(QStringLiteral("QLineEdit { padding: 0px; background: transparent; }"));
        box->installEventFilter(this);
        tCash[size_t(i)] = box;
    }
    for (int i = BoxCount - 1; i > 0; --i)
        setTabOrder(tCash[size_t(i)], tCash[size_t(i - 1)]);
    resize(FixedWidth, DefaultHeight);
    ShowDigits(m_digits);
    funGetValue();
}

ctlCashFormat::~ctlCashFormat() = default;

QSize ctlCashFormat::sizeHint() const { return {FixedWidth, DefaultHeight}; }

// Empty text stands for m_digits. Padding to three digits guarantees a units digit and two
// decimals: "0001234" becomes "1234", "5" becomes "005", and text without a digit becomes "000".
QString ctlCashFormat::NormalizeDigits(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        t = m_digits.trimmed();
    QString kept;
    for (QChar c : t)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            kept += c;
    qsizetype first = 0;
    // The last digit is kept even if it is zero. For an empty string the signed bound is -1, so
    // the loop does not run.
    while (first < kept.size() - 1 && kept[first] == QLatin1Char('0'))
        ++first;
    kept = kept.mid(first);
    if (kept.isEmpty())
        kept = QStringLiteral("0");
    if (kept.size() < 3)
        kept = kept.rightJustified(3, QLatin1Char('0'));
    return kept;
}

// A blank decimal box counts as 0 to hold its place, while a blank integer box adds nothing and
// the digits left of it close up. Clearing the units of 12.50 therefore reads "150", or 1.50;
// clearing the tenths reads "1200", or 12.00.
QString ctlCashFormat::ReadDigitBoxes() const
{
    QString result;
    for (int i = 0; i < BoxCount; ++i) {
        const QLineEdit* box = tCash[size_t(i)];
        const QString part = i < 2 ? QString::number(boxDigit(box)) : box->text().trimmed();
        result.prepend(part);
    }
    return result;
}

void ctlCashFormat::ShowDigits(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        t = m_digits.trimmed();
    t.remove(QLatin1Char('.'));
    qsizetype n = t.size();
    if (n > BoxCount) {
        t = t.right(BoxCount);
        n = BoxCount;
    }
    // Digits are laid out from the right: "1234" puts 4 in box 0, 3 in box 1, 2 in box 2 and 1 in
    // box 3. Boxes beyond the text are blanked and disabled below, so the focus cannot land in
    // them.
    for (qsizetype j = 1; j <= n; ++j) {
        QLineEdit* box = tCash[size_t(j - 1)];
        const QChar c = t[n - j];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            box->setText(QString(c));
            box->setEnabled(m_enabled);
        } else {
            box->clear();
            box->setEnabled(false);
        }
    }
    for (qsizetype i = n; i < BoxCount; ++i) {
        QLineEdit* box = tCash[size_t(i)];
        if (i <= 2 && box->text().isEmpty()) {
            box->setText(QStringLiteral("0"));
            box->setEnabled(m_enabled);
        } else {
            box->clear();
            box->setEnabled(false);
        }
    }
    ApplySignColour();
}

// The raw box text must be in m_digits first, since both empty arguments that follow refer to it.
// Letters that slipped into a box are dropped by NormalizeDigits and vanish when the digits are
// shown again.
void ctlCashFormat::RefreshFromBoxes()
{
    m_digits = ReadDigitBoxes();
    m_digits = NormalizeDigits(QString());
    ShowDigits(QString());
    funGetValue();
}

double ctlCashFormat::funGetValue()
{
    m_value = DecimalValue().toDouble();
    return m_value;
}

tav::Decimal ctlCashFormat::DecimalValue() const
{
    // m_digits counts cents, so "1234" gives 12.34.
    const tav::Decimal cents = tav::Decimal::parse(m_digits).value_or(tav::Decimal());
    const tav::Decimal amount = tav::Decimal::fromMantissa(0, 2) + cents * tav::Decimal::parse("0.01").value();
    return m_negative ? -amount : amount;
}

// Both refusals come before the first member is written, so a refused amount leaves digits, sign
// and boxes alone. 9999999999.99 makes twelve digits of cents and fits; 10000000000.00 makes
// thirteen and does not.
bool ctlCashFormat::SetDecimalValue(const tav::Decimal& amount)
{
    if (amount.isOverflow()) {
        emit AmountRefused();
        return false;
    }
    const tav::Decimal rounded = amount.rounded(2);
    const tav::Decimal cents = (rounded.abs() * tav::Decimal::parse("100").value()).rounded(0);
    const QString text = cents.toString();
    // Ten integer digits and two decimals: anything longer would lose its leading digits.
    if (text.size() > BoxCount) {
        emit AmountRefused();
        return false;
    }
    m_digits = text;
    m_digits = NormalizeDigits(QString());
    // The sign is taken after rounding: -0.004 becomes 0.00 and must not leave a negative zero
    // behind.
    m_negative = rounded.isNegative() && !rounded.isZero();
    ShowDigits(QString());
    funGetValue();
    return true;
}

bool ctlCashFormat::funSetValue(double amount)
{
    // NaN and infinity have no digits to show, so they are refused before the conversion.
    if (!std::isfinite(amount)) {
        emit AmountRefused();
        return false;
    }
    return SetDecimalValue(tav::Decimal::fromDouble(amount));
}

void ctlCashFormat::setValue(double amount)
{
    // A refused amount, or the amount already shown, changes nothing the holder has to store.
    const tav::Decimal before = DecimalValue();
    if (funSetValue(amount) && DecimalValue() != before)
        emit PropertyChanged(QStringLiteral("Value"));
}

void ctlCashFormat::setEnabledState(bool enabled)
{
    m_enabled = enabled;
    ApplyEnabled(enabled);
    emit PropertyChanged(QStringLiteral("Enabled"));
}

// Does the work of setEnabledState without the signal, so that ReadProperties can use it.
void ctlCashFormat::ApplyEnabled(bool enabled)
{
    m_enabled = enabled;
    for (int i = 0; i <= 2; ++i)
        tCash[size_t(i)]->setEnabled(enabled);
    // The integer digits above the units follow as well, or a locked control would still take them.
    ShowDigits(QString());
}

// Restoring stored values emits no PropertyChanged, as the holder has nothing new to store.
// Without entries the control shows zero and is enabled.
void ctlCashFormat::ReadProperties(const QVariantMap& bag)
{
    funSetValue(bag.value(QStringLiteral("Value"), 0.0).toDouble());
    ApplyEnabled(bag.value(QStringLiteral("Enabled"), true).toBool());
}

QVariantMap ctlCashFormat::WriteProperties() const
{
    return {{QStringLiteral("Value"), m_value}, {QStringLiteral("Enabled"), m_enabled}};
}

void ctlCashFormat::ApplySignColour()
{
    // An amount made of zeros keeps the normal colour. A "-" typed at 0.00 is still remembered and
    // shows as soon as a digit other than zero is entered.
    const bool red = m_negative && m_digits.count(QLatin1Char('0')) != m_digits.size();
    for (QLineEdit* box : tCash) {
        QPalette p = box->palette();
        p.setColor(QPalette::Text, red ? QColor(Qt::red) : palette().color(QPalette::Text));
        box->setPalette(p);
    }
}

// Goes right from the wanted box to the first one that is filled, visible and enabled, and selects
// its digit so that typing replaces it. With 12.50 shown, asking for the blank box 4 ends at box
// 3. If no box qualifies, the focus stays where it is.
void ctlCashFormat::FocusDigitBox(int index)
{
    for (int i = index; i >= 0 && i < BoxCount; --i) {
        QLineEdit* box = tCash[size_t(i)];
        box->selectAll();
        if (!box->text().trimmed().isEmpty() && !box->isHidden() && box->isEnabled()) {
            box->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// The Tab goes to whatever has the focus now, so a second call carries on from where the first one
// led. sendEvent delivers at once, which is why the event can live on the stack.
void ctlCashFormat::SendTab(QWidget* from)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = from;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QCoreApplication::sendEvent(target, &press);
}

int ctlCashFormat::BoxIndex(QObject* object) const
{
    for (int i = 0; i < BoxCount; ++i)
        if (tCash[size_t(i)] == object)
            return i;
    return -1;
}

bool ctlCashFormat::HandleKeyDown(int index, QKeyEvent* event)
{
    QLineEdit* box = tCash[size_t(index)];
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Only the box is emptied here; the key release turns the gap into a new amount.
        box->clear();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        SendTab(box);
        // One Tab leads from the units to the tenths. The other boxes send two.
        if (index != 2)
            SendTab(box);
        return true;
    case Qt::Key_Left:
        // The leftmost box has no neighbour on this side; the key is still consumed, or the line
        // edit would handle it.
        if (index != BoxCount - 1)
            FocusDigitBox(index + 1);
        return true;
    case Qt::Key_Right:
        if (index == 0) {
            SendTab(box);
            SendTab(box);
        } else {
            FocusDigitBox(index - 1);
        }
        return true;
    default:
        return false;
    }
}

bool ctlCashFormat::HandleKeyPress(int index, QKeyEvent* event)
{
    const QString text = event->text();
    // Control characters and Ctrl or Alt combinations are no amount input and go on to the line
    // edit.
    if (text.isEmpty() || text[0].unicode() < 32 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QChar c = text[0];
    FocusDigitBox(index);
    QLineEdit* box = tCash[size_t(index)];

    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
        // In boxes 2 to 10 a digit pushes the number left: typing 3 in the units of 12.50 gives
        // 123.50. The leftmost box has no room to push into, so there the digit simply replaces
        // the old one.
        if (index >= 2 && index <= 10) {
            // The thousand-millions digit would be pushed out: the amount no longer fits.
            if (boxDigit(tCash[BoxCount - 1]) != 0) {
                emit AmountRefused();
                return true;
            }
            bool metNonZero = false;
            // Runs from the left so that each digit is copied before its own box is overwritten.
            // Zeros ahead of the first other digit are blanked, later ones stay: typing 5 in the
            // units of 0.00 gives 5.00, in those of 100.00 it gives 1005.00.
            for (int i = BoxCount - 1; i > index; --i) {
                QLineEdit* target = tCash[size_t(i)];
                const int d = boxDigit(tCash[size_t(i - 1)]);
                target->setText(QString::number(d));
                target->setEnabled(m_enabled);
                if (!metNonZero) {
                    if (d == 0) {
                        target->clear();
                        target->setEnabled(false);
                    } else {
                        metNonZero = true;
                    }
                }
            }
            FocusDigitBox(index);
            box->setText(QString(c));
        } else if (index == 1) {
            // Decimals do not shift; the tenths digit is replaced and entry moves on to the
            // hundredths.
            box->setText(QString(c));
            FocusDigitBox(0);
        } else {
            box->setText(QString(c));
        }
        return true;
    }
    if (c == QLatin1Char('.')) {
        FocusDigitBox(1);
        return true;
    }
    if (c == QLatin1Char('-')) {
        // The colour and m_value follow on the key release, through RefreshFromBoxes.
        m_negative = !m_negative;
        return true;
    }
    return false; // left to the box; the refresh on key-up drops what is not a digit
}

bool ctlCashFormat::eventFilter(QObject* watched, QEvent* event)
{
    const int index = BoxIndex(watched);
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab is left to Qt's focus handling, which also lets the presses made by SendTab through.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return false;
        // Editing and navigation keys are tried first, by key code, then characters by their text.
        // A true result keeps the key from the line edit.
        if (HandleKeyDown(index, key))
            return true;
        return HandleKeyPress(index, key);
    }
    if (event->type() == QEvent::KeyRelease) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // The release of a Tab arrives in the box just entered, where nothing was typed. After
        // other keys the amount is rebuilt.
        if (k != Qt::Key_Tab && k != Qt::Key_Backtab)
            RefreshFromBoxes();
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void ctlCashFormat::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The control itself takes no digits; it hands the focus to the units, where typing an amount
    // starts.
    FocusDigitBox(2);
}

void ctlCashFormat::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (height() < BoxHeight)
        resize(FixedWidth, BoxHeight);
    // The boxes are centred vertically: at the default height of 47 they start at (47 - 13) / 2 =
    // 17.
    const int top = (height() - BoxHeight) / 2;
    for (int i = 0; i < BoxCount; ++i)
        tCash[size_t(i)]->setGeometry(boxLeft(i), top, BoxWidth, BoxHeight);
}

void ctlCashFormat::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    for (const Rule& r : Rules) {
        p.setPen(r.colour);
        p.drawLine(r.x, 0, r.x, height());
    }
}

#include "moc_ctlCashFormat.cpp"
