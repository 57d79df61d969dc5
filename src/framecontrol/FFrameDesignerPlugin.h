#pragma once
// Makes fFrame placeable in Qt Designer: libPanelyx.so is also the Designer plugin (copy or link it
// into Designer's plugin folder), so .ui files name the class and uic builds it.

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace panelyx {

class FFrameDesignerPlugin : public QObject, public QDesignerCustomWidgetInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.QDesignerCustomWidgetInterface")
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    explicit FFrameDesignerPlugin(QObject* parent = nullptr) : QObject(parent) {}

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override { return true; }
    QWidget* createWidget(QWidget* parent) override;
    QString domXml() const override;
};

// The toolbox picture: 16 by 15 pixels, the frame with its dark slanted tab.
QIcon toolboxIcon();

} // namespace panelyx
