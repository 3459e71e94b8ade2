/*
 * Turns a template index into a finished voice table. The constructor derives the layout from the
 * index, and build() then loads the matching template through a callback and sets pitch ranges,
 * accompaniment patterns, chords and instrument sets voice by voice. The template must be loaded
 * before any voice is touched, because the steps address voices by position in the loaded table.
 * Extra staffs for singing and melody come first and shift the positions of the ensemble's own
 * voices. The helpers reach a voice through voice(), which checks the position.
 */
#include "document/VoiceTableTemplateSteps.h"

#include "document/VoiceTable.h"
#include "tools/Err.h"

// Works out the flags once as 0 or 1, so that they can be added to voice positions directly.
VoiceTableTemplateSteps::VoiceTableTemplateSteps(VoiceTable& table, const VoiceTabTemplateIndex& index)
    : m_table(table), m_index(index)
{
    m_pool = index.scheme >= 2 ? 1 : 0;
    m_singingStaff = (index.singing == 2 || index.singing == 4 || index.singing == 6) ? 1 : 0;
    m_melodyStaff = VoiceTabTemplateIndex::instrMelodyOwnStaff(index.instrMelody) ? 1 : 0;
    // Integrated means that the singing gets a voice of its own within the keyboard part instead
    // of a separate staff. Both the scheme with its ensemble and the kind of singing must allow
    // it.
    m_integrated = (VoiceTabTemplateIndex::octavedIntegration(index.scheme, index.ensemble) &&
                    VoiceTabTemplateIndex::singingIntegrated(index.singing))
                       ? 1
                       : 0;
    // Position of the first ensemble voice: 0 without extra staffs, 2 with both a singing and a
    // melody staff.
    m_first = m_singingStaff + m_melodyStaff;
}

// Variants outside 7 to 10 give an empty string, which acc() takes as "keep the pattern the voice
// has".
QString VoiceTableTemplateSteps::leftHandPattern(int variant)
{
    switch (variant) {
    case 7:
        return QStringLiteral("NUM=BASS,D=1/4,1,2,3,4,3,2");
    case 8:
    case 9:
        return QStringLiteral("NUM=BASS,D=1/8,1,2,3,4,3,2");
    case 10:
        return QStringLiteral("NUM=BASS,D=1/16,1,2,3,4,3,2,1,2");
    default:
        return QString();
    }
}

// Variants without a case, 9 among them, give an empty string, so acc() changes the type of the
// voice and leaves its pattern alone.
QString VoiceTableTemplateSteps::harmonyTonePattern(int variant)
{
    switch (variant) {
    case 7:
        return QStringLiteral("NUM=MIN,D=1/2,12");
    case 8:
        return QStringLiteral("NUM=MIN,D=1/2,123");
    case 10:
        return QStringLiteral("NUM=MIN,D=1/2,1234");
    default:
        return QString();
    }
}

VoiceAccForMelParams VoiceTableTemplateSteps::accForMelParams(int variant)
{
    // maxTones, maxInterval, onlyLongDur, onlyDurMin by variant 7..10
    static const int table[4][4] = { { 2, 4, 1, 4 }, { 3, 9, 1, 4 }, { 3, 9, 1, 8 }, { 4, 12, 1, 8 } };
    VoiceAccForMelParams params;
    // The check keeps the row index within 0 to 3. Variant 9 reads row 2, giving 3 tones, interval
    // 9, long durations and a minimum of 8; other variants keep the defaults of the struct.
    if (variant >= 7 && variant <= 10) {
        const int* row = table[variant - 7];
        params.maxTones = row[0];
        params.maxInterval = row[1];
        params.onlyLongDur = row[2] != 0;
        params.onlyDurMin = row[3];
    }
    return params;
}

