#pragma once

#include <QString>
#include <QStringList>

#include <lame/lame.h>

#include <cstddef>
#include <cstdarg>
#include <cstdio>

class QLibrary;

namespace VezEdaviv {

// Binds the MP3 library at run time. The library file is searched in a
// process-wide list of folders, loaded with QLibrary, and its entry points are
// resolved by name into one process-wide table. Every object that holds a
// library handle counts as one user; the library stays loaded while there is
// at least one user and is unloaded by the release of the last one.
//
// The process-wide state carries no lock: open and release of two objects must
// not run at the same time (objects are used on the thread that reads the file).
class QLame
{
public:
    // The process-wide entry table. An entry point that the library does not
    // export is replaced by a stub that returns 0 (null for pointer results).
    struct EntryTable
    {
        lame_global_flags* (*lame_init)();
        int (*lame_close)(lame_global_flags*);
        int (*lame_set_in_samplerate)(lame_global_flags*, int);
        int (*lame_set_brate)(lame_global_flags*, int);
        int (*lame_set_num_channels)(lame_global_flags*, int);
        int (*lame_set_mode)(lame_global_flags*, MPEG_mode);
        int (*lame_set_decode_only)(lame_global_flags*, int);
        int (*lame_set_VBR)(lame_global_flags*, vbr_mode);
        int (*lame_set_VBR_quality)(lame_global_flags*, float);
        float (*lame_get_VBR_quality)(const lame_global_flags*);
        int (*lame_set_VBR_mean_bitrate_kbps)(lame_global_flags*, int);
        int (*lame_get_VBR_mean_bitrate_kbps)(const lame_global_flags*);
        int (*lame_init_params)(lame_global_flags*);
        int (*lame_encode_flush)(lame_global_flags*, unsigned char*, int);
        int (*lame_encode_buffer)(lame_global_flags*, const short*, const short*, int, unsigned char*, int);
        int (*lame_encode_buffer_interleaved)(lame_global_flags*, short*, int, unsigned char*, int);
        void (*lame_mp3_tags_fid)(lame_global_flags*, FILE*);
        size_t (*lame_get_lametag_frame)(const lame_global_flags*, unsigned char*, size_t);
        hip_t (*hip_decode_init)();
        int (*hip_decode_exit)(hip_t);
        int (*hip_decode1)(hip_t, unsigned char*, size_t, short*, short*);
        int (*hip_decode1_headers)(hip_t, unsigned char*, size_t, short*, short*, mp3data_struct*);
        // Report hooks: where the library writes its errors, debug output and
        // messages (by default the terminal).
        int (*lame_set_errorf)(lame_global_flags*, lame_report_function);
        int (*lame_set_debugf)(lame_global_flags*, lame_report_function);
        int (*lame_set_msgf)(lame_global_flags*, lame_report_function);
        void (*hip_set_errorf)(hip_t, lame_report_function);
        void (*hip_set_debugf)(hip_t, lame_report_function);
        void (*hip_set_msgf)(hip_t, lame_report_function);
    };

    QLame();
    ~QLame();

    // True when the object holds a handle (loading the library first when no
    // other object uses it). On false, errorText() holds the translated reason
    // and the object holds no handle.
    bool open();
    // Closes the handle; the release of the last user unloads the library.
    // Without a handle it does nothing.
    void release();

    lame_global_flags* handle() const { return m_handle; }
    QString errorText() const { return m_errorText; }

    // The entry points, valid while at least one object holds a handle.
    static const EntryTable& entries();

    // A report hook that drops the library's diagnostics, so that they do not
    // reach the terminal.
    static void silentReport(const char* format, va_list args);

    // The process-wide search folders, empty at start.
    static QStringList searchFolders();
    static void setSearchFolders(const QStringList& folders);

    // The platform's file name of the library.
    static QString libraryFileName();
    // The program's folder followed by the system's library folders.
    static QStringList defaultSearchFolders();

    // Number of objects holding a handle, and whether the library is loaded.
    static int userCount();
    static bool isLibraryLoaded();

private:
    Q_DISABLE_COPY(QLame)

    static void resolveEntries(QLibrary* library);
    static void unloadLibrary();

    lame_global_flags* m_handle = nullptr;
    QString m_errorText;
};

} // namespace VezEdaviv
