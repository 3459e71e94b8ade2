#pragma once

// The version text of our converter, shown in the host's About box.
namespace Zuroridi {

inline const char* versionText()
{
    return "1.0.0";
}

} // namespace Zuroridi