// Each case follows the same order: load the template, run start() for the extra staffs, then set
// the ensemble's voices. loadKeyboard() does the first two itself. Positions are counted from the
// flags and must agree with the voices of the loaded template.
void VoiceTableTemplateSteps::build(const LoadFile& loadFile)
{
    // Kept in a member because load() and the single voice case call it.
    m_load = loadFile;
    const int a = m_first;
    const int I = m_integrated;
    const int S = m_singingStaff;
    // Number of voices between the melody and the left hand in the holistic piano and band
    // layouts. It is 0 for melody kind 6, which also selects the template with one voice fewer.
    const int k = m_index.melodyKind == 6 ? 0 : 1;
    const bool harmonyTones = m_index.melodyKind == 6;

    // Rows of voices {lowest, highest[, accompaniment pattern]}, top down.
    switch (m_index.ensemble) {
    case 0: // piano (any method, the older methods' recognition)
    case 1: // piano (neural methods)
        loadKeyboard(QStringLiteral("piano4"), QStringLiteral("piano3"), QStringLiteral("piano2"));
        // With integrated singing, loadKeyboard() has already set voice a, so the hands start one
        // voice further down.
        keys(a + I, false, I);
        // Starts behind the integrated singing voice too, otherwise the set given to it by
        // singing() would be overwritten.
        popSets(a + I, -1);
        break;
    case 2: // piano four hands
        load(QStringLiteral("piano8"));
        start();
        keys(a, false, false);
        popSets(a, -1);
        break;
    case 3: { // piano with chords and bass
        const int h = loadKeyboard(QStringLiteral("piano4ChordsBass"), QStringLiteral("piano3ChordsBass"),
                                   QStringLiteral("piano2ChordsBass"));
        keys(a + I, false, I);
        popSets(a + I, h - I);
        voices(a + h, { { 55, 78, "D=2/1,1234" }, { 36, 47, "NUM=BASS,D=2/1,1" } });
        break;
    }
    case 4: // string trio
        load(QStringLiteral("stringTrio"));
        start();
        voices(a, { { 55, 107 }, { 48, 77 }, { 36, 65 } });
        popSets(a, -1);
        break;
    case 5: // string quartet
        load(QStringLiteral("stringQuartet"));
        start();
        voices(a, { { 55, 107 }, { 55, 84 }, { 48, 77 }, { 36, 65 } });
        popSets(a, -1);
        break;
    case 6: // string orchestra
        load(QStringLiteral("stringOrchestra"));
        start();
        voices(a, { { 55, 107 }, { 55, 84 }, { 48, 77 }, { 36, 65 }, { 24, 48 } });
        popSets(a, -1);
        break;
    case 7: // brass quartet
        load(QStringLiteral("brassQuartet"));
        start();
        voices(a, { { 55, 84 }, { 55, 84 }, { 36, 60 }, { 36, 60 } });
        popSets(a, -1);
        break;
    case 8: // wind quintet
        load(QStringLiteral("windQuintet"));
        start();
        voices(a, { { 60, 96 }, { 59, 89 }, { 50, 82 }, { 48, 77 }, { 34, 60 } });
        popSets(a, -1);
        break;
    case 9: // guitar
        load(QStringLiteral("guitar"));
        start();
        voices(a, { { 40, 83 }, { 40, 83 } });
        // Variants other than 8 and 10 leave the chord settings of both guitar voices as loaded.
        for (int v = a; v <= a + 1; ++v) {
            if (m_index.variant == 8)
                chords(v, 2, 12, true, 8);
            else if (m_index.variant == 10)
                chords(v, 3, 19, true, 8);
        }
        popSets(a, -1);
        break;
    case 10: // organ (any method, the older methods' recognition)
    case 11: { // organ (neural methods)
        const int h = loadKeyboard(QStringLiteral("organ5"), QStringLiteral("organ4"), QStringLiteral("organ3"));
        keys(a + I, false, I);
        // The pedal lies directly below the h keyboard voices. The popSets() call after it runs to
        // the end of the table and so includes the pedal.
        range(a + h, 21, m_index.scheme == 2 ? 52 : 60); // pedal
        popSets(a + I, -1);
        break;
    }
    case 12: // choir
        load(QStringLiteral("choir"));
        start();
        voices(a, { { 60, 81 }, { 55, 76 }, { 48, 69 }, { 40, 64 } });
        popSets(a, -1);
        break;
    case 13: // single voice
        m_name = QStringLiteral("singleVoice");
        // Bypasses load() and start(), so no singing clef or melody staff is passed on and the
        // voice is at position 0 whatever the index says. The name is set by hand because voice()
        // uses it in its error message.
        m_load(m_table, m_name, m_pool, -1, false);
        range(0, 21, 108);
        break;
    case 14: { // piano with four winds and four strings
        load(QStringLiteral("piano2String4Wind4"));
        start();
        // voices() returns the position after the last voice it set, which is where the next group
        // begins. With a singing staff, S is 1: winds at 1 to 4, strings at 5 to 8, the piano from
        // 9.
        const int strings = voices(S, { { 60, 96 }, { 59, 89 }, { 50, 82 }, { 34, 60 } });
        const int keyboard = voices(strings, { { 55, 107 }, { 55, 84 }, { 48, 77 }, { 36, 65 } });
        instrSets(S, strings, Wind);
        instrSets(strings, keyboard, String);
        keys(keyboard, true, false);
        break;
    }
    case 15: { // piano with five winds and five strings
        load(QStringLiteral("piano2String5Wind5"));
        start();
        // Five voices in each group move the piano to position 10 when there is no singing staff.
        const int strings = voices(S, { { 60, 96 }, { 59, 89 }, { 50, 82 }, { 48, 77 }, { 34, 60 } });
        const int keyboard = voices(strings, { { 55, 107 }, { 55, 84 }, { 48, 77 }, { 36, 65 }, { 24, 48 } });
        instrSets(S, strings, Wind);
        instrSets(strings, keyboard, String);
        keys(keyboard, true, false);
        break;
    }
    case 16: { // piano with four strings
        load(QStringLiteral("piano2String4"));
        start();
        const int keyboard = voices(S, { { 55, 107 }, { 55, 84 }, { 48, 77 }, { 36, 65 } });
        instrSets(S, keyboard, String);
        keys(keyboard, true, false);
        break;
    }
    case 17: { // piano with four winds
        load(QStringLiteral("piano2Wind4"));
        start();
        const int keyboard = voices(S, { { 60, 96 }, { 59, 89 }, { 50, 82 }, { 34, 60 } });
        instrSets(S, keyboard, Wind);
        keys(keyboard, true, false);
        break;
    }
    case 18: // piano with violin
        load(QStringLiteral("piano2Violin"));
        start();
        range(S, 55, 107);
        instrSets(S, S + 1, String);
        if (m_index.melodyKind == 2) // double stops
            chords(S, 2, 11, true, 8);
        keys(S + 1, true, false);
        break;
    case 19: // piano with clarinet
        load(QStringLiteral("piano2Clarinet"));
        start();
        range(S, 50, 94);
        instrSets(S, S + 1, Wind);
        keys(S + 1, true, false);
        break;
    case 20: // piano with clarinet and cello or bass
        load(QStringLiteral("piano2ClarinetCello"));
        start();
        voices(S, { { 50, 94 }, { 24, 65 } });
        instrSets(S, S + 1, Wind);
        instrSets(S + 1, S + 2, String);
        keys(S + 2, true, false);
        break;
    case 21: // holistic: piano with chords and bass
    case 22: { // holistic: piano
        // Both layouts are melody at m, an optional second voice at m + 1, then the left hand at m
        // + k + 1. Chords and bass follow for ensemble 21, at 3 and 4 when m = 0 and k = 1, or at
        // 2 and 3 when k = 0.
        const bool chordsBass = m_index.ensemble == 21;
        if (chordsBass)
            load(k ? QStringLiteral("piano3ChordsBass") : QStringLiteral("piano2ChordsBass"));
        else
            load(k ? QStringLiteral("piano3") : QStringLiteral("piano2"));
        start();
        const int m = S;
        range(m, 55, 108);
        if (k)
            range(m + 1, 55, 108);
        range(m + k + 1, 36, 60);
        acc(m + k + 1, leftHandPattern(m_index.variant));
        if (chordsBass)
            voices(m + k + 2, { { 55, 78, "D=2/1,1234" }, { 36, 47, "NUM=BASS,D=2/1,1" } });
        melody(m);
        // Comes after the general setup on purpose: it raises the lowest pitch of the melody voice
        // from 55 to 60 and turns the voice into an accompaniment voice.
        if (harmonyTones) {
            range(m, 60, 108);
            acc(m, harmonyTonePattern(m_index.variant));
        }
        if (k)
            accForMel(m + 1);
        break;
    }
    case 23: // holistic: string quartet
        load(QStringLiteral("stringQuartet"));
        start();
        voices(S, { { 55, 107 }, { 55, 84 }, { 48, 77 }, { 36, 65 } });
        melody(S);
        quartetAccompaniment(S);
        break;
    case 24: // holistic: wind quartet
        load(QStringLiteral("windQuartet"));
        start();
        voices(S, { { 55, 96 }, { 50, 82 }, { 48, 77 }, { 34, 60 } });
        melody(S);
        quartetAccompaniment(S);
        break;
    case 25: { // holistic: orchestra; the first violin plays the melody
        load(QStringLiteral("orchestra"));
        start();
        const int m = S;
        // The sixth row has no pattern, so its voice keeps its type and can take the melody at m +
        // 5. A change in the order of the rows must be matched there.
        voices(m, { { 60, 96, "NUM=BASS,D=1/2,45" },
                    { 59, 89, "NUM=BASS,D=1/2,23" },
                    { 34, 60, "NUM=BASS,D=2/1,1" },
                    { 48, 77, "NUM=BASE,D=1/2,12" },
                    { 55, 84, "NUM=BASE,D=1/2,34" },
                    { 55, 107 },
                    { 55, 84, "NUM=BASS,D=1/8,3,4" },
                    { 48, 77, "NUM=BASS,D=1/4,2,3" },
                    { 36, 65, "NUM=BASS,D=2/1,1" },
                    { 24, 48, "NUM=BASS,D=2/1,1" } });
        melody(m + 5);
        if (harmonyTones)
            acc(m + 5, QStringLiteral("NUM=BASS,D=1/2,5"));
        break;
    }
    case 26: { // holistic: band; the right hand plays the melody
        load(k ? QStringLiteral("piano3Band") : QStringLiteral("piano2Band"));
        start();
        const int m = S;
        // Five band voices come first, then the right hand at m + 5. The optional second voice
        // takes m + 6, and k moves the left hand and the last voice down by one, to m + 7 and m +
        // 8 when k is 1.
        voices(m, { { 55, 84, "NUM=BASE,D=1/2,34" },
                    { 49, 81, "NUM=BASE,D=1/4,1,2" },
                    { 55, 78, "D=2/1,1234" },
                    { 48, 72, "D=1/16,1,2,3,4,3,2,1,2" },
                    { 48, 72, "NUM=MIN,D=1/8,1,2,123,1" },
                    { 55, 108 } });
        melody(m + 5);
        if (harmonyTones) {
            range(m + 5, 60, 108);
            acc(m + 5, harmonyTonePattern(m_index.variant));
        }
        if (k) {
            range(m + 6, 55, 108);
            accForMel(m + 6);
        }
        range(m + k + 6, 36, 60);
        acc(m + k + 6, leftHandPattern(m_index.variant));
        voices(m + k + 7, { { 36, 60, "NUM=BASS,D=1/4,1,D=1/8,1,1,D=1/4,1,D=1/8,1,D=1/16,1,1" } });
        break;
    }
    case 27: // holistic: choir; the soprano sings the melody
        load(QStringLiteral("choir"));
        start();
        // The top voice has no pattern and stays free for melody(). Its range starts at 55 here,
        // lower than the 60 of ensemble 12.
        voices(S, { { 55, 81 },
                    { 55, 76, "NUM=BASS,D=1/2,3" },
                    { 48, 69, "NUM=BASS,D=1/2,2" },
                    { 40, 64, "NUM=BASS,D=2/1,1" } });
        melody(S);
        if (harmonyTones)
            acc(S, QStringLiteral("NUM=BASS,D=1/2,4"));
        break;
    default:
        ERR(QStringLiteral("VoiceTableTemplateSteps::build - Invalid ensemble %1").arg(m_index.ensemble));
    }

    // Done last and for each voice of the table, so that the call sees the final values of all the
    // steps above.
    for (VoiceValues& values : m_table.voiceValues())
        values.syncEnsRecog();
}

