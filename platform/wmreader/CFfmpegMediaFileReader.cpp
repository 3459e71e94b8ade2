/*
 * Public calls check their arguments, change flags under m_mutex and wake the worker, which takes
 * open, start and close requests from a queue. Opening builds the table of outputs; delivery turns
 * each audio entry into a decoder and resampler, then moves packets to frames, through the clock
 * wait, to PCM and the callback. Stopping is a flag and not a queued request, because the worker
 * is inside the delivery at that time and would not reach the queue. A start is accepted only
 * after a successful open has been reported by the worker, and a second open only after close() or
 * a failed open.
 */
#include "wmreader/CFfmpegMediaFileReader.h"

#include "wmreader/CMediaReaderCallback.h"
#include "wmreader/CMediaSampleBuffer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {

// Why a file could not be opened: the file system's reason when there is
// one, else the library's (avError, its error code, and what failed).
QString cffmpegMediaFileReaderOpenFailure(const QString& path, int avError, const char* step)
{
    // The checks run from the most specific cause to the least, so the library's error text is
    // used only when the file exists, is regular, can be read and has content.
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("the file does not exist");
    if (!info.isFile())
        return QStringLiteral("not a regular file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.error() == QFileDevice::PermissionsError)
            return QStringLiteral("no permission to read the file");
        return QStringLiteral("the file cannot be read (%1)").arg(file.errorString());
    }
    if (file.size() == 0)
        return QStringLiteral("the file is empty");
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(avError, text, sizeof(text));
    // Both texts go into one arg() call, so a percent sign in the library's message is not taken
    // for a placeholder.
    return QStringLiteral("unknown or damaged format (%1: %2)").arg(QLatin1String(step), QString::fromUtf8(text));
}

// Decoding state of one audio output during delivery.
struct CFfmpegMediaFileReaderDecoder
{
    quint32 output = 0;
    int streamIndex = -1;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVSampleFormat outFormat = AV_SAMPLE_FMT_S16;
    int channels = 0;
    // One sample of all channels together: 16-bit stereo gives 4.
    int bytesPerFrame = 0;
    AVRational timeBase = {1, 1};
    int outRate = 0;              // the output's rate, fixed at the start
    // The input the resampler is set up for; a frame in another format is
    // only converted after the resampler has been set up for it again.
    AVChannelLayout inLayout = {};
    AVSampleFormat inFormat = AV_SAMPLE_FMT_NONE;
    int inRate = 0;
    std::vector<quint8> buffer;   // grows to the largest frame, then reused
};

// Sets the resampler of d up for input of the given layout, format and rate
// and the fixed output of d; false on failure.
bool cffmpegMediaFileReaderSetInput(CFfmpegMediaFileReaderDecoder& d, const AVChannelLayout& layout,
                                    AVSampleFormat format, int rate)
{
    // These are the values a frame or decoder shows when its format is not known; the resampler
    // cannot be set up from them.
    if (layout.nb_channels < 1 || format == AV_SAMPLE_FMT_NONE || rate < 1)
        return false;
    AVChannelLayout outLayout;
    // The output layout follows from the channel count alone, so 2 gives stereo. Input with
    // another number of channels is mixed to the count the output announced.
    av_channel_layout_default(&outLayout, d.channels);
    // Older versions of the resampler take the input layout as non-const;
    // it is only read.
    const int rc = swr_alloc_set_opts2(&d.resampler, &outLayout, d.outFormat, d.outRate,
                                       const_cast<AVChannelLayout*>(&layout), format, rate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    av_channel_layout_uninit(&d.inLayout);
    // The old input is forgotten before the new setup is tested. After a failure d therefore
    // matches no frame, and a half-configured resampler is not mistaken for a ready one.
    d.inFormat = AV_SAMPLE_FMT_NONE;
    d.inRate = 0;
    if (rc < 0 || swr_init(d.resampler) < 0 || av_channel_layout_copy(&d.inLayout, &layout) < 0)
        return false;
    d.inFormat = format;
    d.inRate = rate;
    return true;
}

// Converts a time stamp to 100 ns units, rounding to the nearest: 1024 in a time base of 1/48000
// becomes 213333. Missing and negative stamps become 0, since the result is unsigned.
quint64 cffmpegMediaFileReaderTo100ns(int64_t value, AVRational timeBase)
{
    if (value == AV_NOPTS_VALUE || value < 0)
        return 0;
    return quint64(av_rescale_q(value, timeBase, AVRational{1, 10000000}));
}

} // namespace

