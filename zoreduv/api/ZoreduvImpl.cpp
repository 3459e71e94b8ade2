/*
 * Builds the shared state of the library in a fixed order, hands out its parts while it lives and
 * takes it down again in an order that respects who still points at whom. The constructor sets up
 * translators, icons, fonts, styles, input, folders and plug-ins, where later steps read what
 * earlier ones stored. After that, style, font, clipboard and paper requests are mostly passed on
 * to the object or static class that does the work. Display values, icons and special folders are
 * kept here directly. Adding a part means finding its place in both the constructor and the
 * destructor.
 */
#include "api/ZoreduvImpl.h"

#include "fontcache/FontMetrCache.h"
#include "fontcache/FontRealMetrCache.h"
#include "layout/FontTable.h"
#include "layout/ScoreWizardModel.h"
#include "view/TextRunCache.h"

#include "api/ZoreduvPluginLoader.h"
#include "base/ClavAlteration.h"
#include "base/MusicFontRegistry.h"
#include "base/PaperSizes.h"
#include "base/ScoreSoundChord.h"
#include "base/SymbolAlignment.h"
#include "base/ZoreduvClipboard.h"
#include "base/ZoreduvPropsGeneral.h"
#include "base/ZoreduvStyleRegistry.h"
#include "icons/IconProvider.h"
#include "icons/MultiDirIconProvider.h"
#include "plugins/DezivudozInterface.h"
#include "plugins/RororizideraInterface.h"
#include "plugins/XpdfInterface.h"
#include "scoreedit/ZoreduvAbstractDoc.h"
#include "scoreedit/ZoreduvInputState.h"
#include "scoreedit/ZoreduvQObjSite.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTranslator>

#include <algorithm>

// Set early in the constructor and cleared near the end of the destructor, so code reached from
// either can still find the instance, though some of its parts may be null at that time.
ZoreduvImpl* ZoreduvImpl::s_instance = nullptr;
bool ZoreduvImpl::s_extendedLogging = false;

ZoreduvImpl::ZoreduvImpl(const QString& language, const QString& pluginsDir)
    : m_fontTable(new FontTable)
{
    // Registration by name lets Qt carry these types as arguments of queued signals.
    qRegisterMetaType<ClavAlteration>("ClavAlteration");
    qRegisterMetaType<ScoreSoundChord>("ScoreSoundChord");
    qRegisterMetaType<Zoreduv::PlayChordReason>("Zoreduv::PlayChordReason");

    m_site.reset(new ZoreduvQObjSite);
    // Published before the remaining parts exist: accessors that dereference a part, such as
    // styles() or input(), may be used only once that part is created below.
    s_instance = this;

    m_environment = QProcessEnvironment::systemEnvironment();
    m_language = language;
    m_pluginsDir = pluginsDir;

    // Needs m_language, and has to come before initSpecialDirs, which translates the name of the
    // backup folder.
    installTranslators();

    // Both standard icons start as the style's warning icon.
    QIcon warning;
    // Widget styles exist only with a QApplication. Under a plain core or GUI application the cast
    // gives null and the icon stays empty.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        warning = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    // The size of this vector is also the range setIcon accepts: ids 0 and 1.
    m_icons = QVector<QIcon>(2, warning);
    m_iconProvider.reset(new VezEdaviv::IconProvider);
    m_iconProvider->setDirectory(QStringLiteral(":/zoreduv/icons"));
    m_scriptIcons.reset(new VezEdaviv::MultiDirIconProvider);
    if (m_environment.value(QStringLiteral("MONOCHROME_MODE")) == QLatin1String("1")) {
        m_iconProvider->setGray(true);
        m_scriptIcons->setMonochrome(true);
    }

    m_fonts.reset(new MusicFontRegistry);
    // The style registry receives a plain pointer to the font registry, and the input state below
    // one to the site, so the objects pointed to must be created first.
    m_styles.reset(new ZoreduvStyleRegistry(m_fonts.get()));
    m_styles->resetPropsGeneral();
    m_input.reset(new ZoreduvInputState(m_site.get()));

    m_encodingSoftware = QStringLiteral("Zoreduv ") + Zoreduv::version();
    m_colors = ZoreduvColors();
    initDisplay();
    m_paperSizes.reset(new PaperSizes);
    TextRunCache::startShared();

    // Must precede the settings path below, which is built from the config data folder stored
    // here.
    initSpecialDirs();

    m_styles->setOldSettingsFile(oldSettingsFile());
    m_styles->initStyles();

    m_plugins.reset(new ZoreduvPluginLoader);
    loadPlugin();
}

