#pragma once

#include "ipc/OndIPCClient.h"

namespace VezEdaviv {

// Client of the Zovadav notation program: hands a score file over and brings
// the notation program's main window to the front.
class OndIPCZovadavClient : public OndIPCClient
{
    Q_OBJECT
public:
    // Command numbers of the notation program's server.
    enum Command {
        CmdProtocolVersion = 0,
        CmdMainWindow = 14,
        CmdOpenScoreOld = 16, // protocol version 17 or lower
        CmdOpenScore = 17     // protocol version 18 or higher
    };

    OndIPCZovadavClient(const QString& sProgram, const QString& sVersion, QObject* parent = nullptr);

    // 0 on success, the answer's result otherwise, -1 when the command could
    // not be sent or the answer carries no window handle.
    int raiseWindow();
    // The answer's result (0 = opened); -1 when a command could not be sent
    // or the protocol version is missing or negative. On success outText (when
    // given) receives the notation program's text (its title with an older
    // notation program).
    int openScore(const QString& sPath, bool bFlag1, bool bFlag2, const QString& sTitle, QString* outText);
};

} // namespace VezEdaviv