// The clef is the voice range less one, so voice range 3 gives clef 2. Without a singing staff it
// is -1, which stands for no singing clef.
void VoiceTableTemplateSteps::load(const QString& name)
{
    m_name = name;
    const int singingClef = m_singingStaff ? m_index.voiceRange - 1 : -1;
    m_load(m_table, name, m_pool, singingClef, m_melodyStaff != 0);
}

int VoiceTableTemplateSteps::loadKeyboard(const QString& four, const QString& three, const QString& two)
{
    // Variant 2 has two voices per hand and takes precedence over integrated singing, which is
    // then one of the four voices. Otherwise singing adds a third voice to the two hands.
    const int keyboardVoices = m_index.variant == 2 ? 4 : (m_integrated ? 3 : 2);
    load(keyboardVoices == 4 ? four : (keyboardVoices == 3 ? three : two));
    start();
    // Must follow the load, since it writes to the first keyboard voice. The returned count
    // includes this voice.
    if (m_integrated)
        singing(m_first, true, 1);
    return keyboardVoices;
}

// Sets up the extra staffs at the top of the table: singing at position 0, the melody below it, or
// at 0 when there is no singing staff.
void VoiceTableTemplateSteps::start()
{
    if (m_singingStaff)
        singing(0, false, 0);
    // The instrumental melody of the pop pool, only offered up to the choir.
    if (m_index.ensemble <= 12 && m_melodyStaff) {
        range(m_singingStaff, 21, 108);
        instrSets(m_singingStaff, m_singingStaff + 1, PopMelody);
    }
}

