/*
 * Walks a list of note positions backwards, stopping once for each run of neighbouring entries
 * that share system, stave and voice. Restart has to run before Advance, because it sets the entry
 * index and the pos that Advance compares with.
 */
#include "model/TVoicesIteratorNotesMulti.h"

#include <QDebug>

TVoicesIteratorNotesMulti::~TVoicesIteratorNotesMulti()
{
    qDebug() << "TVoicesIteratorNotesMulti::D'tor";
}

void TVoicesIteratorNotesMulti::Restart()
{
    const QVector<TPos>& list = selection.notes;
    done = list.isEmpty();
    entry = list.size() - 1;
    if (!list.isEmpty()) {
        pos = list.last();
        startStave = list.first().stave;
        startVoice = list.first().voice;
        endStave = list.last().stave;
        endVoice = list.last().voice;
    }
    moved = true;
}

void TVoicesIteratorNotesMulti::Advance()
{
    if (done)
        return;
    const QVector<TPos>& list = selection.notes;
    // With entries A, A, B the walk starts at B, moves to the second A and then ends.
    while (entry >= 0 && list.at(entry).system == pos.system && list.at(entry).stave == pos.stave
           && list.at(entry).voice == pos.voice)
        --entry;
    if (entry < 0) {
        done = true;
        return;
    }
    pos = list.at(entry);
    qDebug().nospace() << "Advance: TO #" << entry << " System=" << pos.system << "Stave=" << pos.stave
                       << "Voice=" << pos.voice;
    moved = true;
}
