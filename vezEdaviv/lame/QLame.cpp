/*
 * Loads the MP3 library at run time for the objects that need it. One function-local state holds
 * the folder list, the loaded library, the number of users and the table of entry points. The
 * first open() finds and loads the library and fills the table; further ones just ask it for
 * another handle. A release() closes its handle and, if it was the last one, unloads the library.
 * The folders must therefore be set before the first open(), and the table is meant for use
 * between an open() and its release().
 */
#include "lame/QLame.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace VezEdaviv {

namespace {

// Stubs for entry points the library does not export: they take the
// arguments of the entry point and return 0.
lame_global_flags* qLameStubInit() { return nullptr; }
// One stub serves the entry points that share its signature, here lame_close and lame_init_params.
int qLameStubGf(lame_global_flags*) { return 0; }
int qLameStubGfInt(lame_global_flags*, int) { return 0; }
int qLameStubGfMode(lame_global_flags*, MPEG_mode) { return 0; }
int qLameStubGfVbr(lame_global_flags*, vbr_mode) { return 0; }
int qLameStubGfFloat(lame_global_flags*, float) { return 0; }
float qLameStubGetFloat(const lame_global_flags*) { return 0.0f; }
int qLameStubGetInt(const lame_global_flags*) { return 0; }
// The encoding entry points report the number of bytes written, so a 0 from these stubs reads as
// "no output", not as an error.
int qLameStubFlush(lame_global_flags*, unsigned char*, int) { return 0; }
int qLameStubEncode(lame_global_flags*, const short*, const short*, int, unsigned char*, int) { return 0; }
int qLameStubEncodeInter(lame_global_flags*, short*, int, unsigned char*, int) { return 0; }
void qLameStubTagsFid(lame_global_flags*, FILE*) {}
size_t qLameStubLametag(const lame_global_flags*, unsigned char*, size_t) { return 0; }
hip_t qLameStubHipInit() { return nullptr; }
int qLameStubHipExit(hip_t) { return 0; }
int qLameStubHip1(hip_t, unsigned char*, size_t, short*, short*) { return 0; }
int qLameStubHip1Headers(hip_t, unsigned char*, size_t, short*, short*, mp3data_struct*) { return 0; }
int qLameStubSetReport(lame_global_flags*, lame_report_function) { return 0; }
void qLameStubHipSetReport(hip_t, lame_report_function) {}

// The initializer fills the table by position, so its order has to follow the members of
// EntryTable. With the stubs in place from the start, a call through the table returns 0 even
// before a library was loaded.
struct QLameProcessState
{
    QStringList searchFolders;
    QLibrary* library = nullptr;
    int userCount = 0;
    QLame::EntryTable entries = {
        qLameStubInit, qLameStubGf, qLameStubGfInt, qLameStubGfInt, qLameStubGfInt,
        qLameStubGfMode, qLameStubGfInt, qLameStubGfVbr, qLameStubGfFloat, qLameStubGetFloat,
        qLameStubGfInt, qLameStubGetInt, qLameStubGf, qLameStubFlush, qLameStubEncode,
        qLameStubEncodeInter, qLameStubTagsFid, qLameStubLametag, qLameStubHipInit,
        qLameStubHipExit, qLameStubHip1, qLameStubHip1Headers, qLameStubSetReport,
        qLameStubSetReport, qLameStubSetReport, qLameStubHipSetReport, qLameStubHipSetReport,
        qLameStubHipSetReport};
};

// Built on the first call, so its use does not depend on the order in which static objects of
// other sources are set up.
QLameProcessState& qLameState()
{
    static QLameProcessState state;
    return state;
}

QString qLameTr(const char* text)
{
    return QCoreApplication::translate("VezEdaviv::QLame", text);
}

// Resolves one entry point by name; a missing one gets its stub.
template<typename F>
void qLameResolve(QLibrary* library, const char* name, F& entry, F stub)
{
    // F is deduced from the table member and the stub alike, so a stub of another signature does
    // not compile. Whether the exported function really has that signature is not checked.
    entry = reinterpret_cast<F>(library->resolve(name));
    if (!entry) {
        qDebug("lame: %s not found", name);
        entry = stub;
    }
}

} // namespace

