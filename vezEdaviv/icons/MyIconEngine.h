#pragma once

#include <QIcon>
#include <QIconEngine>

namespace VezEdaviv {

// Icon engine over an SVG icon and a pixmap icon: a pixmap whose width or
// height matches the requested size exactly wins, otherwise the SVG draws;
// optionally every pixmap is turned grey.
class MyIconEngine : public QIconEngine
{
public:
    MyIconEngine() = default;
    ~MyIconEngine() override = default;

    void setGray(bool gray) { m_bGray = gray; }
    bool isGray() const { return m_bGray; }
    const QIcon& svgIcon() const { return m_svgIcon; }
    const QIcon& pixmapIcon() const { return m_pixmapIcon; }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override;
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;
    bool read(QDataStream& in) override;
    bool write(QDataStream& out) const override;
    void virtual_hook(int id, void* data) override;

    // Grey with the weights of qGray, alpha kept.
    static void toGray(QPixmap& pixmap);

private:
    // The icon that answers a request of that size; *matched the pixmap size
    // that matched, when one did.
    const QIcon& source(const QSize& size, QSize* matched) const;

    bool m_bGray = false;
    QIcon m_svgIcon;
    QIcon m_pixmapIcon;
};

} // namespace VezEdaviv
