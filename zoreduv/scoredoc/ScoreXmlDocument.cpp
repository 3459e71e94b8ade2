// The score XML at document level: the root "score" with its namespace and
// version, "info", "editOptions", "layout", "gallery", "pageObjects",
// "barCount" and "systems".
#include "scoredoc/Score.h"

#include "base/LibraryContext.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "fileformat/TextUtils.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlValues.h"
#include "layout/FontTable.h"
#include "model/PageBackgroundObj.h"
#include "model/ScoreXmlContext.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include <QDebug>
#include <QVersionNumber>

#include <cstring>
#include <locale>

using namespace ScoreXml;

namespace {

// The version number follows this prefix directly: WriteZRDX appends it and CheckNamespace cuts it
// off again.
const char kScoreXmlDocPrefix[] = "https://www.ondivo.org/ZrdXML/";

// Reading and writing both call this before they touch any font, so that each pass begins with
// fresh export indices.
void scoreXmlDocResetFontExport()
{
    if (const LibraryContext* impl = LibraryContext::instance())
        impl->fontTable().ResetExportIndices();
}

// Gives null when the page-objects system, its first stave or its first voice is absent, or when
// the first object is of another type. Callers have to test the result.
PageBackgroundObj* scoreXmlDocBackground(const Score* score)
{
    if (!score->pageObjectsSystem || score->pageObjectsSystem->NStaves() == 0)
        return nullptr;
    VozOvudo* voice = score->pageObjectsSystem->GetStave(0)->GetVoice(0);
    return voice ? dynamic_cast<PageBackgroundObj*>(voice->GetNoteObj(0)) : nullptr;
}

void scoreXmlDocText(XmlNode parent, const char* name, const std::wstring& text)
{
    XmlAttr::addTextW(parent.addChild(name), text);
}

// Write mode and file type of a major version (1 .. 5 and above).
void scoreXmlDocGeneration(int major, int* mode, int* fileType)
{
    static const int kModes[5] = {2, 3, 4, 5, 6};
    static const int kTypes[5] = {6, 8, 9, 10, 11};
    // Major 1 gives index 0, thus mode 2 and type 6; major 5 and anything above give index 4, thus
    // mode 6 and type 11. A major below 1 would index before the tables, so CheckNamespace rejects
    // it first.
    const int i = qMin(major, 5) - 1;
    *mode = kModes[i];
    *fileType = kTypes[i];
}

} // namespace

// Besides checking the namespace this sets the global write mode to match the version found, even
// when record is false. The record flag governs only the three file fields, which a reload from
// the tree must leave as they were. On a namespace that cannot be used the write mode stays
// untouched.
bool Score::CheckNamespace(XmlNode root, bool record)
{
    const char* ns = root.getAttribute("xmlns");
    const QString value = ns ? QString::fromUtf8(ns) : QString();
    const QString prefix = QString::fromLatin1(kScoreXmlDocPrefix);
    QVector<int> segments;
    QString rest;
    if (value.startsWith(prefix, Qt::CaseInsensitive)) {
        rest = value.mid(prefix.size());
        if (rest.endsWith(QLatin1Char('/')))
            rest.chop(1);
        // Only texts that are wholly dot-separated numbers count.
        const QStringList parts = rest.split(QLatin1Char('.'));
        for (const QString& part : parts) {
            bool ok = !part.isEmpty();
            // The digit test comes before toInt() because toInt() would also take signs and
            // surrounding blanks; toInt() itself then catches numbers too large for an int. One
            // bad part discards the whole version, so "5.x" yields no segments at all.
            for (const QChar c : part)
                ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
            const int n = ok ? part.toInt(&ok) : 0;
            if (!ok) {
                segments.clear();
                break;
            }
            segments.append(n);
        }
    }
    if (segments.isEmpty() || segments.first() <= 0) {
        if (record) {
            fileType = 0;
            fileVersionText.clear();
            fileVersionNewer = false;
        }
        return false;
    }
    int mode = 6;
    int type = 11;
    scoreXmlDocGeneration(segments.first(), &mode, &type);
    setXmlWriteMode(mode);
    if (record) {
        fileType = type;
        fileVersionText = rest;
        // Normalizing drops trailing zeros, so 5.2.0 equals 5.2 and is not newer, while 5.3 and 6
        // are.
        fileVersionNewer = segments.first() >= 5
            && QVersionNumber(segments).normalized() > QVersionNumber(5, 2);
    }
    return true;
}

