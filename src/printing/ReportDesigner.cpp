/*
 * Edits its own copy of a report design through a drawing surface and a property panel beside it.
 * The surface holds the selection; when that changes, loadProperties fills the panel from the
 * selected box, column or section, and an edit in the panel runs applyProperties, which writes the
 * fields back, redraws and emits modified. The panel must mirror the selection whenever
 * applyProperties runs, because it writes the whole set of fields and not just the edited one. The
 * commands change the lists in the design and then set a fitting selection, since selections are
 * plain indexes.
 */
#include "ReportDesigner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>

namespace report_designer {

// The values the alignment list stores. 0 leaves the choice open; the others pair a horizontal
// flag with vertical centring, as in 1 + 128 = 129 for left.
constexpr int AlignAuto = 0;
constexpr int AlignLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int AlignCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr int AlignRight = Qt::AlignRight | Qt::AlignVCenter;

// Two decimals mean that a loaded 1.234 is held as 1.23. The lower limit 0 has its own sense for
// some fields: the surface stretches a box of width 0 to the band's edge and lets font size 0
// inherit.
QDoubleSpinBox* lengthBox(QWidget* parent, const char* name, double max, const QString& suffix)
{
    auto* n = new QDoubleSpinBox(parent);
    n->setObjectName(QString::fromLatin1(name));
    n->setRange(0, max);
    n->setDecimals(2);
    n->setSingleStep(0.1);
    n->setSuffix(suffix);
    return n;
}

QLineEdit* textBox(QWidget* parent, const char* name)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    return t;
}

QPushButton* commandButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A name for a new box that no box of the design has yet.
QString freeBoxName(tav::ReportDesign& design, const QString& stem)
{
    // Compares without regard to case, as selectBox does; two names differing only in case would
    // let it reach just the first.
    auto taken = [&](const QString& name) {
        auto in = [&](const QVector<tav::ReportSection>& list) {
            for (const tav::ReportSection& s : list)
                for (const tav::ReportBox& b : s.boxes)
                    if (b.name.compare(name, Qt::CaseInsensitive) == 0)
                        return true;
            return false;
        };
        if (in(design.reportHeaders) || in(design.pageHeaders) || in(design.pageFooters) || in(design.reportFooters))
            return true;
        for (const tav::ReportGroup& g : design.detail.groups)
            if (in({g.header, g.footer}))
                return true;
        return false;
    };
    // Takes the lowest free number: with Text1 and text2 present, the stem Text gives Text3.
    // Numbers of removed boxes are used again.
    for (int i = 1;; ++i)
        if (!taken(stem + QString::number(i)))
            return stem + QString::number(i);
}

} // namespace report_designer

// The surface keeps a pointer to design, so the member is assigned to and not replaced. The three
// lookups below turn the selection into a pointer and give nullptr for another kind or an index
// out of range. Those pointers hold only until the list they lead into changes.
struct ReportDesigner::Private
{
    tav::ReportDesign design;
    DesignSurface* surface = nullptr;
    // True while loadProperties fills the fields. Their change signals fire then too, and
    // applyProperties must ignore them.
    bool loading = false;

    QLineEdit* txtName = nullptr;
    QLineEdit* txtText = nullptr;
    QLineEdit* txtTitle = nullptr;
    QLineEdit* txtDataField = nullptr;
    QLineEdit* txtFormat = nullptr;
    QDoubleSpinBox* numLeft = nullptr;
    QDoubleSpinBox* numTop = nullptr;
    QDoubleSpinBox* numWidth = nullptr;
    QDoubleSpinBox* numHeight = nullptr;
    QDoubleSpinBox* numFontSize = nullptr;
    QCheckBox* chkBold = nullptr;
    QCheckBox* chkVisible = nullptr;
    QCheckBox* chkBarcode = nullptr;
    QComboBox* cmbAlignment = nullptr;
    QLineEdit* txtColor = nullptr;
    QComboBox* cmbField = nullptr;
    QComboBox* cmbGroups = nullptr;