ZoreduvImpl::~ZoreduvImpl()
{
    // Ends only because closeDoc takes the document off the list. It runs first, while fonts,
    // styles and plug-ins are still there for the closing documents.
    while (!m_documents.isEmpty())
        closeDoc(m_documents.first());
    // The runs hold on to fonts of the registry.
    TextRunCache::endShared();
    m_fonts.reset();     // the music font itself stays registered for the process
    m_plugins.reset();   // deletes the PDF plug-in's instance
    removeTranslators();
    // The input state holds a plain pointer to the site, so it goes before the site does.
    m_input.reset();
    m_site.reset();
    s_instance = nullptr;
    // Font handles that outlive the library (a document not yet closed)
    // still release into the table: keep it rather than leave them dangling.
    if (m_fontTable->EntryCount() > 0) {
        qWarning() << "ZoreduvImpl::~ZoreduvImpl():" << m_fontTable->EntryCount() << "fonts still in use; the font table is kept";
        (void)m_fontTable.release();
    }
}

void ZoreduvImpl::installTranslators()
{
    // German needs no translator, so both translator members stay null and removeTranslators has
    // to allow for that.
    if (m_language == QLatin1String("de"))
        return;
    // The texts of the library are German; "un" uses the "us" translation.
    const QString code = m_language == QLatin1String("un") ? QStringLiteral("us") : m_language;
    // For "un" the code becomes "us" and the file ":/zoreduv/transl/zoreduv_us.qm". The result of
    // load is not checked: when no translation is found, the texts stay German.
    m_translator.reset(new QTranslator);
    m_translator->load(QStringLiteral(":/zoreduv/transl/zoreduv_%1.qm").arg(code));
    QCoreApplication::installTranslator(m_translator.get());
    m_translatorVezEdaviv.reset(new QTranslator);
    m_translatorVezEdaviv->load(QStringLiteral(":/vezEdaviv/transl/vezEdaviv_%1.qm").arg(code));
    QCoreApplication::installTranslator(m_translatorVezEdaviv.get());
}

void ZoreduvImpl::removeTranslators()
{
    // The application object may already be gone when the library is destroyed. Then there is
    // nothing to remove from, and the translators are only deleted.
    if (QCoreApplication::instance()) {
        if (m_translator)
            QCoreApplication::removeTranslator(m_translator.get());
        if (m_translatorVezEdaviv)
            QCoreApplication::removeTranslator(m_translatorVezEdaviv.get());
    }
    m_translator.reset();
    m_translatorVezEdaviv.reset();
}

void ZoreduvImpl::initDisplay()
{
    m_viewDrawing = true;
    m_cornerRadius = 40.0;
    double dpi = 96.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInch();
    // At 96 dpi this gives about 0.0378, the same value the member starts with in the class.
    // Without a screen the 96 dpi assumed above applies.
    m_screenScale = dpi / 2540.0;
    m_handleSize = 90;
    // Grows with the screen resolution but never falls below 4 pixels: 144 dpi gives 6, while 72
    // dpi would give 3 and is raised to 4. m_handleSize does not depend on the resolution.
    m_handlePixelSize = std::max(4, qRound(dpi * 4.0 / 96.0));
}

