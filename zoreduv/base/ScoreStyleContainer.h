#pragma once

#include "base/ScoreStyleNamed.h"
#include "zoreduv_global.h"

#include <QList>

class ZoreduvDoc;

// An ordered list of named music-font styles, held by value. Indices must be
// valid where a reference is answered.
class ZOREDUV_EXPORT ScoreStyleContainer
{
public:
    ScoreStyleContainer();
    ScoreStyleContainer(const ScoreStyleContainer &other);
    ScoreStyleContainer(ScoreStyleContainer &&other) noexcept;   // leaves other empty
    ScoreStyleContainer &operator=(const ScoreStyleContainer &other);
    ScoreStyleContainer &operator=(ScoreStyleContainer &&other) noexcept;
    ~ScoreStyleContainer();

    int count() const { return m_styles.size(); }
    void append(const ScoreStyleNamed &style);
    void insert(int position, const ScoreStyleNamed &style);
    // Exchanges the entries a and b (both valid); nothing when a equals b.
    void swap(int a, int b);
    void clear();
    // Removes the entry at `index`; nothing for an index out of range or a
    // fixed style (see isFixed).
    void removeAt(int index);
    // Whether the data at `index` (valid) equals one of the library's
    // built-in styles.
    bool isFixed(int index) const;

    ScoreStyleData &data(int index) { return m_styles[index].data; }
    const ScoreStyleData &data(int index) const { return m_styles.at(index).data; }
    QString &name(int index) { return m_styles[index].name; }
    const QString &name(int index) const { return m_styles.at(index).name; }

    // Appends the style of the document's score layout under `name`, made
    // unique by appending "_x" as often as an entry already has the name.
    // Nothing for a null document.
    void appendDocStyle(const QString &name, const ZoreduvDoc *doc);

    int indexOfName(const QString &name) const;        // -1 when missing; case-sensitive
    int indexOfData(const ScoreStyleData &data) const; // -1 when missing

protected:
    QList<ScoreStyleNamed> m_styles;
};
