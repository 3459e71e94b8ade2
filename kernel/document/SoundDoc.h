#pragma once

#include "document/AbstractDoc.h"

// Document kind 1: a placeholder that can neither load nor save.
class SoundDoc : public AbstractDoc
{
    Q_OBJECT
public:
    SoundDoc() = default;

    int docKind() const override { return 1; }
    // Set error to "Noch nicht implementiert." and return false.
    bool load(const QString& path, QString& error) override;
    bool save(const QString& path, QString& error) override;
};
