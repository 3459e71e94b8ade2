// Lyrics mode and the in-place text editors of the keyboard: a one-line
// editor over the syllable at the cursor, a multi-line editor over a stave
// name; each use of an editor writes its text back as one undo step.
#include "interact/KeyboardManager.h"

#include "base/LibraryContext.h"
#include "interact/LineEditStyle.h"
#include "interact/MyLineEdit.h"
#include "interact/SyllableProxyWidget.h"
#include "items/ChordItem.h"
#include "items/StaveNameItem.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/CmdScoreLayout.h"
#include "scoreedit/CmdVoiceFormat.h"
#include "scoreedit/ZoreduvDoc.h"
#include "utility/GuiToolFunctions.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <climits>

namespace {

// Stands for "end of the text" in the selection's textPos; openSyllableEditor turns it into a real
// position once the text is known.
const int TEXT_END = INT_MAX;

// The editor's background: the view's selection colour laid over white.
QColor editorBackground(const ZoreduvViewImpl* view)
{
    const QColor sel = view->selectionBrush().color();
    const double a = sel.alphaF();
    // Each channel is blended as 1 - a + a * c, so the result is opaque. With alpha 0.25, a
    // channel of 0 becomes 0.75 and a channel of 1 stays 1.
    return QColor::fromRgbF(1.0 - a + a * sel.redF(), 1.0 - a + a * sel.greenF(), 1.0 - a + a * sel.blueF());
}

int textWidth(const QString& text, const QFont& font)
{
    // Prefers the library context's own text measurement; Qt's font metrics serve only when there
    // is no context instance.
    if (LibraryContext* lib = LibraryContext::instance())
        return lib->GetTextExtent(text, font).width();
    return QFontMetrics(font).horizontalAdvance(text);
}

void centreLines(QTextEdit* edit)
{
    // This is a separate cursor on the document, so selecting everything leaves the editor's
    // visible cursor and selection alone. Merging sets only the alignment and keeps other block
    // properties.
    QTextCursor all(edit->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    all.mergeBlockFormat(format);
}

// The stave name the editor works on: the full name or the abbreviation as
// the system shows it (the pair name when the own one is empty); null when
// the system shows neither or both.
std::wstring* staveNameText(CStaveLayout* layout, const ::System* system, bool* full, bool* alternative,
                            bool pickAlternative)
{
    if (!layout || !system)
        return nullptr;
    // 0x20 selects the full name and 0x10 the abbreviation. With both bits set the value is 0x30,
    // which fails both comparisons and yields null just as 0 does.
    const int bits = int(system->flags & ::System::InstrNotationMask);
    if (bits != 0x10 && bits != 0x20)
        return nullptr;
    const bool isFull = bits == 0x20;
    // These point into the layout itself, so a caller that assigns through the returned pointer
    // changes the stored name.
    std::wstring* primary = isFull ? &layout->name : &layout->abbrev;
    std::wstring* other = isFull ? &layout->pairName : &layout->pairAbbrev;
    if (full)
        *full = isFull;
    // There are two ways to choose: with an alternative pointer the choice is made here and
    // reported, without one pickAlternative decides. Opening the editor uses the first and writing
    // back uses the second, so the text returns to the string it came from.
    bool useOther = pickAlternative;
    if (alternative) {
        useOther = primary->empty() && !other->empty();
        *alternative = useOther;
    }
    return useOther ? other : primary;
}

} // namespace

// ---- lyrics keys ------------------------------------------------------------------------------------

void KeyboardManager::lyricsKeyPress(QKeyEvent* event)
{
    if (!m_score)
        return;
    ZoreduvDoc* doc = m_score->zoreduvDoc;
    // Not const, because a space, hyphen or underscore at the end of a syllable is turned into
    // Key_Right below.
    int key = event->key();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool alt = event->modifiers() & Qt::AltModifier;
    hideCursorItem();
    event->accept();

    if (key == Qt::Key_Return || key == Qt::Key_Enter
        || (key == Qt::Key_L && ctrl && !alt && (m_view->keyboardFlags() & 32))) {
        // Lyrics mode is switched off before the text is committed, so updateLyricEditor will not
        // open a new editor during the updates that follow.
        m_selection.SwitchLyricsMode(doc, false, false);
        finishLyricEdit(false);
        updateSelectionItems(-1, true);
        reportSelectionChange();
        showCursor(true);
        m_view->makeVisible(m_selection, false);
        return;
    }

    // Null also when the open editor is the stave name editor, whose widget is a QTextEdit; the
    // key then goes straight to lyricKey.
    auto* edit = m_editor ? dynamic_cast<MyLineEdit*>(m_editor->widget()) : nullptr;
    if (edit) {
        const int p0 = edit->cursorPosition();
        // These keys skip the text editor and move between syllables or verses at once. Plain Left
        // and Right are first offered to the editor below.
        const bool navigation = key == Qt::Key_Home || key == Qt::Key_End
            || (ctrl && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down));
        bool goOn = navigation;
        if (key == Qt::Key_Space && !ctrl && p0 == edit->text().size()) {
            // Space at the end of the text moves on to the next syllable.
            key = Qt::Key_Right;
            // lyricKey steps from textPos, not from the editor's own cursor, so the position has
            // to be set before the key is passed on.
            m_selection.textPos = edit->initialTextLength();
            goOn = true;
        }
        if (!goOn) {
            const QString typed = event->text();
            // The text cursor is compared before and after delivery to find out whether the editor
            // made use of the key.
            sendToEditor(event);
            fitSyllableEditor();
            // Looked up again because the editor may be gone once the key has been delivered; the
            // code below copes with a null edit.
            edit = m_editor ? dynamic_cast<MyLineEdit*>(m_editor->widget()) : nullptr;
            const int p1 = edit ? edit->cursorPosition() : p0;
            const int length = edit ? edit->text().size() : 0;
            if (!ctrl) {
                // For example, Left at position 0 stays at 0 and so leads to the previous
                // syllable. Keys such as Delete may also leave the cursor in place; they reach
                // lyricKey too, but end in its default branch, which moves nothing.
                if (p1 == p0) {
                    // The editor did not move its cursor: the key navigates.
                    if (key == Qt::Key_Left)
                        m_selection.textPos = 0;
                    else if (key == Qt::Key_Right)
                        m_selection.textPos = edit ? edit->initialTextLength() : 0;
                    goOn = true;
                } else if ((typed == QLatin1String("-") || typed == QLatin1String("_")) && p1 == length) {
                    // A hyphen or an underscore at the end moves on to the next syllable.
                    key = Qt::Key_Right;
                    m_selection.textPos = edit ? edit->initialTextLength() : 0;
                    goOn = true;
                }
            } else if (p1 == p0) {
                // A Ctrl combination that leaves the text cursor where it was is passed on as
                // well, so that lyricKey can handle Ctrl with the page keys.
                goOn = true;
            }
            // The editor consumed the key, so the score cursor stays on this syllable and the text
            // remains uncommitted.
            if (!goOn) {
                reportSelectionChange();
                showCursor(true);
                return;
            }
        }
    }