// Sets a voice up for singing in the way its pool needs: pool 0 uses the Singing type and its own
// settings, pool 1 an instrument set in the ensemble settings. The group matters for pool 1 alone.
// Octaves are switched on when the caller asks for them and the voice range is 3 or 4.
void VoiceTableTemplateSteps::singing(int v, bool octave, int group)
{
    VoiceValues& values = voice(v);
    VoiceTabTemplateIndex::voiceRangePitches(m_index.voiceRange, m_pool == 1, values.minPitch, values.maxPitch);
    const bool octaved = octave && (m_index.voiceRange == 3 || m_index.voiceRange == 4);
    if (m_pool == 0) {
        values.type = VoiceValues::Singing;
        values.singingRecog.volThreshF = 1.0;
        values.singingRecog.details = 20;
        if (octaved) {
            values.singingRecog.oct = true;
            values.singingRecog.octNums = 1;
        }
    } else {
        values.ensRecog.instrSet = PopVocals;
        values.ensRecog.instrGroup = group;
        if (octaved) {
            values.ensRecog.oct = true;
            values.ensRecog.octNums = 1;
        }
    }
}

// Sets the hands from position first on, right hand before left, and expects the template to have
// that many voices there.
void VoiceTableTemplateSteps::keys(int first, bool allPiano, bool integrated)
{
    const int ensemble = m_index.ensemble;
    const int variant = m_index.variant;
    const bool twoPerHand = ensemble == 2 || variant == 2;
    // An integrated singing voice takes the place of one right-hand voice. Variant 2 thus gives 2
    // + 2 voices normally and 1 + 2 with singing, which together with the singing voice makes the
    // four that loadKeyboard() chose.
    const int right = integrated ? 1 : (twoPerHand ? 2 : 1);
    const int left = twoPerHand ? 2 : 1;
    const int count = right + left;
    const bool plain = ensemble == 0 || ensemble == 10;

    for (int v = first; v < first + right; ++v)
        range(v, plain ? 55 : 53, 108);
    for (int v = first + right; v < first + count; ++v) {
        // For ensembles 0 and 10 the left hand ends at 60. For the others the limit depends on the
        // scheme: 55 for scheme 2, otherwise 67.
        if (plain)
            range(v, ensemble == 10 ? 36 : 21, 60);
        else
            range(v, ensemble == 11 ? 36 : 21, m_index.scheme == 2 ? 55 : 67);
    }

    // Chords by variant: 3 and 4 on every second voice, 5 and 6 on all.
    switch (variant) {
    case 2:
        // The right hand has one voice left here, so it is allowed chords of two tones. The -1
        // leaves the minimum duration as loaded.
        if (integrated) {
            chords(first, 2, 12, false, -1);
        }
        break;
    case 3:
        // With two voices per hand this picks the upper voice of each hand, positions 0 and 2 of
        // four. With one voice per hand it picks the right hand alone.
        for (int v = first; v < first + count; v += 2)
            chords(v, 2, 4, true, 4);
        break;
    case 4:
        for (int v = first; v < first + count; v += 2)
            chords(v, 3, 9, true, 8);
        break;
    case 5:
        for (int v = first; v < first + count; ++v)
            chords(v, 3, 9, true, 8);
        break;
    case 6:
        for (int v = first; v < first + count; ++v)
            chords(v, 4, 12, true, 8);
        break;
    default:
        break;
    }
    if (allPiano)
        instrSets(first, first + count, Piano);
    if (integrated)
        voice(first).ensRecog.accLowerVoice = true;
}