CFfmpegMediaFileReader::CFfmpegMediaFileReader()
{
    // Started in the body and not in the initializer list: m_thread is declared before the mutex,
    // the condition and the queue, which the worker uses at once.
    m_thread = std::thread([this] { threadMain(); });
}

CFfmpegMediaFileReader::~CFfmpegMediaFileReader()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Both flags are needed: m_quit ends the request loop, and together they end the waits
        // inside a running delivery. Requests still in the queue are dropped.
        m_quit = true;
        m_stopRequested = true;
    }
    m_cond.notify_all();
    // The join must come before the cleanup below, because until then the worker may use m_format
    // and the callbacks.
    m_thread.join();
    if (m_format)
        avformat_close_input(&m_format);
    if (m_callback)
        m_callback->release();
    for (CMediaReaderCallback* old : m_retiredCallbacks)
        old->release();
}

MediaResult CFfmpegMediaFileReader::open(const QString& path, CMediaReaderCallback* callback, void* context)
{
    if (path.isEmpty() || !callback)
        return MediaInvalidArg;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // True from an accepted open until close() or a failed open, so one file at a time is in
        // use.
        if (m_openPending)
            return MediaUnexpected;
        // This reference is held until the destructor or, when another open replaces the callback,
        // until the worker handles that open.
        callback->addRef();
        // The worker may still be calling the callback of the file opened
        // before: its reference is given up on the worker thread once the
        // requests queued before this open have run.
        if (m_callback)
            m_retiredCallbacks.push_back(m_callback);
        m_callback = callback;
        m_path = path;
        m_openContext = context;
        m_openPending = true;
        m_opened = false;
        m_openFailure.clear();
        m_requests.push_back(RequestOpen);
    }
    m_cond.notify_all();
    return MediaOk;
}

QString CFfmpegMediaFileReader::openFailureReason() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openFailure;
}

MediaResult CFfmpegMediaFileReader::close()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_openPending)
            return MediaUnexpected;
        // Cleared here and not on the worker, so a new open() is accepted at once; its request
        // queues behind this close.
        m_openPending = false;
        // Ends a running delivery so that the worker gets to the close request. A start still
        // waiting in the queue also sees the flag and delivers nothing, as only start() clears it.
        m_stopRequested = true;
        m_requests.push_back(RequestClose);
    }
    m_cond.notify_all();
    return MediaOk;
}

MediaResult CFfmpegMediaFileReader::attributeByName(quint16 streamNumber, const QString& name,
                                                    MediaAttrType* type, quint8* value, quint16* length)
{
    if (!type || !length)
        return MediaInvalidArg;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_opened)
        return MediaUnexpected;
    // The duration belongs to the file as a whole, hence stream 0 only. A file whose container
    // gives no duration answers MediaNotFound, not a duration of 0.
    if (streamNumber != 0 || name != QLatin1String("Duration") || !m_hasDuration)
        return MediaNotFound;
    *type = MediaAttrQword;
    if (!value) {
        *length = 8;
        return MediaOk;
    }
    if (*length < 8)
        return MediaBufferTooSmall;
    // Written with the lowest byte first whatever the machine's byte order: one second, 10000000
    // or 0x989680, starts with 0x80, 0x96, 0x98 and ends in five zero bytes.
    for (int i = 0; i < 8; ++i)
        value[i] = quint8(m_duration >> (8 * i));
    *length = 8;
    return MediaOk;
}

MediaResult CFfmpegMediaFileReader::outputCount(quint32* count)
{
    if (!count)
        return MediaInvalidArg;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_opened)
        return MediaUnexpected;
    *count = quint32(m_outputs.size());
    return MediaOk;
}