    const bool moved = lyricKey(key, ctrl);
    reportSelectionChange();
    showCursor(true);
    if (moved)
        m_view->makeVisible(m_selection, false);
}

// Carries out a navigation key in lyrics mode. Returns true when the selection was moved or the
// mode was left, which makes lyricsKeyPress scroll the cursor into view.
bool KeyboardManager::lyricKey(int key, bool ctrl)
{
    if (!m_score)
        return false;
    ZoreduvDoc* doc = m_score->zoreduvDoc;
    // The same flag decides in updateLyricEditor whether an editor may open; here it is handed to
    // the step functions as their read-only argument.
    const bool readOnly = !(m_view->interactionFlags() & 0x200);
    TSelection& sel = m_selection;
    // The steps work on local copies of text position and verse, while sel.cursor is passed
    // directly. The copies must be stored back after a step, which happens below the switch or in
    // the verse branch that leaves the mode.
    int textPos = sel.textPos;
    int verse = sel.verse;
    switch (key) {
    case Qt::Key_Escape:
        sel.SwitchLyricsMode(doc, false, false);
        // True discards the typed text; the other ways out of lyrics mode in this function and in
        // lyricsKeyPress commit it.
        finishLyricEdit(true);
        updateSelectionItems(-1, true);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        // The argument after the direction is the kind of step: 2 for Home and End, 1 for Ctrl
        // with Left or Right, 0 for a plain arrow.
        m_score->LyricsCursorStep(sel.cursor, textPos, verse, key == Qt::Key_Home ? -1 : 1, 2, readOnly);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        m_score->LyricsCursorStep(sel.cursor, textPos, verse, key == Qt::Key_Left ? -1 : 1, ctrl ? 1 : 0, readOnly);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // A result of -1 means that the step leaves the lyrics. Position and verse are stored
        // first, then the mode ends and the open text is committed.
        if (m_score->LyricsVerseStep(sel.cursor, textPos, verse, key == Qt::Key_Up ? -1 : 1, ctrl, readOnly) == -1) {
            sel.verse = verse;
            sel.textPos = textPos;
            sel.SwitchLyricsMode(doc, false, false);
            finishLyricEdit(false);
            updateSelectionItems(-1, true);
            return true;
        }
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int dir = key == Qt::Key_PageUp ? -1 : 1;
        const int page = sel.cursor.GetPage(doc);
        const QRect r = inputCursorRect(sel, false);
        // The target is fixed in viewport coordinates before scrolling: the centre of the cursor,
        // shifted by three quarters of the viewport height. With a height of 800 that is 600
        // pixels up or down. After the scroll the cursor goes to whatever lies at that point.
        QPoint point = m_view->view()->mapFromScene(QPointF(r.center() + m_view->pageOrigin(qMax(page, 0))));
        point.ry() += int(dir * 0.75 * m_view->view()->viewport()->height());
        m_view->on_scrollBarPageV(dir);
        moveCursorToViewPoint(point, false);
        updateSelectionItems(-1, true);
        return true;
    }
    default:
        // Not a navigation key: nothing moves, and false keeps the caller from scrolling.
        updateSelectionItems(-1, false);
        return false;
    }
    sel.textPos = textPos;
    sel.verse = verse;
    sel.Reset();
    updateSelectionItems(-1, true);
    return true;
}