    tav::ReportBox* box()
    {
        if (surface->selection().kind != DesignSelection::Kind::Box)
            return nullptr;
        tav::ReportSection* s = designSection(design, surface->selection().section);
        const int i = surface->selection().index;
        return s && i >= 0 && i < s->boxes.size() ? &s->boxes[i] : nullptr;
    }
    tav::ReportColumn* column()
    {
        const int i = surface->selection().index;
        if (surface->selection().kind != DesignSelection::Kind::Column || i < 0 || i >= design.detail.columns.size())
            return nullptr;
        return &design.detail.columns[i];
    }
    tav::ReportSection* section()
    {
        if (surface->selection().kind != DesignSelection::Kind::Section)
            return nullptr;
        return designSection(design, surface->selection().section);
    }
};

// Order matters: buildPanel finds the panel by its object name and ends with loadProperties, which
// asks the surface for its selection. Panel, name and surface must exist before it.
ReportDesigner::ReportDesigner(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("GRDesigner"));
    d->surface = new DesignSurface(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(d->surface);
    // The surface sets its own size in refresh(); the scroll area must not stretch it.
    scroll->setWidgetResizable(false);
    scroll->setBackgroundRole(QPalette::Dark);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(scroll, 1);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("designProperties"));
    panel->setFixedWidth(280);
    box->addWidget(panel);
    d->surface->setDesign(&d->design);
    buildPanel();
    connect(d->surface, &DesignSurface::selectionChanged, this, &ReportDesigner::loadProperties);
    // A drag changes the box behind the panel's back. Without the reload, the next applyProperties
    // would write the old position from the panel into the box again.
    connect(d->surface, &DesignSurface::boxMoved, this, [this] {
        loadProperties();
        emit modified();
    });
}

// Stands here because unique_ptr can delete Private only where the type is complete.
ReportDesigner::~ReportDesigner() = default;