QLame::QLame() = default;

// Gives the handle back at the end of the object's life, so that the user count cannot stay too
// high after an early return of the caller.
QLame::~QLame()
{
    release();
}

void QLame::resolveEntries(QLibrary* library)
{
    EntryTable& e = qLameState().entries;
    qLameResolve(library, "lame_init", e.lame_init, qLameStubInit);
    qLameResolve(library, "lame_close", e.lame_close, qLameStubGf);
    qLameResolve(library, "lame_set_in_samplerate", e.lame_set_in_samplerate, qLameStubGfInt);
    qLameResolve(library, "lame_set_brate", e.lame_set_brate, qLameStubGfInt);
    qLameResolve(library, "lame_set_num_channels", e.lame_set_num_channels, qLameStubGfInt);
    qLameResolve(library, "lame_set_mode", e.lame_set_mode, qLameStubGfMode);
    qLameResolve(library, "lame_set_decode_only", e.lame_set_decode_only, qLameStubGfInt);
    qLameResolve(library, "lame_set_VBR", e.lame_set_VBR, qLameStubGfVbr);
    qLameResolve(library, "lame_set_VBR_quality", e.lame_set_VBR_quality, qLameStubGfFloat);
    qLameResolve(library, "lame_get_VBR_quality", e.lame_get_VBR_quality, qLameStubGetFloat);
    qLameResolve(library, "lame_set_VBR_mean_bitrate_kbps", e.lame_set_VBR_mean_bitrate_kbps, qLameStubGfInt);
    qLameResolve(library, "lame_get_VBR_mean_bitrate_kbps", e.lame_get_VBR_mean_bitrate_kbps, qLameStubGetInt);
    qLameResolve(library, "lame_init_params", e.lame_init_params, qLameStubGf);
    qLameResolve(library, "lame_encode_flush", e.lame_encode_flush, qLameStubFlush);
    qLameResolve(library, "lame_encode_buffer", e.lame_encode_buffer, qLameStubEncode);
    qLameResolve(library, "lame_encode_buffer_interleaved", e.lame_encode_buffer_interleaved, qLameStubEncodeInter);
    qLameResolve(library, "lame_mp3_tags_fid", e.lame_mp3_tags_fid, qLameStubTagsFid);
    qLameResolve(library, "lame_get_lametag_frame", e.lame_get_lametag_frame, qLameStubLametag);
    qLameResolve(library, "hip_decode_init", e.hip_decode_init, qLameStubHipInit);
    qLameResolve(library, "hip_decode_exit", e.hip_decode_exit, qLameStubHipExit);
    qLameResolve(library, "hip_decode1", e.hip_decode1, qLameStubHip1);
    qLameResolve(library, "hip_decode1_headers", e.hip_decode1_headers, qLameStubHip1Headers);
    qLameResolve(library, "lame_set_errorf", e.lame_set_errorf, qLameStubSetReport);
    qLameResolve(library, "lame_set_debugf", e.lame_set_debugf, qLameStubSetReport);
    qLameResolve(library, "lame_set_msgf", e.lame_set_msgf, qLameStubSetReport);
    qLameResolve(library, "hip_set_errorf", e.hip_set_errorf, qLameStubHipSetReport);
    qLameResolve(library, "hip_set_debugf", e.hip_set_debugf, qLameStubHipSetReport);
    qLameResolve(library, "hip_set_msgf", e.hip_set_msgf, qLameStubHipSetReport);
}

// Deleting a QLibrary does not unload it, hence the explicit call first. The table keeps its
// pointers into the library until the next load overwrites them.
void QLame::unloadLibrary()
{
    QLameProcessState& s = qLameState();
    if (s.library) {
        s.library->unload();
        delete s.library;
        s.library = nullptr;
    }
}

