/*
 * Cuts a recording into overlapping windows, feeds them to the onset network in batches and copies
 * each window's inner part into the result matrices. doRecog drives this: it loads the network
 * when the name has changed or none is held, computes the features, lays out the windows and calls
 * recogBatches, which fills the input through fillInput and stackWindow and unpacks the output.
 * The features and m_numSamples have to be set before recogBatches runs. Failures leave through
 * fail, cancellation through the end of doRecog, and both drop the network along with the results.
 */
#include "neural/TFW_Onsets.h"

#include "analysis/ToneRecog.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "neural/NetInputFeatures.h"
#include "neural/TFEncryptedModel.h"
#include "neural/TFModel.h"
#include "recog/RecogInstrSet.h"
#include "tools/Err.h"
#include "tools/Tools.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cmath>
#include <exception>

TFW_Onsets::TFW_Onsets(const TFModelLocation& location)
    : m_location(location)
{
}

// Defined here because the header merely forward-declares TFModel and NetInputFeatures, and
// unique_ptr needs the complete types to delete them.
TFW_Onsets::~TFW_Onsets()
{
    clear();
    m_model.reset();
}

QString TFW_Onsets::networkName(const RecogInstrSet& instrSet)
{
    if (!instrSet.isNotPianoOnly())
        return QStringLiteral("onset-piano");
    if (instrSet.isPop())
        return QStringLiteral("onset-pop");
    return QStringLiteral("onset-ensemble");
}

void TFW_Onsets::clear()
{
    m_toneRecog = nullptr;
    m_numSamples = 0;
    m_features.reset();
    for (auto& m : onsetMatrices)
        m.reset();
    for (auto& m : onMatrices)
        m.reset();
}

// Runs in every doRecog that has its network loaded, so a pivot set from outside before the call
// is overwritten.
void TFW_Onsets::initSettings()
{
    stretchPivot = 0.1;
    qDebug() << "TFW_Onsets - BATCH_SIZE =" << BATCH_SIZE;
}

bool TFW_Onsets::fail(const QString& message)
{
    qWarning().noquote() << "TFW_Onsets::doRecog -" << message;
    m_lastError = message;
    // The name goes with the network, since modelName() reports what is loaded. clear leaves
    // m_lastError alone, so the message outlives it.
    m_modelName.clear();
    m_model.reset();
    clear();
    return false;
}

bool TFW_Onsets::doRecog(ToneRecog* toneRecog, const RecogInstrSet& instrSet, CBackgrWorkProt* prot)
{
    // The previous results go first, so a failure below cannot leave them looking like new ones.
    // toneRecog is borrowed and has to live through the call.
    clear();
    m_lastError.clear();
    m_toneRecog = toneRecog;
    m_numSamples = toneRecog->numSamples();

    const QString name = networkName(instrSet);
    if (name != m_modelName) {
        // The old network is released before the new one is loaded, so the two are never held
        // together.
        m_model.reset();
        m_modelName = name;
    }
    if (!m_model) {
        try {
            // The deciphered folder exists only while the engine reads it.
            TFEncryptedModel folder(m_modelName, m_location);
            m_model.reset(new TFModel(folder.modelDir().toUtf8().toStdString()));
        } catch (const std::exception& e) {
            // One arg call fills both placeholders, so a "%1" or "%2" inside the engine's message
            // stays plain text.
            return fail(QCoreApplication::translate("TFW_Onsets", "Das Onset-Netz \"%1\" konnte nicht geladen werden: %2")
                            .arg(name, QString::fromStdString(e.what())));
        }
    }
    initSettings();
    if (instrSet.instrCount() != instrCount)
        ERR(QStringLiteral("TFW_Onsets::doRecog - Internal error: inconsistent instr count"));

    m_features.reset(new NetInputFeatures());
    m_features->calc(toneRecog, QStringLiteral("a"), nullptr);

    for (int e = 0; e <= instrCount; ++e) {
        onsetMatrices[size_t(e)].reset(new FeatureMatrix(QStringLiteral("onset"), m_numSamples,
                                                         toneRecog->minPitch(), toneRecog->maxPitch()));
        onMatrices[size_t(e)].reset(
            new FeatureMatrix(QStringLiteral("on"), m_numSamples, toneRecog->minPitch(), toneRecog->maxPitch()));
    }

    // Neighbouring windows overlap by 400 samples, so the kept parts of 3100 samples meet without
    // gaps. 7000 samples give (7000 + 3099) / 3100 = 3 windows starting at -200, 2900 and 6000,
    // which keep samples 0 .. 3099, 3100 .. 6199 and 6200 .. 6999. No samples give no windows, and
    // recogBatches then succeeds without a run.
    const int step = windowFrames - 2 * contextFrames;
    const int windows = (m_numSamples + step - 1) / step;
    std::vector<int> starts(static_cast<size_t>(windows), 0);
    std::vector<int> firstFrames(static_cast<size_t>(windows), contextFrames);
    std::vector<int> endFrames(static_cast<size_t>(windows), windowFrames - contextFrames);
    for (int w = 0; w < windows; ++w)
        starts[size_t(w)] = w * step - contextFrames;

    bool complete = false;
    try {
        complete = recogBatches(starts, firstFrames, endFrames, prot);
    } catch (const std::exception& e) {
        return fail(QCoreApplication::translate("TFW_Onsets", "Das Onset-Netz \"%1\" ist fehlgeschlagen: %2")
                        .arg(name, QString::fromStdString(e.what())));
    }
    if (!complete) {
        // A run cancelled while busy closed the session, so the network cannot
        // run again; a cancel between batches drops it the same way.
        m_modelName.clear();
        m_model.reset();
        clear();
        return false;
    }
    return true;
}