// Creates the fields, connects them to applyProperties and adds the command buttons. The object
// names are what findChild can look the widgets up by.
void ReportDesigner::buildPanel()
{
    using namespace report_designer;
    auto* panel = findChild<QWidget*>(QStringLiteral("designProperties"));
    auto* form = new QFormLayout;
    d->txtName = textBox(panel, "txtName");
    d->txtText = textBox(panel, "txtText");
    d->txtTitle = textBox(panel, "txtTitle");
    d->txtDataField = textBox(panel, "txtDataField");
    d->txtFormat = textBox(panel, "txtFormat");
    d->numLeft = lengthBox(panel, "numLeft", 200, QStringLiteral(" cm"));
    d->numTop = lengthBox(panel, "numTop", 200, QStringLiteral(" cm"));
    d->numWidth = lengthBox(panel, "numWidth", 200, QStringLiteral(" cm"));
    d->numHeight = lengthBox(panel, "numHeight", 200, QStringLiteral(" cm"));
    d->numFontSize = lengthBox(panel, "numFontSize", 96, QStringLiteral(" pt"));
    d->chkBold = new QCheckBox(QStringLiteral("粗体"), panel);
    d->chkBold->setObjectName(QStringLiteral("chkBold"));
    d->chkVisible = new QCheckBox(QStringLiteral("显示"), panel);
    d->chkVisible->setObjectName(QStringLiteral("chkVisible"));
    d->chkBarcode = new QCheckBox(QStringLiteral("条码"), panel);
    d->chkBarcode->setObjectName(QStringLiteral("chkBarcode"));
    d->chkBarcode->setToolTip(QStringLiteral("列值印成条形码（Code 128），下方印出文字"));
    d->cmbAlignment = new QComboBox(panel);
    d->cmbAlignment->setObjectName(QStringLiteral("cmbAlignment"));
    // 自动 must stay first: loadProperties falls back to index 0 for an alignment that is not in the
    // list.
    d->cmbAlignment->addItem(QStringLiteral("自动"), AlignAuto);
    d->cmbAlignment->addItem(QStringLiteral("居左"), AlignLeft);
    d->cmbAlignment->addItem(QStringLiteral("居中"), AlignCentre);
    d->cmbAlignment->addItem(QStringLiteral("居右"), AlignRight);
    d->txtColor = textBox(panel, "txtColor");
    d->txtColor->setPlaceholderText(QStringLiteral("#RRGGBB"));
    form->addRow(QStringLiteral("名称"), d->txtName);
    form->addRow(QStringLiteral("文字"), d->txtText);
    form->addRow(QStringLiteral("列标题"), d->txtTitle);
    form->addRow(QStringLiteral("数据字段"), d->txtDataField);
    form->addRow(QStringLiteral("格式"), d->txtFormat);
    form->addRow(QStringLiteral("左"), d->numLeft);
    form->addRow(QStringLiteral("上"), d->numTop);
    form->addRow(QStringLiteral("宽"), d->numWidth);
    form->addRow(QStringLiteral("高"), d->numHeight);
    form->addRow(QStringLiteral("字号"), d->numFontSize);
    form->addRow(QString(), d->chkBold);
    form->addRow(QStringLiteral("对齐"), d->cmbAlignment);
    form->addRow(QStringLiteral("颜色"), d->txtColor);
    form->addRow(QString(), d->chkVisible);
    form->addRow(QString(), d->chkBarcode);

    // Connected to the change signals, so the design follows while the user types, without a
    // confirming key.
    for (QLineEdit* t : {d->txtName, d->txtText, d->txtTitle, d->txtDataField, d->txtFormat, d->txtColor})
        connect(t, &QLineEdit::textChanged, this, &ReportDesigner::applyProperties);
    for (QDoubleSpinBox* n : {d->numLeft, d->numTop, d->numWidth, d->numHeight, d->numFontSize})
        connect(n, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyProperties);
    for (QCheckBox* c : {d->chkBold, d->chkVisible, d->chkBarcode})
        connect(c, &QCheckBox::toggled, this, &ReportDesigner::applyProperties);
    connect(d->cmbAlignment, &QComboBox::currentIndexChanged, this, &ReportDesigner::applyProperties);

    d->cmbField = new QComboBox(panel);
    d->cmbField->setObjectName(QStringLiteral("cmbField"));
    // Editable, so that a field the design does not list yet can be typed in; addColumn then adds
    // it to the design's fields. Its text is an input for the commands and is not tied to
    // applyProperties.
    d->cmbField->setEditable(true);
    d->cmbGroups = new QComboBox(panel);
    d->cmbGroups->setObjectName(QStringLiteral("cmbGroups"));
    auto* commands = new QGridLayout;
    // The lambdas read the lists and the selection when the button is clicked, not when this table
    // is built.
    const struct
    {
        const char* name;
        const char* caption;
        std::function<void()> run;
    } buttons[] = {
        {"cmdAddText", "添加文字框", [this] { addBox(tav::ReportBoxKind::StaticText); }},
        {"cmdAddField", "添加字段框", [this] { addBox(tav::ReportBoxKind::Field); }},
        {"cmdRemoveBox", "删除框", [this] { removeSelectedBox(); }},
        {"cmdAddColumn", "添加列", [this] { addColumn(d->cmbField->currentText().trimmed()); }},
        {"cmdRemoveColumn", "删除列", [this] { removeSelectedColumn(); }},
        {"cmdColumnLeft", "左移列", [this] { moveSelectedColumn(-1); }},
        {"cmdColumnRight", "右移列", [this] { moveSelectedColumn(1); }},
        {"cmdAddGroup", "添加分组", [this] { addGroup(d->cmbField->currentText().trimmed()); }},
        {"cmdRemoveGroup", "删除分组", [this] { removeGroup(d->cmbGroups->currentIndex()); }},
    };
    int at = 0;
    for (const auto& b : buttons) {
        QPushButton* button = commandButton(panel, b.name, QString::fromUtf8(b.caption));
        connect(button, &QPushButton::clicked, this, b.run);
        // Three buttons to a row: number 4, cmdRemoveColumn, lands in row 1, column 1, all counted
        // from 0.
        commands->addWidget(button, at / 3, at % 3);
        ++at;
    }
    auto* lists = new QFormLayout;
    lists->addRow(QStringLiteral("字段"), d->cmbField);
    lists->addRow(QStringLiteral("分组"), d->cmbGroups);
    // Takes the three layouts above into the panel; until then they have no owner.
    auto* column = new QVBoxLayout(panel);
    column->addLayout(form);
    column->addLayout(lists);
    column->addLayout(commands);
    column->addStretch();
    // Nothing is selected yet, so this greys out the property fields.
    loadProperties();
}

// Copies the design; the caller's stays untouched. The surface drops its selection without a
// signal, so the panel has to be reloaded here by hand.
void ReportDesigner::setDesign(const tav::ReportDesign& design)
{
    d->design = design;
    d->surface->setDesign(&d->design);
    loadProperties();
}

