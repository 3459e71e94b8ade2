#pragma once

#include <QWidget>

#include <memory>

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace VezEdaviv {

class ColorBox;
class ColorGrid;
class GuiDataSync;

// The widgets of the colour page's form.
struct ColorPageForm
{
    QVBoxLayout* mainLayout = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* lbTBMode0 = nullptr;
    QCheckBox* cbAlpha128 = nullptr;
    QLabel* lbLRMode0 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    ColorBox* colbCurr = nullptr;
    QWidget* wiSpace = nullptr;
    QLabel* lbTranparenz = nullptr;
    QSlider* slAlpha = nullptr;
    QLabel* lbTBMode1 = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* lbLRMode1 = nullptr;
    ColorGrid* colgrBase = nullptr;
    QLabel* lbTBMode2 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* lbLRMode2 = nullptr;
    ColorGrid* colgrCustom = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QPushButton* buBlack = nullptr;
    QPushButton* buWhite = nullptr;
    QPushButton* buTransparent = nullptr;
    QPushButton* buOther = nullptr;

    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

// The page from which the user picks a colour: the current colour, the
// standard and the custom colours of the colour dialog in two grids, a
// transparency slider, a half-transparency box and buttons for black,
// white, no fill and any other colour. Edits one QColor that belongs to
// someone else and reports each edit through the binder (emitGuiChanged
// with the page, then updateGui). The flags word chooses what is shown.
class ColorPage : public QWidget
{
    Q_OBJECT
public:
    enum Flag {
        LabelsAbove = 1,
        NoCurrentRow = 2,
        ShowBlack = 4,
        ShowWhite = 8,
        ShowTransparent = 16,
        ShowOther = 32,
        ShowAlpha = 64,
        ShowAlpha128 = 128,
        DisableBase = 256,
        DisableCustom = 512,
        DisableOther = 1024
    };

    explicit ColorPage(QWidget* parent = nullptr);
    ~ColorPage() override;

    // Binds the page to color, reporting through sync.
    void setData(GuiDataSync* sync, QColor* color);
    void setFlags(int flags);
    int flags() const { return m_flags; }
    const ColorPageForm& form() const { return *m_ui; }

protected slots:
    void on_updateGui();
    void on_currColorChanged(const QColor& c);
    void on_alphaChanged(int alpha);
    void on_buBlack_clicked();
    void on_buWhite_clicked();
    void on_buTransparent_clicked();
    void on_buOther_clicked();
    void on_cbAlpha128_toggled(bool checked);

private:
    void applyFlags();
    void fillBaseGrid();
    void fillCustomGrid();
    void report();

    std::unique_ptr<ColorPageForm> m_ui;
    GuiDataSync* m_sync = nullptr;
    QColor* m_color = nullptr;
    int m_flags = 36;
};

} // namespace VezEdaviv