int Score::ReadInfo(XmlNode info)
{
    // Cleared up front because the element may be absent. The other three texts keep their former
    // values when the file lacks them.
    encodingSoftware.clear();
    static const XmlChildSequence::Kind kKinds[4] = {
        {"author", 0, 1}, {"keywords", 0, 1}, {"comment", 0, 1}, {"encodingSoftware", 0, 1}};
    // The callback's kind is the position in kKinds, so both arrays must keep the same order.
    std::wstring* const members[4] = {&author, &keywords, &comment, &encodingSoftware};
    XmlChildSequence sequence(kKinds, 4);
    return sequence.read(info, [&](int kind, XmlNode child) {
        const wchar_t* text = XmlAttr::getTextW(child);
        *members[kind] = text ? std::wstring(text) : std::wstring();
        return true;
    });
}

// Returns 0 on success and nonzero on failure, the reverse of WriteZRDX. Systems are appended to
// the list, so the score has to be emptied beforehand, as ReloadFromXmlTree does.
int Score::ReadZRDX(XmlNode root, ZipIndex* archive, bool record)
{
    scoreXmlDocResetFontExport();
    setCurrentXmlScore(this);
    if (!CheckNamespace(root, record)) {
        xmlLog("Error: element <%s>: required string attribute \"%s\" lacking\n", root.name(), "xmlns");
        xmlLog("Error reading element 1: <score>\n");
        return 1;
    }
    // The case numbers in the switch below are positions in this table; "systems" is 6 and falls
    // to the default branch. Inserting an entry shifts the cases after it.
    static const XmlChildSequence::Kind kKinds[7] = {{"info", 0, 1},        {"editOptions", 0, 1},
                                                     {"layout", 1, 1},      {"gallery", 0, 1},
                                                     {"pageObjects", 0, 1}, {"barCount", 0, 1},
                                                     {"systems", 1, 1}};
    XmlChildSequence sequence(kKinds, 7);
    // Lists left without objects leave the tree once the walk is done.
    XmlNode emptyGallery;
    XmlNode emptyPageObjects;
    const int result = sequence.read(root, [&](int kind, XmlNode child) {
        switch (kind) {
        case 0:
            return ReadInfo(child) == 0;
        case 1:
            useAutoPlacement = attributeIs(child, "useAutoPlacement", "true");
            resolveStaveCollisions = attributeIs(child, "resolveStaveCollisions", "true");
            return true;
        case 2:
            return layout.ReadZRDX(child, false) == 0;
        case 3:
            // An object that cannot be read is logged and left out, as in the note objects' lists.
            ReadGalleryObjects(child, archive);
            if (child.childCount() == 0)
                emptyGallery = child;
            return true;
        case 4: {
            // Without a background object the element is accepted and its content is not read.
            PageBackgroundObj* background = scoreXmlDocBackground(this);
            if (background && background->ReadZRDX(child, archive) != 0)
                return false;
            if (child.childCount() == 0)
                emptyPageObjects = child;
            return true;
        }
        case 5: {
            barNumbersFrame = quint8(XmlAttr::getAttributeInt(child, "frame", 0));
            // Positions are kept in half units: 1.5 is stored as 3. The conversion cuts toward
            // zero, so 1.3 becomes 2, which is written back as 1.
            barNumbersX = qint8(int(XmlAttr::getAttributeFloat(child, "x", 0.0) * 2));
            barNumbersY = qint8(int(XmlAttr::getAttributeFloat(child, "y", 0.0) * 2));
            // Only an explicit "false" switches this off; a missing attribute means on, which is
            // why WriteBarCount writes it only in the off case.
            barNumbersAtSystems = !attributeIs(child, "atSystems", "false");
            barInterval = quint8(XmlAttr::getAttributeInt(child, "barInterval", 0));
            // The switch has no attribute of its own: an interval of 0, or none given, means off.
            barIntervalOn = barInterval != 0;
            // Kept in tenths and rounded to the nearest: 0.26 gives 2.6, plus 0.5 is 3.1, stored
            // as 3. The default 0.1 becomes 1, the value WriteBarCount leaves out.
            barNumbersLineWidth = quint8(int(XmlAttr::getAttributeFloat(child, "lineWidth", 0.1) * 10 + 0.5));
            barNumbersLineColor = quint32(XmlAttr::getAttributeColor(child, "lineColor", 0));
            barNumbersFilled = attributeIs(child, "filled", "true");
            barNumbersFillColor = quint32(XmlAttr::getAttributeColor(child, "fillColor", 0));
            barNumbersFillOpacity = quint8(XmlAttr::getAttributeInt(child, "fillOpacity", 255));
            XmlNode font = child.child("font");
            if (!font.isEmpty() && barNumbersFont.ReadZRDX(font) != 0) {
                xmlLog("Error reading element 1: <font>\n");
                return false;
            }
            return true;
        }
        default: {
            int n = 1;
            XmlNode sys = child.firstChild();
            while (!sys.isEmpty()) {
                // Fetched before the system is read, since an empty system's node is deleted below
                // and could not lead on to its sibling.
                XmlNode next = sys.nextSibling();
                if (std::strcmp(sys.name(), "system") != 0) {
                    sys = next;
                    continue;
                }
                qDebug() << "Score::ReadZRDX(): reading system" << n;
                auto* system = new ::System(this, ::System::KindEmpty);
                // Appended before reading, so a system that fails halfway still belongs to the
                // list and is not leaked.
                systems.append(system);
                if (system->ReadZRDX(sys, archive, false)) {
                    xmlLog("Error reading element %d: <system>\n", n);
                    return false;
                }
                // A system without staves leaves both the list and the tree. Dropping it from only
                // one would shift the later systems against their nodes, and SystemNode() finds
                // nodes by system index.
                if (system->NStaves() == 0) {
                    qWarning("Score::ReadZRDX(): pSystem->NStaves() == 0");
                    delete systems.takeLast();
                    sys.deleteNode();
                } else {
                    system->score = this;
                    ++n;
                }
                sys = next;
            }
            // A score needs at least one system with staves; a "systems" element that yields none
            // fails the read.
            if (systems.isEmpty()) {
                xmlLog("Error reading element 1: <systems>\n");
                return false;
            }
            return true;
        }
        }
    });
    // The staves have found their layouts: the names the file gave them are no longer needed.
    layout.descriptionsAsRead.clear();
    // Deleting inside the callback would take away the node the sequence is standing on.
    if (!emptyGallery.isEmpty())
        emptyGallery.deleteNode();
    if (!emptyPageObjects.isEmpty())
        emptyPageObjects.deleteNode();
    if (result != 0)
        return result;
    setCurrentXmlScore(nullptr);
    return 0;
}