// The part of the selection display that concerns the syllable editor: a
// single position in lyrics mode opens the editor at the cursor's chord;
// anything else commits it.
void KeyboardManager::updateLyricEditor(int page, bool force)
{
    if (!m_score || m_selection.contextKind != TSelection::ContextNone)
        return;
    ZoreduvDoc* doc = m_score->zoreduvDoc;
    const int type = m_selection.Type(doc);
    if (type != TSelection::TypeNone || !m_selection.lyricsMode) {
        // Refreshing a single page with an unchanged selection must not close an open editor. Only
        // a real selection, a refresh of all pages, a forced one or a changed selection commits
        // it. This covers the stave name editor too, since finishLyricEdit handles both kinds.
        if (type != TSelection::TypeNone || page == -1 || force || m_selection != m_lastReported)
            finishLyricEdit(false);
        return;
    }
    if (!m_passive.IsEmpty() || !(m_view->interactionFlags() & 0x200))
        return;
    NoteObj* obj = objectAtCursor();
    if (!obj || obj->Type() != NoteObj::TypeChord)
        return;
    // Page -1 stands for all pages; otherwise only the refresh of the page that holds the cursor
    // opens the editor.
    if (page == -1 || page == m_selection.cursor.GetPage(doc))
        startLyricEdit(static_cast<NChord*>(obj), m_selection.verse);
}

void KeyboardManager::sendToEditor(QKeyEvent* event)
{
    if (!m_editor || !m_view->scene())
        return;
    // A fresh event is built because the callers have already accepted the original. It can live
    // on the stack, as sendEvent delivers it before returning.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                   event->nativeVirtualKey(), event->nativeModifiers(), event->text(), event->isAutoRepeat(),
                   ushort(event->count()));
    // Delivered to the editor's item, which hands it to the editor's focus
    // widget, whether or not the scene is active at this moment.
    m_view->scene()->sendEvent(m_editor, &copy);
}

void KeyboardManager::editorKeyRelease(QKeyEvent* event)
{
    if (m_editor)
        sendToEditor(event);
}