void TFW_Onsets::fillInput(int item, int start, std::vector<float>& input) const
{
    stackWindow(*m_features->matrix(NetInputFeatures::Ampl), m_numSamples, start,
                input.data() + size_t(item) * windowFrames * networkPitches * numHarmonics);
}

void TFW_Onsets::stackWindow(const FeatureMatrix& ampl, int numSamples, int start, float* out)
{
    const int rows = std::min(ampl.rows(), 128); // pitches 21 .. 125
    std::array<float, 128> column{};
    for (int f = 0; f < windowFrames; ++f) {
        const int s = start + f;
        // The caller's zeros stay in place for frames before the recording and after its end.
        if (s < 0)
            continue;
        if (s >= numSamples)
            break;
        // The logarithm is taken once per row here, because one row serves several pitches as a
        // harmonic. Amplitude 0 maps to 0, amplitude 1 to about 2.004.
        for (int r = 0; r < rows; ++r)
            column[size_t(r)] = float(std::log10(1.0 + 100.0 * double(ampl.value(r, s))));
        float* frame = out + size_t(f) * networkPitches * numHarmonics;
        for (int p = 0; p < networkPitches; ++p) {
            for (int k = 0; k < numHarmonics; ++k) {
                const int r = p + harmonicOffsets[size_t(k)];
                // Harmonics above the top row count as silent: with 105 rows the highest pitch (p
                // = 87) finds its second harmonic in row 99, while its third would be row 106 and
                // gives 0.
                frame[p * numHarmonics + k] = r < rows ? column[size_t(r)] : 0.0f;
            }
        }
    }
}

bool TFW_Onsets::recogBatches(const std::vector<int>& starts, const std::vector<int>& firstFrames,
                              const std::vector<int>& endFrames, CBackgrWorkProt* prot)
{
    double from = 0.0;
    double to = 1.0;
    if (prot)
        prot->getRange(from, to);
    const int windows = int(starts.size());
    const int batches = (windows + BATCH_SIZE - 1) / BATCH_SIZE;
    const size_t itemValues = size_t(windowFrames) * networkPitches * numHarmonics;
    std::vector<float> input;
    const int minPitch = m_toneRecog->minPitch();
    const int rows = m_toneRecog->numPitches();

    for (int c = 0; c < batches; ++c) {
        if (prot)
            prot->setStepRange(c, batches, from, to);
        const int n = std::min(BATCH_SIZE, windows - c * BATCH_SIZE);
        // A run polls only while its network is busy: a cancel given after the
        // last poll of one batch is found here, before the next one starts.
        if (prot && !prot->poll()) {
            qDebug() << "TFW_Onsets - batch" << c << "with size" << n << ": canceled before start";
            return false;
        }
        input.assign(itemValues * size_t(n), 0.0f);
        for (int i = 0; i < n; ++i)
            fillInput(i, starts[size_t(c * BATCH_SIZE + i)], input);
        const TFTensor tensor(TF_FLOAT, input.data(), input.size() * sizeof(float),
                              {n, windowFrames, networkPitches, numHarmonics});

        qDebug() << "TFW_Onsets - batch" << c << "with size" << n << ": calc start ...";
        const double t0 = getTime();
        const TFTensor result = m_model->runDefault(tensor, runTimeConstant, prot);
        if (result.isEmpty()) {
            qDebug() << "TFW_Onsets - batch" << c << "with size" << n << ": calc canceled";
            return false;
        }
        qDebug() << "TFW_Onsets - batch" << c << "with size" << n << ": calc finished; time =" << getTime() - t0;

        const std::vector<float> out = result.get_data();
        // Guards the indexing below; doRecog catches the exception and turns it into lastError().
        if (out.size() != size_t(n) * windowFrames * outputStride)
            throw std::runtime_error("the network gave " + std::to_string(out.size()) + " values for "
                                     + std::to_string(n) + " windows");
        for (int i = 0; i < n; ++i) {
            const int w = c * BATCH_SIZE + i;
            for (int f = firstFrames[size_t(w)]; f < endFrames[size_t(w)]; ++f) {
                const int s = starts[size_t(w)] + f;
                if (s < 0)
                    continue;
                if (s >= m_numSamples)
                    break;
                const float* frame = out.data() + (size_t(i) * windowFrames + size_t(f)) * outputStride;
                for (int j = 0; j < rows; ++j) {
                    // Recogniser pitches outside the network's 88 are skipped, so their matrix
                    // cells keep the values they were created with.
                    const int p = minPitch + j - networkLowPitch;
                    if (p < 0 || p >= networkPitches)
                        continue;
                    for (int e = 0; e <= instrCount; ++e) {
                        // Each pitch has 8 output values, an onset and on pair for each of the 4
                        // slots. Pitch 60 is p = 39, so for all instruments together (e = 3) onset
                        // is value 318 and on is value 319.
                        onsetMatrices[size_t(e)]->setValue(j, s, frame[p * 8 + e * 2]);
                        onMatrices[size_t(e)]->setValue(j, s, frame[p * 8 + e * 2 + 1]);
                    }
                }
            }
        }
    }
    return true;
}