int Score::WriteInfo(XmlNode parent, int position)
{
    XmlNode info = insertElement(parent, "info", position);
    // Modes from 3 up have an element for the software name. Lower modes carry it in the comment,
    // but only if the score has no comment of its own, so that the user's text is neither replaced
    // nor doubled.
    if (xmlWriteMode() >= 3) {
        scoreXmlDocText(info, "encodingSoftware", encodingSoftware);
    } else if (comment.empty()) {
        // Four bytes are reserved per wide character plus one for the terminating zero. Going
        // through c_str() then cuts off the unused rest of the buffer.
        std::string narrow(encodingSoftware.size() * 4 + 1, '\0');
        wideToMultiByte(&narrow[0], int(narrow.size()), encodingSoftware.c_str(), int(encodingSoftware.size()),
                        std::locale());
        const std::string text = "Encoding software: " + std::string(narrow.c_str());
        info.addChild("comment").addText(text.c_str());
    }
    if (!author.empty())
        scoreXmlDocText(info, "author", author);
    if (!keywords.empty())
        scoreXmlDocText(info, "keywords", keywords);
    if (!comment.empty())
        scoreXmlDocText(info, "comment", comment);
    return 1;
}

// Returns 1 even when nothing is written, because WriteZRDX takes 0 as a failure and would stop
// there.
int Score::WriteEditOptions(XmlNode parent, int position)
{
    if (!useAutoPlacement && !resolveStaveCollisions)
        return 1;
    if (!writableFrom(5))
        return 1;
    XmlNode e = insertElement(parent, "editOptions", position);
    if (useAutoPlacement)
        addTrue(e, "useAutoPlacement");
    if (resolveStaveCollisions)
        addTrue(e, "resolveStaveCollisions");
    return 1;
}

void Score::WriteBarCount(XmlNode parent, int position)
{
    // With both numbering modes off there is no element at all, so the frame, line and fill
    // settings are not stored either.
    if (!barNumbersAtSystems && !barIntervalOn)
        return;
    XmlNode e = insertElement(parent, "barCount", position);
    if (barNumbersFrame != 0)
        XmlAttr::addAttributeInt(e, "frame", barNumbersFrame);
    XmlAttr::addAttributeScaled(e, "x", barNumbersX, 2);
    XmlAttr::addAttributeScaled(e, "y", barNumbersY, 2);
    if (!barNumbersAtSystems)
        e.addAttribute("atSystems", "false");
    if (barIntervalOn)
        XmlAttr::addAttributeInt(e, "barInterval", barInterval);
    // The values left out here and below are the defaults ReadZRDX fills in: line width 0.1, black
    // as 0, and opacity 255. A default changed on one side has to change on the other.
    if (barNumbersLineWidth != 1)
        XmlAttr::addAttributeScaled(e, "lineWidth", barNumbersLineWidth, 10);
    if (barNumbersLineWidth != 0 && !isBlackColor(int(barNumbersLineColor)))
        addColor(e, "lineColor", barNumbersLineColor);
    if (barNumbersFilled) {
        addTrue(e, "filled");
        if (!isBlackColor(int(barNumbersFillColor)))
            addColor(e, "fillColor", barNumbersFillColor);
        if (barNumbersFillOpacity != 255)
            XmlAttr::addAttributeInt(e, "fillOpacity", barNumbersFillOpacity);
    }
    barNumbersFont.WriteZRDX(e);
}