// A reference to the working copy, which goes on changing with later edits; a caller who needs a
// fixed state copies it.
const tav::ReportDesign& ReportDesigner::design() const
{
    return d->design;
}

// Writes the panel into the selected item once more. With something selected this emits modified
// even if no value differs; with nothing selected it does nothing.
void ReportDesigner::commitEdits()
{
    applyProperties();
}

DesignSurface* ReportDesigner::surface() const
{
    return d->surface;
}

const DesignSelection& ReportDesigner::selection() const
{
    return d->surface->selection();
}

// Searches the section kinds in the order of the return statement and stops at the first match,
// ignoring case. If there is none, the selection stays as it was.
bool ReportDesigner::selectBox(const QString& name)
{
    // Goes through designSection, so the index pair it tries is the same one the selection then
    // stores.
    auto search = [&](tav::ReportSectionKind kind, int count) {
        for (int i = 0; i < count; ++i) {
            const tav::ReportSection* s = designSection(d->design, {kind, i});
            for (int b = 0; s && b < s->boxes.size(); ++b)
                if (s->boxes[b].name.compare(name, Qt::CaseInsensitive) == 0) {
                    d->surface->setSelection({DesignSelection::Kind::Box, {kind, i}, b});
                    return true;
                }
        }
        return false;
    };
    using K = tav::ReportSectionKind;
    const int groups = int(d->design.detail.groups.size());
    return search(K::ReportHeader, int(d->design.reportHeaders.size())) ||
           search(K::PageHeader, int(d->design.pageHeaders.size())) ||
           search(K::PageFooter, int(d->design.pageFooters.size())) ||
           search(K::ReportFooter, int(d->design.reportFooters.size())) || search(K::GroupHeader, groups) ||
           search(K::GroupFooter, groups);
}

bool ReportDesigner::selectColumn(const QString& name)
{
    for (int c = 0; c < d->design.detail.columns.size(); ++c)
        if (d->design.detail.columns[c].name.compare(name, Qt::CaseInsensitive) == 0) {
            d->surface->setSelection({DesignSelection::Kind::Column, {}, c});
            return true;
        }
    return false;
}

// A reference to a section the design does not have leaves the selection alone.
void ReportDesigner::selectSection(const DesignSectionRef& ref)
{
    if (designSection(d->design, ref))
        d->surface->setSelection({DesignSelection::Kind::Section, ref, -1});
}

// At most one of b, c and s is set, as a selection has one kind. Fields that do not apply are
// disabled and emptied rather than hidden, so the panel keeps its shape. Also refills the field
// and group lists.
void ReportDesigner::loadProperties()
{
    d->loading = true;
    const tav::ReportBox* b = d->box();
    const tav::ReportColumn* c = d->column();
    const tav::ReportSection* s = d->section();
    // Despite its name it enables or disables; the widgets stay visible.
    auto show = [](QWidget* w, bool on) { w->setEnabled(on); };
    show(d->txtName, b || c);
    show(d->txtText, b && b->kind != tav::ReportBoxKind::Field && b->kind != tav::ReportBoxKind::Summary);
    show(d->txtTitle, c);
    show(d->txtDataField, (b && (b->kind == tav::ReportBoxKind::Field || b->kind == tav::ReportBoxKind::Summary)) || c);
    show(d->txtFormat, b || c);
    show(d->numLeft, b);
    show(d->numTop, b);
    show(d->numWidth, b || c);
    // Height belongs to boxes and sections. Columns have none of their own, since the grid's row
    // height serves them all.
    show(d->numHeight, b || s);
    show(d->numFontSize, b);
    show(d->chkBold, b);
    show(d->cmbAlignment, b || c);
    show(d->txtColor, b);
    show(d->chkVisible, c);
    show(d->chkBarcode, c);
    d->txtName->setText(b ? b->name : c ? c->name : QString());
    d->txtText->setText(b ? b->text : QString());
    d->txtTitle->setText(c ? c->title : QString());
    d->txtDataField->setText(b ? b->dataField : c ? c->dataField : QString());
    d->txtFormat->setText(b ? b->format : c ? c->format : QString());
    d->numLeft->setValue(b ? b->left : 0);
    d->numTop->setValue(b ? b->top : 0);
    d->numWidth->setValue(b ? b->width : c ? c->width : 0);
    d->numHeight->setValue(b ? b->height : s ? s->height : 0);
    d->numFontSize->setValue(b ? b->fontSize : 0);
    d->chkBold->setChecked(b && b->bold);
    d->chkVisible->setChecked(c && c->visible);
    d->chkBarcode->setChecked(c && c->barcode);
    const int align = b ? b->alignment : c ? c->alignment : 0;
    // Drops flags other than the two alignment parts before the search, so that a value with an
    // extra text flag still finds its entry.
    const int found = d->cmbAlignment->findData(align & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask));
    d->cmbAlignment->setCurrentIndex(found >= 0 ? found : 0);
    d->txtColor->setText(b && b->color.isValid() ? b->color.name() : QString());

    // clear() empties the edit line too, and the first item added would fill it. Saving the text
    // keeps what the user typed for the next command.
    const QString field = d->cmbField->currentText();
    d->cmbField->clear();
    for (const tav::ReportField& f : d->design.fields)
        d->cmbField->addItem(f.name);
    d->cmbField->setEditText(field);
    d->cmbGroups->clear();
    // One entry per group in the design's order, so the list index is the index removeGroup
    // expects.
    for (const tav::ReportGroup& g : d->design.detail.groups)
        d->cmbGroups->addItem(g.name + QStringLiteral("（") + g.byFields.join(u',') + QStringLiteral("）"));
    d->loading = false;
}

