#pragma once

#include <QVariantList>

namespace VezEdaviv {

// One inter-program command with its answer. The client fills command and
// args; the server's handlers fill result (0 = success) and values.
struct OndIPCCommand
{
    int command = 0;
    QVariantList args;
    int result = 0;
    QVariantList values;
};

} // namespace VezEdaviv