void KeyboardManager::fitSyllableEditor()
{
    auto* edit = m_editor ? dynamic_cast<MyLineEdit*>(m_editor->widget()) : nullptr;
    if (!edit)
        return;
    const QMargins margins = edit->textMargins();
    // Leaves 80 units of room behind the text and never shrinks below the initial width. A text of
    // 300 with a left margin of 20 gives 400, even if the editor started at 250.
    const int width = qMax(textWidth(edit->text(), edit->font()) + margins.left() + 80, edit->initialSize().width());
    const QSize size(width, edit->height());
    if (size == edit->size())
        return;
    m_editor->update();
    // The widget is taken out of the proxy while its fixed size changes and is then embedded
    // again, so the proxy adopts the new size. Detaching does not delete it, so edit stays valid;
    // the focus is set anew afterwards.
    m_editor->setWidget(nullptr);
    edit->setFixedSize(size);
    m_editor->setWidget(edit);
    m_editor->update();
    edit->setFocus(Qt::OtherFocusReason);
}

// ---- syllable editor --------------------------------------------------------------------------------

bool KeyboardManager::startLyricEdit(NChord* chord, int verse)
{
    if (!chord || !m_score)
        return false;
    auto* chordItem = dynamic_cast<ChordItem*>(chord->findItem(m_view));
    if (!chordItem)
        return false;
    QGraphicsItem* syllableItem = chord->itemFor(m_view, verse);
    LyricSyllable record;
    chord->GetVerse(verse, record);
    VozOvudo* voice = chord->voice;
    // Without a voice or voice fonts, the application font is used for both measuring and editing.
    const QFont font = voice && !voice->fonts.isEmpty() ? voice->fonts.at(voice->LyricsFontIndex(verse)).ToQFont()
                                                          : QApplication::font();
    const int lineDist = voice && voice->stave ? voice->stave->LineDist() : m_score->layout.normalLineDist;

    if (syllableItem && !record.IsEmpty()) {
        syllableItem->setSelected(false);
        if (m_editor && m_editor->parentItem() == chordItem && m_editorVerse == verse)
            return true;
        // True means that the previous editor wrote a change to the score. The items fetched above
        // date from before that change, so they are not used any further.
        if (finishLyricEdit(false))
            return false;
        QRectF rect = syllableItem->mapRectToItem(chordItem, syllableItem->boundingRect());
        int prefix = 0;
        int suffixes = 0;
        const QString text = record.ToEditText(&prefix, &suffixes);
        const int w = textWidth(text, font);
        int margin = 0;
        if (prefix > 0) {
            // Aligns the syllable, not its prefix, with the printed position. With a line distance
            // of 70 the indent is 35 * 8 = 280; half a head of 42 and a prefix 100 wide leave m =
            // 138, which becomes the left margin. A prefix 300 wide gives m = -62: the margin is 0
            // and the box starts 62 further left.
            const int indent = record.verseNumber.isEmpty() ? 0 : (lineDist + 1) / 2 * 8;
            const int half = record.leftAligned ? 0 : chord->HeadWidth() / 2;
            const int m = indent - half - textWidth(text.left(prefix), font);
            margin = qMax(m, 0);
            rect.setLeft(rect.left() + m - margin);
            // Adds the width of what follows the syllable: the whole edit text less the bare
            // syllable and the prefix.
            rect.setRight(rect.right() + textWidth(text, font) - textWidth(record.text, font)
                          - textWidth(text.left(prefix), font));
        }
        // The same reserve of 80 that fitSyllableEditor keeps while typing.
        if (rect.width() < w + margin + 80)
            rect.setWidth(w + margin + 80);
        qDebug() << "pItem->boundingRect()" << syllableItem->boundingRect();
        openSyllableEditor(chordItem, text, prefix, suffixes, rect, font, verse, margin);
        return true;
    }

    // No syllable item: an empty slot (or a syllable whose item is not
    // built), edited on the verse's line.
    if (m_editor && m_editor->parentItem() == chordItem && m_editorVerse == verse)
        return true;
    if (finishLyricEdit(false))
        return false;
    // An empty slot has no text to measure, so a sample with a tall letter and a descender
    // supplies the height. The rectangle is relative to the baseline, so moving it by y puts the
    // baseline on the verse's line.
    QRectF rect = QFontMetricsF(font).boundingRect(QStringLiteral("Xy"));
    // Without a voice the line is estimated from the staff: with a line distance of 70, verse 1
    // lies at 35 * 13 = 455.
    const int y = voice ? voice->VerseY(verse) : (lineDist + 1) / 2 * (10 + verse * 3);
    rect.translate(0, y);
    rect.adjust(0, -20, 0, 20);
    int prefix = 0;
    int suffixes = 0;
    const QString text = record.IsEmpty() ? QString() : record.ToEditText(&prefix, &suffixes);
    rect.setWidth(qMax(rect.width(), textWidth(text, font) + 80.0));
    openSyllableEditor(chordItem, text, prefix, suffixes, rect, font, verse, 0);
    return true;
}