void ZoreduvImpl::initSpecialDirs()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString userDir =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/zovadav");
    // The list is filled to specialDirCount entries first, because the assignments by index below
    // need existing elements. A new folder id also needs a higher specialDirCount.
    m_specialDirs = QStringList();
    for (int i = 0; i < specialDirCount; ++i)
        m_specialDirs.append(QString());
    m_specialDirs[Zoreduv::SpecialDirUser] = userDir;
    m_specialDirs[Zoreduv::SpecialDirAppData] =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    m_specialDirs[Zoreduv::SpecialDirScriptExtRoot] = appDir;
    // Empty: the Python runtime's own home (a host that ships a Python home sets it).
    m_specialDirs[Zoreduv::SpecialDirPythonHome] = QString();
    // The folder name is translated text, so the backup path depends on the language the library
    // was started with.
    m_specialDirs[Zoreduv::SpecialDirBackups] = userDir + QLatin1Char('/')
        + QCoreApplication::translate("ZoreduvImpl", "Sicherungskopien", "Dateisystempfad");
    m_specialDirs[Zoreduv::SpecialDirConfigData] = userDir + QStringLiteral("/config/data");
}

QString ZoreduvImpl::specialDir(int dir) const
{
    // An unknown id gives an empty string, which callers cannot tell from a folder that is
    // deliberately empty, such as the Python home.
    if (dir < 0 || dir >= specialDirCount)
        return QString();
    return m_specialDirs.at(dir);
}

void ZoreduvImpl::setSpecialDir(int dir, const QString& path)
{
    if (dir < 0 || dir >= specialDirCount)
        return;
    m_specialDirs[dir] = path;
    // The settings path is derived from the config data folder, so it has to follow a change. The
    // styles are not initialised again here; that takes a separate call of initStyles.
    if (dir == Zoreduv::SpecialDirConfigData && m_styles)
        m_styles->setOldSettingsFile(oldSettingsFile());
}

QString ZoreduvImpl::oldSettingsFile() const
{
    return specialDir(Zoreduv::SpecialDirConfigData) + QStringLiteral("/zovadav.dat");
}

// ---- plug-ins

void ZoreduvImpl::loadPlugin()
{
    m_plugins->load(m_pluginsDir, m_language);
}

XpdfInterface* ZoreduvImpl::xpdf() const
{
    return m_plugins->xpdf();
}

DezivudozInterface* ZoreduvImpl::dezivudoz() const
{
    return m_plugins->dezivudoz();
}

QString ZoreduvImpl::xpdfVersion() const
{
    // Null means the plug-in is not available, which is reported as an empty version.
    return xpdf() ? xpdf()->version() : QString();
}

QString ZoreduvImpl::dezivudozVersion() const
{
    return dezivudoz() ? dezivudoz()->version() : QString();
}

RororizideraInterface* ZoreduvImpl::rororizidera() const
{
    // The loader is null until late in the constructor and again after the destructor has reset
    // it, hence the test.
    RororizideraInterface* py = m_plugins ? m_plugins->rororizidera() : nullptr;
    if (!py)
        return nullptr;
    // Checked on each call rather than once at loading, so a home set later through setSpecialDir
    // takes effect at once. An empty home passes; a path that is not an existing folder makes the
    // bridge unavailable.
    const QString home = specialDir(Zoreduv::SpecialDirPythonHome);
    if (!home.isEmpty() && !QFileInfo(home).isDir())
        return nullptr;
    return py;
}

QString ZoreduvImpl::rororizideraVersion() const
{
    // Asks the loader directly and skips the check of the Python home, so a version can be
    // reported even while rororizidera() answers null.
    RororizideraInterface* py = m_plugins ? m_plugins->rororizidera() : nullptr;
    return py ? py->pythonVersion() : QString();
}

// ---- styles

QStringList ZoreduvImpl::fixedStyleNames() const
{
    return ZoreduvStyleRegistry::fixedStyleNames();
}

void ZoreduvImpl::getFixedStyle(unsigned index, ScoreStyleData* style) const
{
    ZoreduvStyleRegistry::getFixedStyle(index, style);
}

void ZoreduvImpl::getLegacyFixedStyle(unsigned index, ScoreStyleData* style) const
{
    ZoreduvStyleRegistry::getLegacyFixedStyle(index, style);
}

int ZoreduvImpl::legacyFixedStyleIndex(const ScoreStyleData& style) const
{
    return ZoreduvStyleRegistry::legacyFixedStyleIndex(style);
}

bool ZoreduvImpl::isFixedStyle(const ScoreStyleData& style) const
{
    return ZoreduvStyleRegistry::isFixedStyle(style);
}

bool ZoreduvImpl::getLegacyStyle(const QString& name, ScoreStyleData* style, QVector<QRect>* boxes) const
{
    return m_styles->getLegacyStyle(name, style, boxes);
}

