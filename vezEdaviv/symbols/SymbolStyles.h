#pragma once

#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>

#include <QCoreApplication>

namespace VezEdaviv {

// The toolkit's shared proxy styles: one of each per application object,
// made at first use as a proxy of the application style and owned (deleted)
// by the application object.
template <class Style>
Style* sharedApplicationStyle(QPointer<Style>& slot)
{
    if (!slot && QCoreApplication::instance()) {
        slot = new Style();
        slot->setParent(QCoreApplication::instance());
    }
    return slot.data();
}

// Paints a QDropdownSymbolButton: its symbol in a square in front of the text.
class SymbolButtonStyle : public QProxyStyle
{
    Q_OBJECT
public:
    SymbolButtonStyle();
    static SymbolButtonStyle* instance();

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

// Doubles the small icon size for menus whose entries show symbol icons.
class symbolMenuProxyStyle : public QProxyStyle
{
    Q_OBJECT
public:
    symbolMenuProxyStyle();
    static symbolMenuProxyStyle* instance();

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};

// A push button whose face is a music symbol chosen from its menu; each
// menu action carries its symbol code as data.
class QDropdownSymbolButton : public QPushButton
{
    Q_OBJECT
public:
    explicit QDropdownSymbolButton(QWidget* parent = nullptr);

    // Adds a menu entry for code with the text and icon given.
    QAction* addSymbol(uint code, const QString& text, const QIcon& icon = QIcon());
    wchar_t symbol() const { return m_symbol; }
    // Shows code without signal.
    void setSymbol(wchar_t code);

signals:
    void symbolChanged(wchar_t symbol);

public slots:
    void menuclicked();

private:
    wchar_t m_symbol = 0;
};

} // namespace VezEdaviv