void KeyboardManager::openSyllableEditor(QGraphicsItem* parent, const QString& text, int cursorOffset, int endOffset,
                                         const QRectF& rect, const QFont& font, int verse, int leftMargin)
{
    const QSize size = rect.size().toSize();
    auto* edit = new MyLineEdit(text, size);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    auto* style = new LineEditStyle();
    // setStyle does not take ownership, so the style is made a child of the editor and is deleted
    // with it.
    style->setParent(edit);
    edit->setStyle(style);
    edit->setFont(font);
    edit->setFixedSize(size);
    edit->setTextMargins(leftMargin, 0, 0, 0);
    edit->setFrame(false);
    VezEdaviv::setBackgroundColor(edit, editorBackground(m_view));

    auto* proxy = new SyllableProxyWidget(parent);
    // The proxy takes ownership of the editor; deleting the proxy in finishLyricEdit deletes both.
    proxy->setWidget(edit);
    m_editor = proxy;
    // The parent item is raised while the editor is open, so that siblings with a lower z value do
    // not cover it. finishLyricEdit restores the saved value.
    m_savedZ = parent->zValue();
    parent->setZValue(0.5);
    m_editorVerse = verse;
    proxy->setFlag(QGraphicsItem::ItemIsFocusable, true);
    proxy->setFlag(QGraphicsItem::ItemIsSelectable, true);
    proxy->setFlag(QGraphicsItem::ItemAcceptsInputMethod, true);
    proxy->setPos(rect.topLeft());
    proxy->setCursor(Qt::IBeamCursor);

    // textPos counts within the syllable, the editor's position within the whole edit text. With 9
    // characters, a prefix of 3 and an ending of 1, TEXT_END gives 8 and a textPos of 2 gives 5.
    const int pos = m_selection.textPos == TEXT_END ? text.size() - endOffset : m_selection.textPos + cursorOffset;
    // A textPos carried over from a longer syllable may lie beyond this text, so it is clamped.
    edit->setCursorPosition(qBound(0, pos, text.size()));

    qDebug() << "sylrec: " << rect;
    if (QGraphicsScene* scene = m_view->scene())
        scene->setActiveWindow(proxy);
    edit->setFocus(Qt::OtherFocusReason);
    proxy->update();
}

