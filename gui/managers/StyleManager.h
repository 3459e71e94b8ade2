#pragma once

#include <QColor>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class EditStyleDlg;
class IconManager;
class QAbstractButton;
class QAction;
class QWidgetAction;

// Gives the program its look: application font, palette, proxy style, wheel
// filter and the style sheet with its preprocessor (macros, IF/ENDIF blocks,
// EVAL and INT). Also fills the colour dialog's standard colours with the
// voice colours and keeps the user's custom colours.
class StyleManager : public QObject
{
    Q_OBJECT
public:
    // Stores itself in owner (the GUI object's guarded pointer) first.
    explicit StyleManager(QPointer<StyleManager>* owner = nullptr, IconManager* iconManager = nullptr);
    ~StyleManager() override;

    QAction* action(int index) const { return m_actions.value(index); }
    QString styleSource() const { return m_styleSource; }

    void closeEditDialog();
    static QWidgetAction* createTitleAction(const QString& text, QObject* parent);
    static void fitButtonToText(QAbstractButton* button);

    // The 14 voice colours.
    static const QVector<QColor>& standardColors();
    static QColor standardColor(int index);

    // The macro table for the given icon sizes and font (name to replacement).
    static QMap<QString, QString> macros(const IconManager* iconManager);
    // The style sheet text after macro replacement and the IF/ENDIF, EVAL and
    // INT processing.
    static QString preprocess(const QString& source, const QMap<QString, QString>& macros);
    // Position of the ")" that closes a "(" opened before startPos, or -1.
    static int findClosingBracket(const QString& s, int startPos);

    // The style sheet file shipped with the program.
    static QString shippedStyleSheet();

public slots:
    void applyStyleSheet(QString sStyle0);

protected slots:
    void on_editStyle();
    void on_editDlgApply();
    void writeSettings();
    void createActions();
    void fixQtBug22572();
    void initStandardColors();
    void loadCustomColors();
    void saveCustomColors();

private:
    QVector<QAction*> m_actions;
    QString m_styleSource;
    EditStyleDlg* m_editDlg = nullptr;
    QPointer<IconManager> m_iconManager;
};