void ZoreduvImpl::getStyle(const QString& name, ScoreStyleData* style, QVector<QRect>* boxes) const
{
    m_styles->getStyle(name, style, boxes);
}

void ZoreduvImpl::LoadStyle(int index)
{
    m_styles->LoadStyle(index);
}

void ZoreduvImpl::getStyleByIndex(int index, ScoreStyleData* style, QVector<QRect>* boxes) const
{
    m_styles->getStyleByIndex(index, style, boxes);
}

int ZoreduvImpl::indexOfStyle(const ScoreStyleData& style) const
{
    return m_styles->indexOfStyle(style);
}

void ZoreduvImpl::loadStyleList()
{
    m_styles->loadStyleList();
}

void ZoreduvImpl::initStyles()
{
    m_styles->initStyles();
}

QStringList ZoreduvImpl::styleNames() const
{
    return m_styles->styleNames();
}

const ZoreduvPropsGeneral& ZoreduvImpl::propsGeneral() const
{
    return m_styles->propsGeneral();
}

void ZoreduvImpl::setPropsGeneral(const ZoreduvPropsGeneral& props)
{
    m_styles->setPropsGeneral(props);
}

const QVector<QRect>& ZoreduvImpl::referenceGlyphBoxes() const
{
    return m_styles->referenceGlyphBoxes();
}

// ---- note input

void ZoreduvImpl::setKeyboardShift(int shift)
{
    m_input->setKeyboardShift(shift);
}

void ZoreduvImpl::setKeyboardMessage(const QString& message)
{
    m_input->setKeyboardMessage(message);
}

// ---- fonts and symbols

bool ZoreduvImpl::isMusicFontFamily(const QString& family) const
{
    // Compares whole family names ignoring case; a name that merely contains a music font's name
    // does not match.
    return m_fonts->musicFamilies().contains(family, Qt::CaseInsensitive);
}

FontMetrCache& ZoreduvImpl::fontMetrCache() const
{
    return FontMetrCache::instance();
}

FontRealMetrCache& ZoreduvImpl::fontRealMetrCache() const
{
    return FontRealMetrCache::instance();
}

QSize ZoreduvImpl::GetTextExtent(const QString& text, const QFont& font, const TLogFont* descriptor) const
{
    FontMetrCache& cache = FontMetrCache::instance();
    const QRectF extent = descriptor ? cache.boundingRect(text, font, *descriptor) : cache.boundingRect(text, font);
    return extent.toRect().size();
}

QSize ZoreduvImpl::GetTextExtentMultiLine(const QString& text, const QFont& font, const TLogFont* descriptor) const
{
    // expandedTo takes the larger value of width and height separately, so lines of 30 x 10 and 20
    // x 12 give 30 x 12. The heights are not added up. An empty text still counts as one empty
    // line and is measured once.
    QSize size(0, 0);
    for (const QString& line : text.split(QLatin1Char('\n')))
        size = size.expandedTo(GetTextExtent(line, font, descriptor));
    return size;
}

bool ZoreduvImpl::isSMuFLFont(const QString& name) const
{
    // Styles from the general settings and from the documents both go into the decision, so the
    // answer for a name may change as documents come and go.
    return SymbolAlignment::isSMuFLFont(name, m_styles->propsGeneral().styles, docStyles(),
                                        m_environment);
}

QPoint ZoreduvImpl::symbolOffset(const ScoreStyleData& style, const QVector<QRect>& boxes, int glyph) const
{
    return SymbolAlignment::symbolOffset(style, boxes, m_styles->referenceGlyphBoxes(), glyph);
}

// ---- display

void ZoreduvImpl::setColors(const ZoreduvColors& colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
}

QIcon ZoreduvImpl::iconById(Zoreduv::ZoreduvIcon id) const
{
    // value() answers an empty icon for an id outside the vector, where at() would assert.
    return m_icons.value(int(id));
}

void ZoreduvImpl::setIcon(Zoreduv::ZoreduvIcon id, const QIcon& icon)
{
    if (int(id) < 0 || int(id) >= m_icons.size())
        return;
    m_icons[int(id)] = icon;
}