MediaResult CFfmpegMediaFileReader::outputType(quint32 output, MediaOutputType* type)
{
    if (!type)
        return MediaInvalidArg;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_opened)
        return MediaUnexpected;
    // Output numbers run from 0 to the count minus 1 and equal the stream's index in the
    // container, as every stream gets an entry.
    if (output >= m_outputs.size())
        return MediaInvalidArg;
    *type = m_outputs[output].type;
    return MediaOk;
}

MediaResult CFfmpegMediaFileReader::setUserProvidedClock(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_opened)
        return MediaUnexpected;
    // Opening or starting does not reset this, so the setting also holds for later deliveries.
    m_userClock = on;
    return MediaOk;
}

MediaResult CFfmpegMediaFileReader::start(quint64 start, quint64 duration, float rate, void* context)
{
    if (start != 0 || duration != 0 || rate != 1.0f)
        return MediaInvalidArg; // only whole-file delivery at normal rate
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_openPending is tested as well as m_opened because after close() the file still counts
        // as opened until the worker has handled the request.
        if (!m_opened || !m_openPending || m_started)
            return MediaUnexpected;
        m_started = true;
        // Clears what an earlier stop or close left behind, which would otherwise end the new
        // delivery before its first sample.
        m_stopRequested = false;
        // With a user clock only samples at time 0 pass until the first deliverTime().
        m_deliverTime = 0;
        m_startContext = context;
        m_requests.push_back(RequestStart);
    }
    m_cond.notify_all();
    return MediaOk;
}

// Raises or lowers the limit the worker waits on in waitForDeliverTime(). A sample is judged by
// its start: with a limit of 10000000 one that begins at exactly one second still goes out.
MediaResult CFfmpegMediaFileReader::deliverTime(quint64 time)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_userClock)
            return MediaUnexpected;
        m_deliverTime = time;
    }
    m_cond.notify_all();
    return MediaOk;
}

// Only sets the flag; the worker reports MediaStatusStopped once it has left the delivery. The
// call is also needed after the end of the file, where the worker waits for it.
MediaResult CFfmpegMediaFileReader::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_started)
            return MediaUnexpected;
        m_stopRequested = true;
    }
    m_cond.notify_all();
    return MediaOk;
}

void CFfmpegMediaFileReader::threadMain()
{
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The predicate is tested before sleeping, so a request queued before the worker gets
            // here is not missed.
            m_cond.wait(lock, [this] { return m_quit || !m_requests.empty(); });
            if (m_quit)
                return;
            request = m_requests.front();
            m_requests.pop_front();
        }
        // Runs without the lock, so that callers can queue requests and change flags while a
        // request is being handled.
        switch (request) {
        case RequestOpen:
            runOpen();
            break;
        case RequestStart:
            runStart();
            break;
        case RequestClose:
            runClose();
            break;
        }
    }
}

bool CFfmpegMediaFileReader::stopRequested()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopRequested || m_quit;
}

// Copies the pointer under the lock and calls after releasing it. The mutex is not recursive, so a
// callback that calls start() or outputCount() from onStatus would otherwise deadlock.
void CFfmpegMediaFileReader::status(MediaReaderStatus s, MediaResult result, void* context)
{
    CMediaReaderCallback* callback = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_callback;
    }
    if (callback)
        callback->onStatus(s, result, MediaAttrDword, nullptr, context);
}