// Adds up what the voices may contain: accompaniment, plus vocals and melody when these have no
// voice of their own. A negative count means up to the end of the table.
void VoiceTableTemplateSteps::popSets(int from, int count)
{
    // The pool alone does not decide this, because pool 1 is also used for schemes above 2.
    if (m_index.scheme != 2)
        return;
    int set = PopAccomp;
    // Integrated singing already has its own voice, so the vocals are not added to the
    // accompaniment a second time.
    if (VoiceTabTemplateIndex::singingIntegrated(m_index.singing) && !m_integrated)
        set += PopVocals;
    if (VoiceTabTemplateIndex::instrMelodyIntegrated(m_index.instrMelody))
        set += PopMelody;
    instrSets(from, count < 0 ? m_table.voiceCount() : from + count, set);
}

// Other melody kinds leave the voice as it is. Kind 6 is handled by the callers, which give the
// voice a pattern with acc().
void VoiceTableTemplateSteps::melody(int v)
{
    switch (m_index.melodyKind) {
    case 3: // instrumental melody over its accompaniment
    case 4: { // instrumental melody
        VoiceValues& values = voice(v);
        values.ensRecog.character = true;
        values.ensRecog.charactPerc = 70;
        if (m_pool == 1)
            values.ensRecog.instrSet = m_index.melodyKind == 3 ? PopAccomp + PopMelody : PopMelody;
        break;
    }
    case 5: // singing, octaved where needed
        singing(v, true, 1);
        break;
    default:
        break;
    }
}

