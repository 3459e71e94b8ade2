// Reading back into the score what was edited in its XML item model: a
// system element is read into a new system that replaces the old one, the
// gallery into the gallery, the page objects into the page background;
// anything else reloads the whole score from the tree.
#include "scoredoc/Score.h"

#include "model/PageBackgroundObj.h"
#include "model/System.h"
#include "scoredoc/ZrdXMLModel.h"

#include <cstring>

namespace {

bool scoreSubtreeNamed(const XmlNode& node, const char* name)
{
    return std::strcmp(node.name(), name) == 0;
}

// The index of a "system" element among the "system" elements of its parent.
int scoreSubtreeSystemIndex(const XmlNode& system)
{
    int i = 0;
    for (XmlNode n = system.parent().firstChild("system"); !n.isEmpty(); n = n.nextSibling("system"), ++i) {
        if (n == system)
            return i;
    }
    return -1;
}

} // namespace

bool Score::refreshXMLSubtree(const QModelIndex& index)
{
    if (!xmlModel)
        return false;
    const XMLModelItem* item = xmlModel->itemOf(index);
    if (!item)
        return false;
    const XMLModelItem* parentItem = item->parent;
    XmlNode node = item->node;

    // The system of a "system" element and its index; -1 when the edit lies elsewhere.
    int systemIndex = -1;
    XmlNode systemNode;
    bool gallery = false;
    bool pageObjects = false;
    if (node != xmlTree && parentItem && !parentItem->node.isEmpty()) {
        const XmlNode& parentNode = parentItem->node;
        if (scoreSubtreeNamed(parentNode, "score")) {
            gallery = !item->isAttribute && scoreSubtreeNamed(node, "gallery");
            pageObjects = !item->isAttribute && scoreSubtreeNamed(node, "pageObjects");
        } else if (scoreSubtreeNamed(parentNode, "systems")) {
            if (!item->isAttribute && scoreSubtreeNamed(node, "system")) {
                systemNode = node;
                systemIndex = scoreSubtreeSystemIndex(node);
            }
        } else if (scoreSubtreeNamed(parentNode, "system")) {
            // An attribute of the system, or its staves: the system is read again as a whole.
            if (item->isAttribute || scoreSubtreeNamed(node, "staves")) {
                systemNode = parentNode;
                systemIndex = scoreSubtreeSystemIndex(parentNode);
            }
        }
    }

    bool read = true;
    auto* background = pageObjects ? dynamic_cast<PageBackgroundObj*>(PageBackground()) : nullptr;
    if (gallery) {
        // The list reader answers true when it fails.
        read = !ReadGalleryObjects(node);
    } else if (background) {
        read = background->ReadZRDX(node, nullptr) == 0;
    } else if (systemIndex >= 0 && systemIndex < NSystems()) {
        // The new system stands in its place while it reads, as when the whole score is read.
        ::System* old = systems.at(systemIndex);
        auto* fresh = new ::System(this, ::System::KindEmpty);
        systems[systemIndex] = fresh;
        if (fresh->ReadZRDX(systemNode, nullptr, false) || fresh->NStaves() == 0) {
            systems[systemIndex] = old;
            delete fresh;
            read = !ReloadFromXmlTree(nullptr);
        } else {
            fresh->score = this;
            delete old;
            fresh->CalcStavePositions();
            fresh->SynchVoices(false, false);
            ArrangeSystems(true);
            Synchronize(0);
        }
    } else {
        read = !ReloadFromXmlTree(nullptr);
    }
    CountStaveLayoutUsage();
    return read;
}
