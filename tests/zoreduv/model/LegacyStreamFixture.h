#pragma once

#include "../fileformat/XmlStateFixture.h"

#include "fileformat/StreamArchive.h"
#include "fileformat/XmlValues.h"
#include "model/NoteObjLegacy.h"

#include <QBuffer>
#include <QByteArray>

// Tests of the legacy stream records: the XML state and the legacy note-record
// state are fresh around every test, and records are written with the stream
// revision set the way the stream entry point sets it.
class LegacyStreamTest : public XmlStateTest
{
protected:
    void SetUp() override
    {
        XmlStateTest::SetUp();
        LegacyNoteRecords::resetState();
    }
    void TearDown() override
    {
        LegacyNoteRecords::resetState();
        XmlStateTest::TearDown();
    }

    template <typename Record>
    static QByteArray write(Record& record, int revision)
    {
        setXmlWriteMode(revision);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            StreamArchive ar(&buffer, StreamArchive::MODE_STORE);
            record.Serialize(ar);
            ar.flush();
        }
        return bytes;
    }
};