bool QLame::open()
{
    // An object counts as one user however often it is opened, which matches the single decrement
    // in release().
    if (m_handle)
        return true;
    QLameProcessState& s = qLameState();
    // Only the first user searches and loads. While the count is above 0 the library and the table
    // are in use by others and must not be replaced.
    if (s.userCount == 0) {
        if (s.searchFolders.isEmpty()) {
            m_errorText = qLameTr("Fehler: Keine Suchpfade für LAME-Bibliothek definiert.");
            return false;
        }
        QString found;
        // The first folder that has the file wins, so the order of the list decides between
        // several installed libraries. A file that exists but does not load ends the attempt;
        // later folders are not tried.
        for (const QString& folder : qAsConst(s.searchFolders)) {
            const QString path = QDir(folder).filePath(libraryFileName());
            if (QFileInfo::exists(path)) {
                found = path;
                break;
            }
        }
        if (found.isEmpty()) {
            m_errorText = qLameTr("Fehler: LAME-Bibliothek nicht gefunden.");
            return false;
        }
        // A library left from an earlier failed start is replaced.
        unloadLibrary();
        s.library = new QLibrary(found);
        if (!s.library->load()) {
            delete s.library;
            s.library = nullptr;
            m_errorText = qLameTr("Fehler beim Laden der LAME-Bibliothek.");
            return false;
        }
        resolveEntries(s.library);
    }
    lame_global_flags* handle = nullptr;
    // A library without lame_init leaves the handle null and so takes the same way out as a
    // lame_init that fails.
    if (s.entries.lame_init != qLameStubInit)
        handle = s.entries.lame_init();
    if (!handle) {
        // With other users present the library stays, because their handles belong to it.
        if (s.userCount == 0)
            unloadLibrary();
        m_errorText = qLameTr("Fehler beim Initialisieren der LAME-Bibliothek.");
        return false;
    }
    // The count rises only once a handle exists, so the failing paths above have nothing to undo.
    m_handle = handle;
    ++s.userCount;
    return true;
}

void QLame::release()
{
    if (!m_handle)
        return;
    QLameProcessState& s = qLameState();
    // The handle has to be closed before the count is looked at: lame_close is code of the library
    // that may be unloaded below.
    s.entries.lame_close(m_handle);
    m_handle = nullptr;
    // With two open objects the count goes from 2 to 1 and the library stays; the second release
    // brings it to 0 and unloads it.
    --s.userCount;
    if (s.userCount <= 0) {
        s.userCount = 0;
        unloadLibrary();
    }
}

// The empty body is the whole effect: handed to one of the report setters, it takes the place of
// the library's own output function.
void QLame::silentReport(const char*, va_list)
{
}

const QLame::EntryTable& QLame::entries()
{
    return qLameState().entries;
}

QStringList QLame::searchFolders()
{
    return qLameState().searchFolders;
}

// Takes effect at the next open() that finds no user; a library that is already loaded stays in
// use.
void QLame::setSearchFolders(const QStringList& folders)
{
    qLameState().searchFolders = folders;
}

QString QLame::libraryFileName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("libmp3lame.dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("libmp3lame.0.dylib");
#else
    return QStringLiteral("libmp3lame.so.0");
#endif
}

QStringList QLame::defaultSearchFolders()
{
    // Without an application object the program's folder is left out, since Qt cannot tell it
    // then. Outside Linux the list ends after that folder.
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
#if defined(Q_OS_LINUX)
    // Debian's multiarch folder first, then the plain ones.
    static const char* const kSystemFolders[] = {
#if defined(__x86_64__)
        "/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu",
#elif defined(__aarch64__)
        "/usr/lib/aarch64-linux-gnu", "/lib/aarch64-linux-gnu",
#elif defined(__i386__)
        "/usr/lib/i386-linux-gnu", "/lib/i386-linux-gnu",
#endif
        "/usr/local/lib", "/usr/lib", "/lib"};
    for (const char* f : kSystemFolders)
        folders << QString::fromLatin1(f);
#endif
    return folders;
}

int QLame::userCount()
{
    return qLameState().userCount;
}

bool QLame::isLibraryLoaded()
{
    // open() drops the object again when loading fails, so a non-null pointer means a loaded
    // library.
    return qLameState().library != nullptr;
}

} // namespace VezEdaviv
