#pragma once

// The maker's notation program, to which a score is handed over through the
// inter-program messages.
namespace NotationProgram {

// The program name under which its command servers are registered.
constexpr const char* registryName = "zovadav";
// Its name in messages.
constexpr const char* displayName = "Zovadav";
// The oldest major version that opens a handed-over score.
constexpr int minimumVersion = 8;
// Seconds to wait for its command server, including a start.
constexpr double serverWaitSeconds = 20.0;

} // namespace NotationProgram