// Closes whichever editor is open and, unless cancelled, writes its text back. Returns true only
// if the score was changed; unchanged text leaves no undo step.
bool KeyboardManager::finishLyricEdit(bool cancel)
{
    if (!m_editor)
        return false;
    // The parent item tells the two kinds of editor apart: a stave name item here, a chord item
    // below.
    if (dynamic_cast<StaveNameItem*>(m_editor->parentItem()))
        return finishStaveNameEdit(cancel);
    auto* chordItem = dynamic_cast<ChordItem*>(m_editor->parentItem());
    auto* edit = dynamic_cast<MyLineEdit*>(m_editor->widget());
    SyllableProxyWidget* proxy = m_editor;
    // Cleared before the proxy is hidden and removed, so that a call arriving during the teardown
    // finds no editor and returns at once.
    m_editor = nullptr;
    const QString text = edit ? edit->text() : QString();
    const int verse = m_editorVerse;
    auto* chord = chordItem ? dynamic_cast<NChord*>(chordItem->noteObj()) : nullptr;
    if (chordItem) {
        chordItem->setZValue(m_savedZ);
        if (chord) {
            if (QGraphicsItem* s = chord->itemFor(m_view, verse)) {
                s->setSelected(false);
                s->update();
            }
        }
    }
    proxy->hide();
    proxy->update();
    if (proxy->scene())
        proxy->scene()->removeItem(proxy);
    delete proxy;

    // Checked only after the teardown, so the editor is gone on every path from here.
    if (cancel || !chord || !m_score)
        return false;
    LyricSyllable record;
    chord->GetVerse(verse, record);
    if (text == record.ToEditText(nullptr, nullptr))
        return false;
    VozOvudo* voice = chord->voice;
    // The command needs the chord's index in its voice; a chord that the voice does not contain
    // cannot be edited.
    const int index = voice ? voice->INoteObj(chord) : -1;
    if (index < 0)
        return false;
    m_score->prepareDocChange(true, false);
    // The command is built while the chord still holds its old verse and is added only after the
    // new one is set. The voice format and stave name commands below follow the same order.
    auto* cmd = new CmdEditNoteObj(m_score, voice, chord, index);
    cmd->SetCursors(m_selection.cursor, m_selection.cursor);
    const bool hadExtender = record.extender;
    record.FromEditText(text);
    // Only a newly typed extender forces left alignment; a syllable that already had one keeps its
    // alignment.
    if (record.extender && !hadExtender)
        record.leftAligned = true;
    chord->SetVerse(verse, record);
    m_score->UpdateNoteObjNode(chord, nullptr);
    m_score->AddCommand(cmd);
    ::System* system = voice->stave ? voice->stave->system : nullptr;
    // A voice that had no verses in use before (its range is widened only by
    // the synchronisation below) takes the lyrics placement the score's edit
    // options ask for: automatic when the score places automatically, else manual.
    if (voice->lastVerse < voice->firstVerse) {
        auto* format = new CmdVoiceFormat(voice);
        voice->placement = m_score->useAutoPlacement ? 0 : 1;
        if (system)
            m_score->UpdateVoiceNode(system->FindIndex(), voice->stave->FindIndex(), voice->FindIndex());
        m_score->AddCommand(format);
    }
    if (system)
        system->SynchVoices(false, false);
    const int page = system ? system->page : 0;
    // Closes the step that holds the syllable command and, if there was one, the voice format
    // command, so one undo reverts both.
    m_score->CloseUndoCmd(tr("Liedtext bearbeiten"), page, page, 0);
    return true;
}

// ---- stave name editor ------------------------------------------------------------------------------

bool KeyboardManager::startStavenameEdit()
{
    hideCursorItem();
    if (!m_score)
        return false;
    ::System* system = m_score->System(m_selection.cursor.system);
    Stave* stave = system ? system->GetStave(m_selection.cursor.stave) : nullptr;
    StaveNameItem* item = stave ? stave->nameItems.value(m_view, nullptr) : nullptr;
    if (!item)
        return false;
    bool full = true;
    bool alternative = false;
    const std::wstring* name = staveNameText(stave->Layout(), system, &full, &alternative, false);
    if (!name)
        return false;   // the system shows neither name (or both): nothing to edit
    if (m_editor)
        return true;

    auto* edit = new QTextEdit;
    // Carriage returns are dropped for editing; finishStaveNameEdit puts them back if the stored
    // name used them.
    edit->setPlainText(QString::fromStdWString(*name).remove(QLatin1Char('\r')));
    edit->setFont(m_score->layout.nameFont.ToQFont());
    VezEdaviv::setBackgroundColor(edit, editorBackground(m_view));
    edit->setCursorWidth(40);
    edit->viewport()->setCursor(Qt::IBeamCursor);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setLineWrapMode(QTextEdit::NoWrap);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    centreLines(edit);
    // The editor is larger than the name by 80 on the left and right and 40 above and below, so a
    // name of 400 by 100 gets a box of 560 by 180.
    const QRectF rect = item->boundingRect().adjusted(-80, -40, 80, 40);
    edit->setFixedSize(rect.size().toSize());
    edit->moveCursor(QTextCursor::End);

    auto* proxy = new SyllableProxyWidget(item);
    // Remembers whether the name or its pair name is being edited, because the write-back cannot
    // work this out from the edited text.
    proxy->setEditsAlternative(alternative);
    proxy->setWidget(edit);
    m_editor = proxy;
    m_savedZ = item->zValue();
    item->setZValue(0.5);
    proxy->setFlag(QGraphicsItem::ItemIsFocusable, true);
    proxy->setFlag(QGraphicsItem::ItemIsSelectable, true);
    proxy->setFlag(QGraphicsItem::ItemAcceptsInputMethod, true);
    proxy->setPos(rect.topLeft());
    proxy->setCursor(Qt::IBeamCursor);
    if (QGraphicsScene* scene = m_view->scene())
        scene->setActiveWindow(proxy);
    edit->setFocus(Qt::OtherFocusReason);
    proxy->update();

    const QString ctrlName = VezEdaviv::modifierKeyName(Qt::ControlModifier);
    m_view->setEditHint(full ? tr("Instrumentenbezeichnung bearbeiten (mehrzeilige Bezeichnung mit %1+Eingabe "
                                  "möglich)").arg(ctrlName)
                             : tr("Abgekürzte Instrumentenbezeichnung bearbeiten (mehrzeilige Bezeichnung mit "
                                  "%1+Eingabe möglich)").arg(ctrlName));
    return true;
}