// Opens the file into local results and publishes them together under the lock, so no caller sees
// the outputs of one file with the duration of another. m_format stays null after a failure.
void CFfmpegMediaFileReader::runOpen()
{
    QByteArray path;
    void* context = nullptr;
    std::vector<CMediaReaderCallback*> retired;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        path = m_path.toUtf8();
        context = m_openContext;
        retired.swap(m_retiredCallbacks);
    }
    // Released outside the lock, since the last release() runs the callback's own destruction
    // code.
    for (CMediaReaderCallback* old : retired)
        old->release();
    if (m_format)
        avformat_close_input(&m_format);

    MediaResult result = MediaOk;
    std::vector<Output> outputs;
    bool hasDuration = false;
    quint64 duration = 0;
    QString failure;
    int avError = avformat_open_input(&m_format, path.constData(), nullptr, nullptr);
    if (avError < 0) {
        m_format = nullptr;
        result = MediaFail;
        failure = cffmpegMediaFileReaderOpenFailure(QString::fromUtf8(path), avError, "open");
    } else if ((avError = avformat_find_stream_info(m_format, nullptr)) < 0) {
        avformat_close_input(&m_format);
        result = MediaFail;
        failure = cffmpegMediaFileReaderOpenFailure(QString::fromUtf8(path), avError, "stream info");
    } else {
        if (m_format->duration != AV_NOPTS_VALUE && m_format->duration >= 0) {
            hasDuration = true;
            // The container's duration counts in units of AV_TIME_BASE, microseconds, so one
            // second goes from 1000000 to 10000000.
            duration = cffmpegMediaFileReaderTo100ns(m_format->duration, AVRational{1, AV_TIME_BASE});
        }
        for (unsigned i = 0; i < m_format->nb_streams; ++i) {
            const AVCodecParameters* par = m_format->streams[i]->codecpar;
            // Streams that are neither audio nor video keep the default type but still get an
            // entry, which keeps output numbers and stream indexes equal.
            Output out;
            out.streamIndex = int(i);
            if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
                const AVSampleFormat fmt = AVSampleFormat(par->format);
                const bool eightBit = fmt == AV_SAMPLE_FMT_U8 || fmt == AV_SAMPLE_FMT_U8P;
                const int channels = qMax(0, par->ch_layout.nb_channels);
                out.type.majorType = MediaMajorAudio;
                out.type.formatType = MediaFormatWave;
                out.type.formatSize = 18;
                MediaWaveFormat& w = out.type.wave;
                w.formatTag = 1;
                w.channels = quint16(qMin(channels, 0xffff));
                w.samplesPerSec = quint32(qMax(0, par->sample_rate));
                // Announces what the resampler will produce, not what the file holds: float or
                // 24-bit sources also appear as 16 bit.
                w.bitsPerSample = eightBit ? 8 : 16;
                // For 16-bit stereo at 44100 Hz this gives 2 * 2 = 4 bytes per frame and 176400
                // bytes per second. Delivery sizes its buffers by blockAlign.
                w.blockAlign = quint16(w.channels * (w.bitsPerSample / 8));
                w.avgBytesPerSec = w.samplesPerSec * w.blockAlign;
            } else if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
                out.type.majorType = MediaMajorVideo;
                out.type.formatType = MediaFormatVideo;
                out.type.formatSize = 88;
            }
            outputs.push_back(out);
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_outputs = outputs;
        m_hasDuration = hasDuration;
        m_duration = duration;
        m_opened = mediaSucceeded(result);
        m_openFailure = failure;
        // A failed open needs no close(): the reader takes the next open() straight away.
        if (!m_opened)
            m_openPending = false;
    }
    // Reported after the state is published, so the callback can already ask for the outputs or
    // call start().
    status(MediaStatusOpened, result, context);
}

// Blocks the worker until the clock reaches t, or returns at once when there is no user clock. A
// stop or quit wins even if the time has come.
bool CFfmpegMediaFileReader::waitForDeliverTime(quint64 t)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait(lock, [this, t] {
        return m_stopRequested || m_quit || !m_userClock || t <= m_deliverTime;
    });
    return !(m_stopRequested || m_quit);
}