// Writes the panel into whichever item is selected. It does not reload the panel: setting the text
// of the field being typed in would move the cursor to its end.
void ReportDesigner::applyProperties()
{
    if (d->loading)
        return;
    const int align = d->cmbAlignment->currentData().toInt();
    if (tav::ReportBox* b = d->box()) {
        b->name = d->txtName->text();
        // The text and data field apply only to some box kinds; where loadProperties disabled one,
        // the box keeps its value.
        if (d->txtText->isEnabled())
            b->text = d->txtText->text();
        if (d->txtDataField->isEnabled())
            b->dataField = d->txtDataField->text().trimmed();
        b->format = d->txtFormat->text();
        b->left = d->numLeft->value();
        b->top = d->numTop->value();
        b->width = d->numWidth->value();
        b->height = d->numHeight->value();
        b->fontSize = d->numFontSize->value();
        b->bold = d->chkBold->isChecked();
        // A box has no open alignment: 自动 is stored as left and centred vertically. A column below
        // keeps the 0.
        b->alignment = align ? align : report_designer::AlignLeft;
        // Text that is no colour, such as a half-typed #12 or an empty line, stores an invalid
        // colour, which the surface draws as black.
        const QColor colour = QColor::fromString(d->txtColor->text().trimmed());
        b->color = colour.isValid() ? colour : QColor();
    } else if (tav::ReportColumn* c = d->column()) {
        c->name = d->txtName->text().trimmed();
        c->title = d->txtTitle->text();
        c->dataField = d->txtDataField->text().trimmed();
        c->format = d->txtFormat->text();
        c->width = d->numWidth->value();
        c->alignment = align;
        c->visible = d->chkVisible->isChecked();
        c->barcode = d->chkBarcode->isChecked();
    } else if (tav::ReportSection* s = d->section()) {
        // Height is the one property of a section the panel edits; the bands below move with it on
        // the refresh.
        s->height = d->numHeight->value();
    } else {
        // Nothing is selected, so the design is unchanged and modified must not be emitted.
        return;
    }
    changed();
}

// The surface is resized before modified goes out, so listeners find it in step with the design.
void ReportDesigner::changed()
{
    d->surface->refresh();
    emit modified();
}