// Shared by the string and wind quartets; m is the melody voice and the three voices below it
// accompany. With a variant outside 11 to 13 the second voice keeps its loaded type and pattern,
// while the third and fourth still get theirs.
void VoiceTableTemplateSteps::quartetAccompaniment(int m)
{
    if (m_index.melodyKind == 6)
        acc(m, QStringLiteral("NUM=BASS,D=1/2,5"));
    switch (m_index.variant) {
    case 11:
        acc(m + 1, QStringLiteral("NUM=BASS,D=1/2,3,4"));
        break;
    case 12:
        acc(m + 1, QStringLiteral("NUM=BASS,D=1/4,3,4"));
        break;
    case 13:
        acc(m + 1, QStringLiteral("NUM=BASS,D=1/8,3,4"));
        break;
    default:
        break;
    }
    acc(m + 2, m_index.variant == 11 ? QStringLiteral("NUM=BASS,D=1/2,2,3") : QStringLiteral("NUM=BASS,D=1/4,2,3"));
    acc(m + 3, QStringLiteral("NUM=BASS,D=2/1,1"));
}

// The table size comes from the loaded template and the position from counting in build(), so a
// mismatch between the two is reported here with the template's name. The reference points into
// the vector and must not be kept across another load.
VoiceValues& VoiceTableTemplateSteps::voice(int v)
{
    QVector<VoiceValues>& values = m_table.voiceValues();
    if (v < 0 || v >= values.size())
        ERR(QStringLiteral("VoiceTableTemplateSteps::build - Template '%1' has no voice %2").arg(m_name).arg(v));
    return values[v];
}

void VoiceTableTemplateSteps::range(int v, int lowest, int highest)
{
    VoiceValues& values = voice(v);
    values.minPitch = lowest;
    values.maxPitch = highest;
}

void VoiceTableTemplateSteps::acc(int v, const QString& pattern)
{
    VoiceValues& values = voice(v);
    values.type = VoiceValues::Acc;
    // An empty pattern still makes the voice an accompaniment voice, with the pattern it was
    // loaded with.
    if (!pattern.isEmpty())
        values.acc = pattern;
}

void VoiceTableTemplateSteps::accForMel(int v)
{
    VoiceValues& values = voice(v);
    values.type = VoiceValues::AccForMel;
    values.accForMel = accForMelParams(m_index.variant);
}

// Sets consecutive voices from the rows and returns the position after the last one: four rows
// from position 1 return 5. A row without a pattern changes the pitch range and leaves the type
// alone.
int VoiceTableTemplateSteps::voices(int first, std::initializer_list<VoiceStep> steps)
{
    int v = first;
    for (const VoiceStep& step : steps) {
        range(v, step.lowest, step.highest);
        if (step.acc != nullptr)
            acc(v, QString::fromLatin1(step.acc));
        ++v;
    }
    return v;
}

// The end is exclusive, so S to S + 1 is one voice, and nothing happens when from is not below
// end.
void VoiceTableTemplateSteps::instrSets(int from, int end, int set)
{
    for (int v = from; v < end; ++v)
        voice(v).ensRecog.instrSet = set;
}

void VoiceTableTemplateSteps::chords(int v, int maxTones, int maxInterval, bool onlyLongDur, int durMin)
{
    EnsRecogValues& recog = voice(v).ensRecog;
    recog.chords = true;
    recog.chordsMaxTones = maxTones;
    recog.chordsMaxInterval = maxInterval;
    recog.chordsOnlyLongDur = onlyLongDur;
    // A negative minimum keeps the value the template came with.
    if (durMin >= 0)
        recog.chordsOnlyDurMin = durMin;
}
