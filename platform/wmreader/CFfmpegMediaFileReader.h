#pragma once

#include "wmreader/CMediaFileReader.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct AVFormatContext;

// The media file reader built on the FFmpeg libraries: libavformat splits the
// container, libavcodec decodes, libswresample converts to interleaved PCM
// (16 bit, or 8 bit for 8-bit sources) at the stream's rate and channel
// count. Every audio stream becomes an audio output, every video stream a
// video output, other streams outputs of another type.
//
// One worker thread per reader runs the open, delivery and close requests in
// order and makes every callback; the calls of CMediaFileReader only queue
// requests and read state under a mutex, which no callback holds.
class CFfmpegMediaFileReader : public CMediaFileReader
{
public:
    CFfmpegMediaFileReader();
    ~CFfmpegMediaFileReader() override;

    MediaResult open(const QString& path, CMediaReaderCallback* callback, void* context) override;
    QString openFailureReason() const override;
    MediaResult close() override;
    MediaResult attributeByName(quint16 streamNumber, const QString& name,
                                MediaAttrType* type, quint8* value, quint16* length) override;
    MediaResult outputCount(quint32* count) override;
    MediaResult outputType(quint32 output, MediaOutputType* type) override;
    MediaResult setUserProvidedClock(bool on) override;
    MediaResult start(quint64 start, quint64 duration, float rate, void* context) override;
    MediaResult deliverTime(quint64 time) override;
    MediaResult stop() override;

private:
    enum Request { RequestOpen, RequestStart, RequestClose };

    struct Output
    {
        int streamIndex = -1;
        MediaOutputType type;
    };

    void threadMain();
    void runOpen();
    void runStart();
    void runClose();
    // Decodes the audio outputs until the end, an error or a stop request;
    // returns the status to report (end of file, error, missing codec) or -1
    // when a stop request ended the delivery.
    int deliverSamples();
    // Waits until a sample at time t may be delivered; false on stop.
    bool waitForDeliverTime(quint64 t);
    bool stopRequested();
    void status(MediaReaderStatus s, MediaResult result, void* context);

    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<Request> m_requests;
    bool m_quit = false;

    // Guarded by m_mutex.
    QString m_path;
    QString m_openFailure;
    CMediaReaderCallback* m_callback = nullptr;
    // Callbacks replaced by open(), released by the worker at the next open.
    std::vector<CMediaReaderCallback*> m_retiredCallbacks;
    void* m_openContext = nullptr;
    void* m_startContext = nullptr;
    bool m_openPending = false;   // open() accepted, file not yet closed
    bool m_opened = false;        // Opened reported with success
    bool m_started = false;       // start() accepted, Stopped not yet reported
    bool m_stopRequested = false;
    bool m_userClock = false;
    quint64 m_deliverTime = 0;
    bool m_hasDuration = false;
    quint64 m_duration = 0;       // 100 ns
    std::vector<Output> m_outputs;

    // Used on the worker thread only.
    AVFormatContext* m_format = nullptr;
};
