#pragma once

#include "fileformat/XmlValues.h"

#include <QTextCodec>

#include <gtest/gtest.h>

// Resets the process-wide XML state (write mode, code page, log device,
// lost-feature count, current score) around every test and checks that the
// test left the application's locale codec alone.
class XmlStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetXmlState();
        m_localeCodec = QTextCodec::codecForLocale();
    }
    void TearDown() override
    {
        EXPECT_EQ(QTextCodec::codecForLocale(), m_localeCodec) << "the locale codec was replaced";
        resetXmlState();
    }

    static void resetXmlState()
    {
        setXmlWriteMode(6);
        setCodePage(1252);
        setXmlLogDevice(nullptr);
        setLostFeatureCount(0);
        setCurrentXmlScore(nullptr);
    }

private:
    QTextCodec* m_localeCodec = nullptr;
};