QIcon ZoreduvImpl::iconByName(const QString& name) const
{
    return m_iconProvider->icon(name);
}

QIcon ZoreduvImpl::scriptIcon(const QString& folder, const QString& name) const
{
    return m_scriptIcons->icon(folder, name);
}

QCursor ZoreduvImpl::selectionCursor() const
{
    // Qt reads a hot spot of -1 as the centre of the pixmap, so it stays in the middle even if the
    // icon delivers a smaller pixmap than requested.
    return QCursor(iconByName(QStringLiteral("arrow4")).pixmap(32, 32), -1, -1);
}

QCursor ZoreduvImpl::multiSelCursor() const
{
    // The hot spot is counted in pixels from the top left and lies at the left edge, 30 down. An
    // icon delivered with less height than that would leave it outside the picture.
    return QCursor(iconByName(QStringLiteral("multiSelAddDel")).pixmap(36, 50), 0, 30);
}

QCursor ZoreduvImpl::mouseInputCursor(const QString& suffix) const
{
    // The suffix is appended as it is: "Add" asks for the icon "mouseInputAdd", an empty suffix
    // for "mouseInput".
    return QCursor(iconByName(QStringLiteral("mouseInput") + suffix).pixmap(36, 50), 0, 30);
}

QCursor ZoreduvImpl::anchorCursor() const
{
    return QCursor(iconByName(QStringLiteral("anchor")).pixmap(32, 32), 0, 0);
}

// ---- clipboard

bool ZoreduvImpl::clipboardHasNotes() const
{
    return ZoreduvClipboard::hasNotes();
}

bool ZoreduvImpl::clipboardHasSections() const
{
    return ZoreduvClipboard::hasSections();
}

bool ZoreduvImpl::clipboardHasDrawObjs() const
{
    return ZoreduvClipboard::hasDrawObjs();
}

bool ZoreduvImpl::clipboardHasImage() const
{
    return ZoreduvClipboard::hasImage();
}

bool ZoreduvImpl::clipboardSvgFormat(QString* format, QString* suffix) const
{
    return ZoreduvClipboard::svgFormat(format, suffix);
}

// ---- paper sizes

QSize ZoreduvImpl::PaperSize(int id, std::string* name)
{
    return PaperSizes::PaperSize(id, name);
}

int ZoreduvImpl::PageSizeIdFromName(const std::string& name)
{
    return PaperSizes::PageSizeIdFromName(name);
}

void ZoreduvImpl::GetPrinterSizeOffset(QSize* paperSize, QPoint* printableOffset, QSize* resolution,
                                       QPrinter* printer)
{
    // Goes through the instance's PaperSizes object, unlike the two static lookups above, which
    // work without a library instance.
    m_paperSizes->GetPrinterSizeOffset(paperSize, printableOffset, resolution, printer);
}

QSize ZoreduvImpl::GetPaperSize(std::string* name)
{
    return m_paperSizes->GetPaperSize(name);
}

QString ZoreduvImpl::mimeTypeForFile(const QString& fileName)
{
    // The order of the entries does not matter, because each extension includes its dot:
    // "a.musicxml" does not end in ".xml", nor "a.midi" in ".mid".
    static const struct {
        const char* extension;
        const char* type;
    } types[] = {
        { ".zrdx", "application/zrdx" },
        { ".ond", "application/x-ondivo" },
        { ".mid", "audio/midi" },
        { ".midi", "audio/midi" },
        { ".musicxml", "application/vnd.recordare.musicxml+xml" },
        { ".xml", "application/vnd.recordare.musicxml+xml" },
        { ".mxl", "application/vnd.recordare.musicxml" },
        { ".pdf", "application/pdf" },
    };
    for (const auto& t : types) {
        // Only the end of the name counts, ignoring case: "Song.MID" gives "audio/midi", while
        // "song.mid.bak" matches nothing. The content is not looked at, so any ".xml" file is
        // reported as MusicXML.
        if (fileName.endsWith(QLatin1String(t.extension), Qt::CaseInsensitive))
            return QString::fromLatin1(t.type);
    }
    // An empty string tells the caller that the extension is not in the table.
    return QString();
}