// Returns true when no editor is open any more, false while editing goes on.
bool KeyboardManager::staveNameEditorKeyPress(QKeyEvent* event)
{
    if (!m_editor)
        return true;
    hideCursorItem();
    const int key = event->key();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    event->accept();
    // Plain Enter commits and Escape cancels; Ctrl with Enter falls through to the line break
    // below.
    if (((key == Qt::Key_Return || key == Qt::Key_Enter) && !ctrl) || key == Qt::Key_Escape) {
        finishStaveNameEdit(key == Qt::Key_Escape);
        showCursor(true);
        m_view->makeVisible(m_selection, false);
        return true;
    }
    auto* edit = m_editor ? qobject_cast<QTextEdit*>(m_editor->widget()) : nullptr;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && edit) {
        // A line break at the text cursor; every line stays centred and
        // typing goes on at the start of the new line.
        const int at = edit->textCursor().position();
        QString text = edit->toPlainText();
        text.insert(at, QLatin1Char('\n'));
        // Replacing the text resets the block formats and the cursor, so both are set again.
        // Ctrl+Enter at position 2 of "abcd" gives "ab", a line break and "cd", with the cursor at
        // 3.
        edit->setPlainText(text);
        centreLines(edit);
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(at + 1);
        edit->setTextCursor(cursor);
        return false;
    }
    sendToEditor(event);
    return false;
}

bool KeyboardManager::finishStaveNameEdit(bool cancel)
{
    if (!m_editor)
        return false;
    // With a syllable editor open this cast gives null, and that editor is left untouched.
    auto* item = dynamic_cast<StaveNameItem*>(m_editor->parentItem());
    if (!item)
        return false;
    item->setZValue(m_savedZ);
    auto* edit = qobject_cast<QTextEdit*>(m_editor->widget());
    // Text and name choice are read before the proxy, which owns the editor, is deleted.
    const QString text = edit ? edit->toPlainText() : QString();
    const bool alternative = m_editor->editsAlternative();
    SyllableProxyWidget* proxy = m_editor;
    m_editor = nullptr;
    proxy->hide();
    proxy->update();
    if (proxy->scene())
        proxy->scene()->removeItem(proxy);
    delete proxy;
    m_view->setEditHint(QString());

    bool changed = false;
    Stave* stave = item->stave();
    if (!cancel && stave && m_score) {
        // The string is looked up again in the current layout; the null pointers make the
        // remembered choice decide, even if the main name is empty or filled by now.
        std::wstring* name = staveNameText(stave->Layout(), stave->system, nullptr, nullptr, alternative);
        const QString stored = name ? QString::fromStdWString(*name) : QString();
        if (name && text != QString(stored).remove(QLatin1Char('\r'))) {
            // Names kept with CR LF line ends keep them.
            QString value = text;
            // The editor yields bare line feeds, so they are expanded again to match the stored
            // form.
            if (stored.contains(QLatin1String("\r\n")))
                value.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            m_score->prepareDocChange(true, false);
            auto* cmd = new CmdScoreLayout(m_score);
            *name = value.toStdWString();
            m_score->AddCommand(cmd);
            m_score->UpdateLayoutNode();
            // The name widths depend on the new text and are recalculated before the score is
            // synchronised.
            m_score->layout.CalcNameWidths();
            m_score->Synchronize(0);
            // The range from 0 to INT_MAX takes in all pages, whereas a syllable edit names only
            // its own page.
            m_score->CloseUndoCmd(tr("Instrumentenbezeichnung bearbeiten"), 0, INT_MAX, 2);
            changed = true;
        }
    }
    // Emitted after a cancelled or unchanged edit as well, at a point where the editor has already
    // been removed.
    emit m_view->view()->si_staveNameEditFinished();
    return changed;
}