// Sets up every decoder first, then reads packets until the end, then empties the decoders. All
// exits from these steps lead to the one cleanup at the bottom.
int CFfmpegMediaFileReader::deliverSamples()
{
    std::vector<CFfmpegMediaFileReaderDecoder> decoders;
    std::vector<int> decoderOfStream(m_format->nb_streams, -1);
    CMediaReaderCallback* callback = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_callback;
        context = m_startContext;
        for (quint32 i = 0; i < m_outputs.size(); ++i) {
            if (m_outputs[i].type.majorType != MediaMajorAudio)
                continue;
            CFfmpegMediaFileReaderDecoder d;
            d.output = i;
            d.streamIndex = m_outputs[i].streamIndex;
            d.channels = m_outputs[i].type.wave.channels;
            d.outFormat = m_outputs[i].type.wave.bitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
            d.bytesPerFrame = m_outputs[i].type.wave.blockAlign;
            decoders.push_back(d);
        }
    }

    // Stands for "no failure so far"; reading and the final emptying run only while it keeps this
    // value.
    int result = MediaStatusEndOfFile;
    for (CFfmpegMediaFileReaderDecoder& d : decoders) {
        AVStream* stream = m_format->streams[d.streamIndex];
        d.timeBase = stream->time_base;
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        // One audio stream without a decoder ends the whole delivery, even if others could be
        // decoded.
        if (!codec) {
            result = MediaStatusMissingCodec;
            break;
        }
        d.codec = avcodec_alloc_context3(codec);
        if (!d.codec || avcodec_parameters_to_context(d.codec, stream->codecpar) < 0
            || avcodec_open2(d.codec, codec, nullptr) < 0 || d.channels < 1
            || d.codec->sample_rate < 1) {
            result = MediaStatusError;
            break;
        }
        // Fixed from here on: when a later frame has another rate, it is resampled to this one and
        // the receiver sees no change.
        d.outRate = d.codec->sample_rate;
        if (!cffmpegMediaFileReaderSetInput(d, d.codec->ch_layout, d.codec->sample_fmt, d.codec->sample_rate)) {
            result = MediaStatusError;
            break;
        }
    }

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (!packet || !frame)
        result = MediaStatusError;

    // Receives every frame the decoder has ready and hands it out; false on
    // a decoding error or a stop request.
    const auto drain = [&](CFfmpegMediaFileReaderDecoder& d, bool& stopped) -> bool {
        for (;;) {
            const int rc = avcodec_receive_frame(d.codec, frame);
            // The first code means the decoder wants another packet, the second that it has been
            // emptied; neither is an error.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return false;
            const quint64 time = cffmpegMediaFileReaderTo100ns(frame->best_effort_timestamp, d.timeBase);
            // Waiting here, before conversion, holds up the reading of the file too, so decoding
            // does not run ahead of the user's clock by more than the frame in hand and what the
            // decoder keeps.
            if (!waitForDeliverTime(time)) {
                stopped = true;
                av_frame_unref(frame);
                return true;
            }
            // The channels, format or rate of a stream may change from frame
            // to frame; the resampler reads the frame as it is set up for.
            const AVSampleFormat frameFormat = AVSampleFormat(frame->format);
            if (frameFormat != d.inFormat || frame->sample_rate != d.inRate
                || av_channel_layout_compare(&frame->ch_layout, &d.inLayout) != 0) {
                if (!cffmpegMediaFileReaderSetInput(d, frame->ch_layout, frameFormat, frame->sample_rate)) {
                    av_frame_unref(frame);
                    return false;
                }
            }
            // inRate equals the frame's rate at this point and is at least 1, so the division is
            // defined. 1024 samples at 44100 Hz give 232199, rounded down.
            const quint64 duration = quint64(frame->nb_samples) * 10000000ull / quint64(d.inRate);
            // An upper bound that counts samples the resampler still holds from earlier frames, so
            // it can exceed the frame's own count.
            const int maxOut = swr_get_out_samples(d.resampler, frame->nb_samples);
            if (maxOut < 0) {
                av_frame_unref(frame);
                return false;
            }
            const size_t need = size_t(maxOut) * size_t(d.bytesPerFrame);
            if (d.buffer.size() < need)
                d.buffer.resize(need);
            // One plane is enough because both output formats are interleaved.
            uint8_t* outPlanes[1] = {d.buffer.data()};
            const int got = swr_convert(d.resampler, outPlanes, maxOut,
                                        const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            av_frame_unref(frame);
            if (got < 0)
                return false;
            // The resampler may keep its input and return 0 samples; no empty buffer is handed out
            // then.
            if (got > 0 && callback) {
                // Refers to d.buffer, which the next frame of this output overwrites; a receiver
                // that needs the samples later must copy them during the call.
                CMediaSampleBuffer sample(d.buffer.data(), quint32(got) * quint32(d.bytesPerFrame));
                callback->onSample(d.output, time, duration, 0, &sample, context);
            }
        }
    };

    bool stopped = false;
    if (result == MediaStatusEndOfFile) {
        while (!stopped) {
            // Checked for each packet, since packets of streams without a decoder never reach the
            // wait in drain and a stop would go unnoticed through a run of them.
            if (stopRequested()) {
                stopped = true;
                break;
            }
            const int rc = av_read_frame(m_format, packet);
            if (rc == AVERROR_EOF)
                break;
            if (rc < 0) {
                result = MediaStatusError;
                break;
            }
            const int di = packet->stream_index >= 0 && unsigned(packet->stream_index) < decoderOfStream.size()
                               ? packet->stream_index
                               : -1;
            CFfmpegMediaFileReaderDecoder* d = nullptr;
            if (di >= 0) {
                for (CFfmpegMediaFileReaderDecoder& cand : decoders) {
                    if (cand.streamIndex == di)
                        d = &cand;
                }
            }
            if (d) {
                // Damaged packets are passed over as the decoder reports them.
                const int sent = avcodec_send_packet(d->codec, packet);
                if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                    av_packet_unref(packet);
                    result = MediaStatusError;
                    break;
                }
                // Taking out all ready frames after each packet leaves the decoder able to accept
                // the next one.
                if (!drain(*d, stopped)) {
                    av_packet_unref(packet);
                    result = MediaStatusError;
                    break;
                }
            }
            // av_read_frame() hands over a reference with each packet, so it is dropped for
            // skipped streams as well.
            av_packet_unref(packet);
        }
        if (!stopped && result == MediaStatusEndOfFile) {
            for (CFfmpegMediaFileReaderDecoder& d : decoders) {
                // A null packet marks the end of input. The decoder then gives out the frames it
                // held back, which would otherwise be missing from the end of the audio.
                avcodec_send_packet(d.codec, nullptr);
                if (!drain(d, stopped)) {
                    result = MediaStatusError;
                    break;
                }
                if (stopped)
                    break;
            }
        }
    }

    av_frame_free(&frame);
    av_packet_free(&packet);
    // Decoders after a failed one were never set up; their pointers are null, which the free
    // functions accept.
    for (CFfmpegMediaFileReaderDecoder& d : decoders) {
        swr_free(&d.resampler);
        av_channel_layout_uninit(&d.inLayout);
        avcodec_free_context(&d.codec);
    }
    // A stop wins over the result, so the caller does not report an end of file that was not
    // reached.
    return stopped ? -1 : result;
}

// Frames a delivery with its statuses: Started, then one end status unless a stop came first, then
// Stopped. Destroying the reader leaves out Stopped.
void CFfmpegMediaFileReader::runStart()
{
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        context = m_startContext;
    }
    status(MediaStatusStarted, MediaOk, context);
    if (m_format) {
        const int end = deliverSamples();
        if (end >= 0) {
            status(MediaReaderStatus(end), end == MediaStatusEndOfFile ? MediaOk : MediaFail, context);
            // The reader stays started until it is asked to stop.
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cond.wait(lock, [this] { return m_stopRequested || m_quit; });
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared before Stopped is reported, so the callback may call start() again from it.
        m_started = false;
        if (m_quit)
            return;
    }
    status(MediaStatusStopped, MediaOk, context);
}

// Requests run one after another, so no delivery is using m_format here. The outputs and duration
// are withdrawn before Closed is reported, and queries made from that callback get
// MediaUnexpected.
void CFfmpegMediaFileReader::runClose()
{
    if (m_format)
        avformat_close_input(&m_format);
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_opened = false;
        m_outputs.clear();
        m_hasDuration = false;
        context = m_openContext;
    }
    status(MediaStatusClosed, MediaOk, context);
}
