#pragma once

#include "zoreduv_global.h"

class TPos;

// Base of the score library's undoable commands.
class ZOREDUV_EXPORT Command
{
public:
    // Bits a command ORs into the change flags.
    enum ChangeFlag { SystemsMoved = 1, LayoutChanged = 2, GalleryChanged = 4, BarNumbersChanged = 8 };

    Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
    virtual ~Command() = default;

    // Carries the command out (first run and every redo); may set the cursor; flags may be null.
    virtual bool Redo(TPos& cursor, int* flags) = 0;
    // Reverses the command; commands that swap a stored snapshot with the score are their own inverse.
    virtual void Undo(TPos& cursor, int* flags) { Redo(cursor, flags); }
};
