// Writes the two metronome clicks in the wave-pool format (little-endian
// int32 sample rate, int32 count, count int16 codes): "metronome1.wpool",
// the higher click of the first beat of a bar, and "metronomeX.wpool", the
// click of the other beats. Each is a short sine burst with a fast attack
// and an exponential decay. Usage: ondivo_make_metronome <folder>.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kRate = 44100;

void putLE(std::vector<unsigned char>& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

bool writeClick(const std::string& path, double frequency, double amplitude)
{
    const double length = 0.06;      // seconds
    const double attack = 0.001;
    const double decay = 0.012;      // time constant
    const int n = static_cast<int>(length * kRate);
    std::vector<unsigned char> out;
    putLE(out, kRate, 4);
    putLE(out, static_cast<std::uint32_t>(n), 4);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double env = std::min(1.0, t / attack) * std::exp(-t / decay);
        const double x = amplitude * env * std::sin(2.0 * M_PI * frequency * t);
        long code = std::lround(x * 32768.0);
        code = std::max(-32768L, std::min(32767L, code));
        putLE(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(code)) & 0xFFFF, 2);
    }
    const std::string part = path + ".part";
    FILE* f = std::fopen(part.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fclose(f) != 0 || !ok)
        return false;
    return std::rename(part.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    if (!writeClick(folder + "/metronome1.wpool", 1760.0, 0.8) ||
        !writeClick(folder + "/metronomeX.wpool", 1320.0, 0.6)) {
        std::fprintf(stderr, "cannot write the metronome sounds into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
