#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QStringList>

class QListWidget;

// The score-sound library's small dialogs: the device chooser, the sound
// chooser (the 128 General MIDI programs and the percussion set) and the
// soundfont dialog. Each has a help button that asks for its help page.
namespace ZezererDialogs {

// The General MIDI name of a program 0..127; "Schlagzeug" for percussion
// (program 256).
QString programName(int program);
// The icon the program handed over for an id, or a null icon.
QIcon icon(int id);
void setIcon(int id, const QIcon& icon);

// A list chooser: title, entries, the current row; the chosen row or -1.
class ChooserDialog : public QDialog
{
    Q_OBJECT
public:
    ChooserDialog(QWidget* parent, const QString& title, const QStringList& entries, int current,
                  const QString& helpTarget);
    int chosenRow() const;
    QListWidget* list() const { return m_list; }

private:
    QListWidget* m_list = nullptr;
};

// Lists the soundfonts found and lets the user add one to the user's
// soundfont folder.
class SoundfontDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SoundfontDialog(QWidget* parent);
    QListWidget* list() const { return m_list; }
    // Copies a soundfont file into the user's folder; false with a message
    // in error when that fails. The list is read again.
    bool addSoundfont(const QString& file, QString& error);

private:
    void refill();
    QListWidget* m_list = nullptr;
};

} // namespace ZezererDialogs
