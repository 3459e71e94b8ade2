/*
 * Divides voices into groups in a fixed sequence of steps: group by key, order by pitch, nest the
 * ranges, link accompaniment voices to melodies, then move the marked groups forward. The later
 * steps read what the earlier ones left, so their order matters, and chains relies on the nested
 * ranges afterwards. Group numbers are final once the reordering is done, while voice indices stay
 * valid throughout.
 */
#include "neural/VoiceGroups.h"

#include "recog/RecogInstrPool.h"
#include "tools/Err.h"

#include <algorithm>
#include <cstdint>
#include <map>

void VoiceGroups::build(const QVector<EnsRecogValues>& list, const QVector<int>& links, int mode)
{
    if (mode != 1 && mode != 2)
        ERR(QStringLiteral("VoiceGroups::build - Invalid mode"));
    const int n = list.size();
    voices.clear();
    instruments.clear();

    // Grouping by instrument group, then instrument set.
    std::map<std::int64_t, std::vector<int>> byKey;
    for (int i = 0; i < n; ++i) {
        const EnsRecogValues& v = list[i];
        if (mode == 1 && v.character)
            continue;
        // The cast to uint32 keeps a negative instrSet from spreading its sign into the group
        // bits. The map sorts by this key, which sets the first order of the groups.
        const std::int64_t key =
            std::int64_t(std::uint32_t(v.instrSet)) | (std::int64_t(v.instrGroup) << maxInstrCount());
        byKey[key].push_back(i);
    }
    for (auto& entry : byKey)
        voices.push_back(std::move(entry.second));
    if (mode == 1)
        for (int i = 0; i < n; ++i)
            if (list[i].character)
                voices.push_back({i});
    count = int(voices.size());

    // Ordering: highest mean pitch first, the lower index first on equal means.
    for (std::vector<int>& g : voices)
        std::stable_sort(g.begin(), g.end(), [&list](int a, int b) {
            return list[a].minPitch + list[a].maxPitch > list[b].minPitch + list[b].maxPitch;
        });

    // Nesting.
    effMinPitch.assign(size_t(n), 0);
    effMaxPitch.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        effMinPitch[size_t(i)] = list[i].minPitch;
        effMaxPitch[size_t(i)] = list[i].maxPitch;
    }
    for (const std::vector<int>& g : voices) {
        // Top down, no voice may reach above the one over it: 60 .. 80 over 50 .. 84 cuts the
        // lower one to 50 .. 80.
        for (size_t k = 1; k < g.size(); ++k)
            effMaxPitch[size_t(g[k])] = std::min(effMaxPitch[size_t(g[k])], effMaxPitch[size_t(g[k - 1])]);
        // Bottom up, no voice may reach below the one under it: 48 .. 84 over 55 .. 72 raises the
        // upper one to 55 .. 84.
        for (size_t k = g.size(); k-- > 1;)
            effMinPitch[size_t(g[k - 1])] = std::max(effMinPitch[size_t(g[k - 1])], effMinPitch[size_t(g[k])]);
    }

    // Melody links and the groups they mark.
    melodyLink.assign(size_t(n), -1);
    std::vector<bool> marked(size_t(count), false);
    if (mode == 2 && links.size() == n) {
        for (int m = 0; m < n; ++m) {
            const int link = links[m];
            if (!list[m].accLowerVoice || link < 0 || link >= n)
                continue;
            const int g = groupOf(link);
            if (g < 0)
                continue;
            // This also rejects a melody in the voice's own group, since m itself has
            // accLowerVoice set.
            bool accInMelodyGroup = false;
            for (int v : voices[size_t(g)])
                accInMelodyGroup = accInMelodyGroup || list[v].accLowerVoice;
            if (accInMelodyGroup)
                continue;
            const int own = groupOf(m);
            const std::vector<int>& ordered = voices[size_t(own)];
            const int k = int(std::find(ordered.begin(), ordered.end(), m) - ordered.begin());
            // The same test by which chains starts a new chain, so a link goes to the top voice of
            // a chain and to no other.
            if (k == 0 || effMaxPitch[size_t(m)] < effMinPitch[size_t(ordered[size_t(k - 1)])]) {
                melodyLink[size_t(m)] = link;
                marked[size_t(g)] = true;
            }
        }
    }

    // Marked groups to the front, the last marked one foremost.
    std::vector<std::vector<int>> reordered;
    reordered.reserve(voices.size());
    // With groups 1 and 3 of five marked, the new order is 3, 1, 0, 2, 4.
    for (int j = count - 1; j >= 0; --j)
        if (marked[size_t(j)])
            reordered.push_back(voices[size_t(j)]);
    for (int j = 0; j < count; ++j)
        if (!marked[size_t(j)])
            reordered.push_back(voices[size_t(j)]);
    voices.swap(reordered);

    instruments.resize(voices.size());
    // Filled after the swap so that the indices match voices.
    for (size_t g = 0; g < voices.size(); ++g)
        instrMaskToIndices(list[voices[g].front()].instrSet, instruments[g]);
}

int VoiceGroups::groupOf(int voice) const
{
    for (int g = 0; g < int(voices.size()); ++g)
        for (int v : voices[size_t(g)])
            if (v == voice)
                return g;
    return -1;
}

std::vector<std::vector<int>> VoiceGroups::chains(int group) const
{
    std::vector<std::vector<int>> out;
    if (group < 0 || group >= int(voices.size()))
        return out;
    const std::vector<int>& g = voices[size_t(group)];
    for (size_t k = 0; k < g.size(); ++k) {
        // The nested minima never rise on the way down, so comparing with the neighbour is enough.
        // Effective ranges 72 .. 84, 60 .. 72 and 40 .. 55 give two chains: 72 is shared, but 55
        // lies below 60.
        if (k == 0 || effMaxPitch[size_t(g[k])] < effMinPitch[size_t(g[k - 1])])
            out.emplace_back();
        out.back().push_back(g[k]);
    }
    for (std::vector<int>& chain : out)
        std::reverse(chain.begin(), chain.end());
    return out;
}
