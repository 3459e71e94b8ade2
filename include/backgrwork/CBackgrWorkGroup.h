#pragma once

#include <QObject>
#include <QString>
#include <QVector>

class CBackgrWorkProt;

// Progress of a sequence of named background steps shown together. Owns the
// sub-protocols that newProt hands out.
class CBackgrWorkGroup : public QObject
{
    Q_OBJECT
public:
    CBackgrWorkGroup() = default;
    ~CBackgrWorkGroup() override;

    // Adds a step: name is a short identifier ("SPEC"), text what the user reads.
    virtual CBackgrWorkProt* newProt(const QString& name, const QString& text) = 0;
    virtual void start() = 0;
    virtual void finish() = 0;

    const QVector<QString>& stepNames() const { return m_names; }
    const QVector<QString>& stepTexts() const { return m_texts; }

protected:
    QVector<QString> m_names;
    QVector<QString> m_texts;
    QVector<CBackgrWorkProt*> m_prots;
};