// Puts the box into the section of the selected box or the selected section; with a column or
// nothing selected, into the first report header, which is created if there is none.
void ReportDesigner::addBox(tav::ReportBoxKind kind)
{
    // Done while the old item is still selected, because selecting the new box overwrites the
    // panel.
    commitEdits();
    DesignSectionRef ref;
    const DesignSelection& sel = d->surface->selection();
    if (sel.kind == DesignSelection::Kind::Box || sel.kind == DesignSelection::Kind::Section)
        ref = sel.section;
    else if (d->design.reportHeaders.isEmpty())
        d->design.reportHeaders.append(tav::ReportSection{});
    tav::ReportSection* s = designSection(d->design, ref);
    if (!s)
        return;
    tav::ReportBox b;
    b.kind = kind;
    b.name = report_designer::freeBoxName(d->design, kind == tav::ReportBoxKind::Field ? QStringLiteral("Field")
                                                                                       : QStringLiteral("Text"));
    if (kind == tav::ReportBoxKind::Field)
        b.dataField = d->cmbField->currentText().trimmed();
    else
        b.text = b.name;
    b.width = 3;
    // Half a centimetre, or the section's height if that is less: a section of 0.3 gets a box of
    // 0.3.
    b.height = std::min(0.5, s->height);
    s->boxes.append(b);
    d->surface->refresh();
    // The new box is last in its list. Selecting it also loads the panel, through
    // selectionChanged.
    d->surface->setSelection({DesignSelection::Kind::Box, ref, int(s->boxes.size()) - 1});
    emit modified();
}

void ReportDesigner::removeSelectedBox()
{
    const DesignSelection sel = d->surface->selection();
    tav::ReportSection* s = sel.kind == DesignSelection::Kind::Box ? designSection(d->design, sel.section) : nullptr;
    if (!s || sel.index < 0 || sel.index >= s->boxes.size())
        return;
    s->boxes.removeAt(sel.index);
    // The index would now point at the next box, and edits in the panel would go to that one.
    d->surface->setSelection({});
    changed();
}

void ReportDesigner::addColumn(const QString& field)
{
    if (field.isEmpty())
        return;
    commitEdits();
    // A field the design does not know is declared as text, so that the new column has a field to
    // refer to and the list offers it from now on.
    if (!std::any_of(d->design.fields.cbegin(), d->design.fields.cend(),
                     [&](const tav::ReportField& f) { return f.name.compare(field, Qt::CaseInsensitive) == 0; }))
        d->design.fields.append(tav::ReportField{field, tav::ReportFieldType::Text, {}});
    tav::ReportColumn c;
    c.name = field;
    c.title = field;
    c.dataField = field;
    d->design.hasDetailGrid = true;
    auto& cols = d->design.detail.columns;
    const DesignSelection sel = d->surface->selection();
    // Right after the selected column, otherwise at the end: with column 1 of 4 selected, counted
    // from 0, the new one becomes column 2.
    const int at = sel.kind == DesignSelection::Kind::Column && sel.index >= 0 ? sel.index + 1 : int(cols.size());
    cols.insert(at, c);
    d->surface->refresh();
    d->surface->setSelection({DesignSelection::Kind::Column, {}, at});
    emit modified();
}

void ReportDesigner::removeSelectedColumn()
{
    tav::ReportColumn* c = d->column();
    if (!c)
        return;
    d->design.detail.columns.removeAt(d->surface->selection().index);
    d->surface->setSelection({});
    changed();
}

// Delta is -1 for left and 1 for right. At either end the target falls outside the list and the
// order stays as it is.
void ReportDesigner::moveSelectedColumn(int delta)
{
    if (!d->column())
        return;
    commitEdits();
    auto& cols = d->design.detail.columns;
    const int from = d->surface->selection().index;
    const int to = from + delta;
    if (to < 0 || to >= cols.size())
        return;
    cols.move(from, to);
    // The selection follows the column to its new place; the old index now belongs to its
    // neighbour.
    d->surface->setSelection({DesignSelection::Kind::Column, {}, to});
    changed();
}

// The group goes to the end of the list and so becomes the innermost one, with its header and
// footer nearest the detail band.
void ReportDesigner::addGroup(const QString& field)
{
    if (field.isEmpty())
        return;
    commitEdits();
    tav::ReportGroup g;
    g.name = QStringLiteral("Group") + QString::number(d->design.detail.groups.size() + 1);
    g.byFields = {field};
    d->design.hasDetailGrid = true;
    d->design.detail.groups.append(g);
    // The selection has not changed, so no signal refills the group list; it is done here.
    loadProperties();
    changed();
}

void ReportDesigner::removeGroup(int index)
{
    auto& groups = d->design.detail.groups;
    if (index < 0 || index >= groups.size())
        return;
    groups.removeAt(index);
    // Later groups move up by one, so a selection in a group section could name the wrong group.
    // Clearing emits no signal if nothing was selected, hence the reload that follows.
    d->surface->setSelection({});
    loadProperties();
    changed();
}

#include "moc_ReportDesigner.cpp"