bool Score::ReadGalleryObjects(XmlNode gallery, ZipIndex* archive)
{
    // The embedded files of the objects replaced go with them.
    ReleaseEmbeddedFiles(galleryObjects);
    // Releasing has to come first because it needs the index stored in each object. The names are
    // cleared along with the list since the two are matched by position.
    galleryObjects.Clear(true);
    galleryNames.clear();
    if (gallery.childCount() == 0)
        return false;
    return galleryObjects.ReadZRDX(gallery, archive, nullptr, &galleryNames);
}

// The answer depends on the current write mode, so the mode must be set before asking.
bool Score::HasGalleryToWrite() const
{
    return galleryObjects.CountMatching(true, xmlWriteMode()) > 0;
}

void Score::WriteGalleryObjects(XmlNode gallery, ZipIndex* archive)
{
    // Objects without a name get one from their position: with 2 names and 4 objects, G3 and G4
    // are added. An object skipped below still uses up its name, which keeps names and objects
    // aligned.
    while (galleryNames.size() < galleryObjects.size())
        galleryNames.append(QStringLiteral("G%1").arg(galleryNames.size() + 1));
    const int mode = xmlWriteMode();
    for (int i = 0; i < galleryObjects.size(); ++i) {
        DrawObj* obj = galleryObjects.at(i);
        if (!obj->IsStorable(true, mode))
            continue;
        XmlNode drawObj = gallery.addChild("drawObj");
        drawObj.addAttribute("name", galleryNames.at(i).toUtf8().constData());
        obj->WriteZRDX(drawObj, archive);
        obj->WriteBasic(drawObj);
    }
}

// Writes in the mode already in force, so callers set that first. Returns 1 on success and 0 when
// one of the first three parts fails.
int Score::WriteZRDX(XmlNode root, ZipIndex* archive)
{
    setCurrentXmlScore(this);
    scoreXmlDocResetFontExport();
    const int mode = xmlWriteMode();
    // Indexed by write mode, the counterpart of scoreXmlDocGeneration: major 5 is read as mode 6,
    // and mode 6 writes "5.2". Modes 0 to 2 share "1.0".
    static const char* const kVersions[7] = {"1.0", "1.0", "1.0", "2.0", "3.0", "4.0", "5.2"};
    setXmlWriteMode(mode);
    const std::string ns = std::string(kScoreXmlDocPrefix) + kVersions[qBound(0, mode, 6)];
    XmlAttr::setAttribute(root, "xmlns", ns.c_str());

    // The children are written in the order of the table in ReadZRDX, and the Update functions of
    // the kept tree place single elements by that same order.
    if (WriteInfo(root, -1) == 0 || WriteEditOptions(root, -1) == 0 || layout.WriteZRDX(root, -1) == 0)
        return 0;
    if (HasGalleryToWrite())
        WriteGalleryObjects(root.addChild("gallery"), archive);
    // Objects the mode cannot store count as lost: of 5 objects with 3 storable, 2 are added.
    addLostFeature(galleryObjects.size() - galleryObjects.CountMatching(true, mode));
    if (PageBackgroundObj* background = scoreXmlDocBackground(this))
        background->WriteZRDX(root, archive, -1);
    WriteBarCount(root, -1);

    XmlNode systemsNode = root.addChild("systems");
    // A negative first index means that no range was set, and the whole score is written.
    int first = systemRangeFirst();
    int last = systemRangeLast();
    if (first < 0) {
        first = 0;
        last = systems.size() - 1;
    }
    for (int i = first; i <= last && i < systems.size(); ++i)
        systems.at(i)->WriteZRDX(systemsNode, archive, -1, -1, -1, -1, -1);
    setCurrentXmlScore(nullptr);
    // The range holds for one write only; left in place, it would also cut down the next tree
    // built from this score.
    setSystemRange(-1, -1);
    return 1;
}

int Score::LostFeatureCount()
{
    return lostFeatureCount();
}

void Score::SetEncodingSoftware()
{
    // Without a library context the text already in the score stays.
    if (const LibraryContext* impl = LibraryContext::instance())
        encodingSoftware = impl->encodingSoftware().toStdWString();
}
